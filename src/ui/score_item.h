#pragma once
// One row of the live scoreboard: the team's name, a bar toward the win score, the player's highlight.
#include <string>

#include "platform/core/object.h"
#include "platform/ui/ui_types.h"

class Slider;
class Team;
class UIImage;
class UIText;

class ScoreItem : public Behaviour {
public:
    Color myColor = Colors::white;  // bar colour of the player's row (template data)
    Ref<Slider> scoreSlider;
    Ref<UIImage> sliderColor;
    Ref<UIText> teamNameText;
    Ref<GameObject> focus;
    Ref<UIImage> marker;            // the team's marker shape in its colour, before the name
    bool barInTeamColour = false;   // the bar's fill takes the team's colour instead of white
    int score = 0;
    // The display position last applied; the template starts it at -1 so the first request moves the row.
    int childIndex = -1;
    Team* team = nullptr;  // owned by the match controller's list

    static constexpr float kBarSeconds = 0.5f;

    void SetTeam(Team& f);
    void SetName(const std::string& nameTeam);
    void SetScore(int s);
    void SetChildIndex(int index);
    // Smaller rows for a crowded match, so the panel leaves the map in view; every row stays.
    void SetCompact(float share);
    void OnDestroy() override;

private:
    float fullHeight_ = -1, fullFont_ = -1;  // the template's, before any compact match
};
