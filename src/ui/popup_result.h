#pragma once
// The podium at the end of a match, revealed row by row; then confetti and the next-level button
// for a podium finish, or the player's rank, the lose stamp, an interstitial and the retry button.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/coroutine.h"
#include "ui/base_popup.h"

class ParticleSystem;
class ScoreResultItemUI;
class Team;
class UIRect;

class PopupResult : public BasePopup {
public:
    Ref<GameObject> nextLvButton;
    Ref<GameObject> retryButton;
    std::vector<Ref<ScoreResultItemUI>> scoreResultItemUis;  // first place first
    Ref<ScoreResultItemUI> myRankItem;
    Ref<GameObject> loseTag;
    Ref<UIRect> background;
    Ref<ParticleSystem> confettiPs;
    std::vector<glm::vec2> positions;  // (height, vertical position): 0 podium finish, 1 otherwise
    // The room one podium row takes; a podium short of three teams gives its empty rows' room back.
    float rowPitch = 0;

    static constexpr float kRowSeconds = 0.5f;
    static constexpr float kRowSpacing = 0.3f;

    using BasePopup::Show;
    // Fills top (in place) to three teams from the live ranking, loads the rows and runs the reveal.
    void Show(std::vector<Team*>& top);
    Coroutine RunAnim(bool hasMe, std::vector<Team*> top);

    bool finished() const { return finished_; }

private:
    bool finished_ = false;
};
