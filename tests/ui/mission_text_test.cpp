// The mission popup's sentence measured with the window's own fonts (no window needed).
#include <gtest/gtest.h>

#include "content/catalogue.h"
#include "match/game_controller.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/ui_text.h"
#include "scenes/match_hud.h"
#include "support/test_world.h"

// The mission sentence keeps to one line of the popup at full size for every level a nest table of up
// to 99 levels can name; a longer one shrinks on that line.
TEST(MissionPopup, ATwoDigitLevelFitsTheSentenceAtFullSize) {
    TestWorld world;
    ImFontAtlas atlas;
    FontSet fonts;
    std::string error;
    ASSERT_TRUE(fonts.Load(atlas, &error)) << error;
    UIPainter painter(fonts);
    std::optional<HudLayout> layout = LoadHudLayout("");
    ASSERT_TRUE(layout);
    MatchHud hud = BuildMatchHud(Catalogue{}, *layout, Engine::Get().CreateObject("Camera").transform());
    const UIText& text = *hud.missionText;
    EXPECT_FALSE(text.wrap);
    EXPECT_TRUE(text.shrinkToFit);
    TextStyle style;
    style.size = text.fontSize;  // reference units: the canvas at its own size
    style.bold = text.bold;
    const float width = painter.MeasureText(fmt::format(fmt::runtime(GameController::kMissionText), 99), style).x;
    EXPECT_LE(width, text.GetComponent<UIRect>()->sizeDelta.x);
}

