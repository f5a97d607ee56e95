/*
 * Runs a button's cool-down on its overlay's fill: begin sets it to 1, FixedUpdate drains it, and
 * at 0 the flag matching btnName is raised on the level controller.
 */
#include "zombie/level/btn_lock.h"

#include "platform/core/engine.h"
#include "zombie/core/zombie_world.h"
#include "zombie/level/game_manage.h"

void btnLock::SetFill(float f) {
    fill_ = f < 0 ? 0 : (f > 1 ? 1 : f);
    if (lockShow) lockShow->SetFillAmount(fill_);
}

void btnLock::Start() {
    gm.Reset(ZombieWorld::Get().GameManage());
    SetFill(0);
}

void btnLock::begin() {
    SetFill(1);
    coolingDown = true;
}

void btnLock::FixedUpdate() {
    if (!coolingDown) return;
    // A cool-down of no length is over at once.
    SetFill(CD > 0 ? fill() - (1.f / CD) * Time::fixedDeltaTime : 0.f);
    // SetFill clamps a last step below zero to exactly 0, so this equality is reached.
    if (fill() != 0.f) return;
    coolingDown = false;
    if (!gm) gm.Reset(ZombieWorld::Get().GameManage());
    if (!gm) return;
    if (btnName == "btnRecover") gm->btnRecoverDO = true;
    else if (btnName == "btnAddZombie") gm->btnAddZombieDO = true;
}
