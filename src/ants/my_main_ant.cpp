/*
 * Adds the player's feedback to the shared leader behaviour: every sugar change first updates the
 * team's figures, then vibrates and checks the leader's own load for the notice. A separate
 * per-frame step redraws the line to the nest.
 */
#include "ants/my_main_ant.h"

#include "ants/move_script.h"
#include "startup/scene_controller.h"
#include "colony/team.h"
#include "platform/ui/line_renderer.h"
#include "sound/vibration.h"
#include "world/nest.h"

namespace {
void ShowTooHeavy(bool show) {
    if (GameCanvas* canvas = GameCanvas::Instance())
        if (canvas->tooHeavyText) canvas->tooHeavyText->SetActive(show);
}
}  // namespace

void MyMainAnt::Start() {
    MainAnt::Start();
    // Detached, so the leader's own movement does not carry the line along.
    if (lineToNest) lineToNest->transform().SetParent(nullptr, true);
}

void MyMainAnt::SetTeam(Team& t) {
    Ant::SetTeam(t);
    if (auto* move = GetComponent<MoveScript>()) move->anim = anim;
}

void MyMainAnt::OnSugarChange(int su) {
    MainAnt::OnSugarChange(su);
    Vibration::VibratePeek();
    // Own load, not the team's: with capacity 5, carrying 5 is fine and 6 is too heavy.
    if (totalSugar > capacity()) {
        // The flag limits showing and hiding to the moments the state changes.
        if (!isHeavyState) {
            isHeavyState = true;
            ShowTooHeavy(true);
        }
    } else {
        if (isHeavyState) ShowTooHeavy(false);
        isHeavyState = false;
    }
}

void MyMainAnt::Update() {
    if (!lineToNest || !team) return;
    Nest* nest = team->nest.get();
    if (!nest) return;
    glm::vec3 a = transform().position();
    glm::vec3 b = nest->transform().position();
    // Both ends are put at height 0, so the line lies level.
    a.y = 0.f;
    b.y = 0.f;
    lineToNest->SetPositionCount(2);
    lineToNest->SetPosition(0, a);
    lineToNest->SetPosition(1, b);
}
