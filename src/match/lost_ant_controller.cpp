#include "match/lost_ant_controller.h"

#include <algorithm>

#include "ants/ant_child.h"
#include "match/game_controller.h"
#include "platform/pool/pool.h"
#include "platform/tween/tween.h"

void LostAntController::Init(int teamCount) {
    ants.clear();
    for (int i = 0; i < teamCount; ++i) CreatAntChild();
}

void LostAntController::CreatAntChild() {
    if (createdAnt >= kMaxCreated) return;
    GameController* gc = GameController::Instance();
    if (!gc) return;
    AntChild* ant = gc->CreateNewAnt();
    if (!ant) return;
    ant->transform().SetPositionAndRotation(gc->GetRandomPositionInMap(), glm::quat(1, 0, 0, 0));
    Ref<LostAntController> self(this);
    ant->onAddToTeam = [self](AntChild& a) {
        if (LostAntController* c = self.get()) c->OnAntChildAddToTeam(a);
    };
    ants.emplace_back(ant);
    ++createdAnt;
}

void LostAntController::OnAntChildAddToTeam(AntChild& antChild) {
    std::erase_if(ants, [&](const Ref<AntChild>& r) { return r.get() == &antChild; });
    // The wait belongs to the controller and is dropped with it, so the call holds a plain `this`, which
    // std::function keeps without allocating.
    Tween::DelayedCall(static_cast<float>(delayCreateChild), [this] { CreatAntChild(); }, /*ignoreTimeScale=*/true,
                       this, lifeToken().weak());
}
