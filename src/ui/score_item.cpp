/*
 * Shows one team's data on a row that can be reused for another team. SetTeam fixes the bar's
 * range and colours, after which the scoreboard feeds in names, scores and positions. The score
 * field changes at once and is what the ranking sorts by, while the bar catches up through a
 * tween.
 */
#include "ui/score_item.h"

#include "colony/match_gate.h"
#include "colony/team.h"
#include "content/resource_controller.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_tween.h"

void ScoreItem::SetTeam(Team& f) {
    team = &f;
    bool me = f.IsMe();
    if (Slider* s = scoreSlider.get()) {
        MatchGate* match = MatchGate::Current();
        // Without a current match the bar's full length stands for 100.
        s->maxValue = static_cast<float>(match ? match->WinScore() : 100);
    }
    if (GameObject* fo = focus.get()) fo->SetActive(me);
    if (UIImage* img = sliderColor.get()) img->color = me ? myColor : Colors::white;
    ResourceController* rc = ResourceController::Instance();
    // Without the resource controller the bar keeps the colour set above and the marker is left as
    // it was.
    if (!rc) return;
    const Color teamColour = rc->GetAntColor(f.faction);
    if (UIImage* img = sliderColor.get(); img && barInTeamColour && !me) img->color = teamColour;
    if (UIImage* m = marker.get()) {
        m->sprite = MarkerShapeName(rc->GetFactionMarker(f.faction));
        m->color = teamColour;
    }
}

void ScoreItem::SetCompact(float share) {
    if (auto* rect = GetComponent<UIRect>()) {
        // The height is read once, before any scaling. Two calls with 0.8 on a 100-high row
        // therefore both give 80, not 80 and then 64.
        if (fullHeight_ < 0) fullHeight_ = rect->sizeDelta.y;
        rect->sizeDelta.y = fullHeight_ * share;
    }
    if (UIText* t = teamNameText.get()) {
        if (fullFont_ < 0) fullFont_ = t->fontSize;
        t->fontSize = fullFont_;  // the rows shrink, their names do not: they stay readable
    }
}

void ScoreItem::SetName(const std::string& nameTeam) {
    if (UIText* t = teamNameText.get()) t->SetText(nameTeam);
}

void ScoreItem::SetScore(int s) {
    score = s;
    Slider* slider = scoreSlider.get();
    if (!slider) return;
    // The previous tween is dropped first, or two would drive the same bar toward different
    // scores.
    Tween::KillTarget(slider, false);
    UITween::Value(*slider, static_cast<float>(s), kBarSeconds);
}

void ScoreItem::SetChildIndex(int index) {
    // Repeated requests cost nothing, but a move made without this method leaves childIndex out of
    // date.
    if (index == childIndex) return;
    transform().SetSiblingIndex(index);
    childIndex = index;
}

void ScoreItem::OnDestroy() {
    if (Slider* s = scoreSlider.get()) Tween::KillTarget(s, false);
}
