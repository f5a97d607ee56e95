#pragma once
// Where the match and tutorial HUDs put their parts, read from the content folder's hud.json: anchors
// are shares of the parent (0 to 1, y up), every size, position, font size, corner and gap is in
// multiples of the font size (Em). A broken file is refused naming the file and the field.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "content/content_error.h"

inline constexpr const char* kHudLayoutFile = "hud.json";

// One part of the HUD; a part reads only the keys it has a use for (see hud_layout.cpp).
struct HudBox {
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 size{0.f};
    glm::vec2 pos{0.f};
    float width = 0;    // a panel whose height follows from its content
    float font = 0;     // text size
    float corner = 0;   // corner radius of a panel
    float inset = 0;    // a panel's rows kept off its edges
    float spacing = 0;  // between stacked rows
    float padding = 0;  // added below a stack that sizes its panel
    float outline = 0;  // width of a panel's outline
    float top = 0;      // room above a popup's rows (its title)
    float bottom = 0;   // room below them (its button)
};

struct HudLayout {
    float bannerBand = 0;                 // the top of the screen kept free for a banner advert
    glm::vec4 joystickArea{0.f, 0.f, 1.f, 1.f};  // x, y, width, height as shares of the screen
    float minFontPixels = 0;              // the font size never drawn smaller, in pixels (0: no floor)

    // The match.
    HudBox levelText, scoreBoard, countDown, pauseButton, tooHeavyText;
    HudBox missionPopup, missionTitle, missionText, missionButton;
    HudBox winBanner, winText;
    HudBox resultPopup, resultTitle, resultRow, rankText, teamName, loseStamp, loseText, resultButton;
    // The tutorial.
    HudBox guideRibbon, guideText, handGuide, handIcon, handText, tutorialNextButton;

    // The layout in `directory`/hud.json, or nothing with the problems in `result`.
    static std::optional<HudLayout> LoadFromDirectory(const std::string& directory, LoadResult& result);
    static std::optional<HudLayout> Load(const std::string& path, LoadResult& result);
};
