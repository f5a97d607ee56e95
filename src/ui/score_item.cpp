#include "ui/score_item.h"

#include "colony/match_gate.h"
#include "colony/team.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_tween.h"

void ScoreItem::SetTeam(Team& f) {
    team = &f;
    bool me = f.IsMe();
    if (Slider* s = scoreSlider.get()) {
        MatchGate* match = MatchGate::Current();
        s->maxValue = static_cast<float>(match ? match->WinScore() : 100);
    }
    if (GameObject* fo = focus.get()) fo->SetActive(me);
    if (UIImage* img = sliderColor.get()) img->color = me ? myColor : Colors::white;
}

void ScoreItem::SetName(const std::string& nameTeam) {
    if (UIText* t = teamNameText.get()) t->SetText(nameTeam);
}

void ScoreItem::SetScore(int s) {
    score = s;
    Slider* slider = scoreSlider.get();
    if (!slider) return;
    Tween::KillTarget(slider, false);
    UITween::Value(*slider, static_cast<float>(s), kBarSeconds);
}

void ScoreItem::SetChildIndex(int index) {
    if (index == childIndex) return;
    transform().SetSiblingIndex(index);
    childIndex = index;
}

void ScoreItem::OnDestroy() {
    if (Slider* s = scoreSlider.get()) Tween::KillTarget(s, false);
}
