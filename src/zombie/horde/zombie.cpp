/*
 * Runs one horde member from joining to falling and being taken over. Start and
 * recoverByOtherZombie work out its life and attack, gather walking points under its leader and
 * hand the attack values to atk; FixedUpdate then walks it between those points. A contact
 * converts a civilian, captures a zombie that lies waiting or starts an attack, and zombieHit
 * brings the fall. dieDO marks the fall and recoverDO the wait for capture; while either is set
 * the zombie neither walks, attacks nor takes damage.
 */
#include "zombie/horde/zombie.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "zombie/core/game_time.h"
#include "platform/core/random.h"
#include "zombie/core/random_entry.h"
#include "platform/physics/collider.h"
#include "platform/storage/settings_store.h"
#include "zombie/civil/people.h"
#include "zombie/core/zombie_events.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/atk.h"
#include "zombie/leader/hp_show.h"
#include "zombie/leader/player.h"
#include "zombie/level/game_manage.h"
#include "zombie/nav/controller_pet_zoo.h"
#include "zombie/rival/enemy.h"

bool zombie::IsPlayerLeader(const Transform* leader) {
    return leader && leader->gameObject().name == "playerTarget";
}

// A null leader gives an empty name, so callers may pass a target that has been cleared.
std::string zombie::HordeOf(const Transform* leader) {
    if (!leader) return "";
    if (IsPlayerLeader(leader)) return "player";
    if (auto* e = leader->gameObject().GetComponent<enemy>()) return e->plainName;
    return leader->gameObject().name;
}

void zombie::OnEnable() { ZombieWorld::Get().zombies.Add(*this); }
void zombie::OnDisable() { ZombieWorld::Get().zombies.Remove(*this); }

void zombie::Start() {
    atk_.Reset(GetComponent<atk>());
    if (!hpShow) hpShow.Reset(GetComponent<HPshow>());
    const std::string n = std::to_string(zombieNum);
    // Upgrades run 0 to 10; a stored value outside that (a damaged store) must not give negative life.
    const float L = static_cast<float>(std::clamp(Prefs::GetInt("zombieLifeLevel" + n), 0, 10));
    const float A = static_cast<float>(std::clamp(Prefs::GetInt("zombieAtkLevel" + n), 0, 10));
    // Each upgrade level adds a tenth of the base value: HP 50 at level 3 gives 65.
    HP_player = HP + HP * (L / 10.0f);
    atkCount_player = atkCount + atkCount * (A / 10.0f);
    // Needs the two player values above, and must come before hpTemp is copied to hpShow and
    // atkCountTemp to atk.
    hpAndAtkCheck();
    TakePoints();
    timeTemp = GameNow() + static_cast<float>(Random::Range(2, 6));
    pos = transform().position();
    if (hpShow) {
        hpShow->isPlayer = isPlayer;
        hpShow->HP = hpTemp;
    }
    atkCheck();
}

void zombie::TakePoints() {
    // Emptied before the leader check, so a zombie without a leader keeps no points of an earlier
    // horde.
    targetPointS.clear();
    targetPoint.Reset(nullptr);
    if (!target) return;
    // The leader and every active transform below it.
    std::vector<Transform*> stack{target.get()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Skipping here leaves out the whole branch, since the children are never pushed.
        if (!t->gameObject().activeInHierarchy()) continue;
        targetPointS.emplace_back(t);
        const auto& ch = t->children();
        // Pushed in reverse so that the stack gives the children back in their own order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    if (!targetPointS.empty())
        targetPoint = RandomEntry(targetPointS);
}

// Upgrades count for the player's zombies and the level for all others: HP 50 at level 6 gives
// floor(50 + 5) = 55. It also refills hpTemp to the full value, which recover and recoverSkill
// build on.
void zombie::hpAndAtkCheck() {
    if (isPlayer) {
        hpTemp = HP_player;
        atkCountTemp = atkCount_player;
    } else {
        hpTemp = std::floor(HP + HP * static_cast<float>(level) / 60.f);
        atkCountTemp = std::floor(atkCount + atkCount * static_cast<float>(level) / 60.f);
    }
}

// atk holds its own copies, so this must run again after a change of leader or attack value.
void zombie::atkCheck() {
    if (!atk_) atk_.Reset(GetComponent<atk>());
    if (!atk_) return;
    atk_->zombieNum = zombieNum;
    atk_->target = target;
    atk_->atkCount = atkCountTemp;
}

void zombie::FixedUpdate() {
    if (dieDO || recoverDO) return;
    const glm::vec3 now = transform().position();
    // Running is judged by whether the position changed since the last step, not by whether there
    // is a destination.
    if (now != pos) {
        if (ani) ani->SetBool("run", true);
        pos = now;
    } else if (ani) {
        ani->SetBool("run", false);
    }
    if (GameNow() > timeTemp) {
        timeTemp = GameNow() + static_cast<float>(Random::Range(3, 5));
        if (!targetPointS.empty())
            targetPoint = RandomEntry(targetPointS);
    }
    // Sent every step because the points hang below the leader and move with it; only the choice
    // of point is kept for a few seconds.
    if (targetPoint && cpz) cpz->SetDestination(targetPoint->position());
}

// Sets the colour and isPlayer and adds one to the leader's count, so it must run once per
// joining. It leaves z.target, life and attack to the caller.
void zombie::JoinLeader(zombie& z, Transform& leader) {
    if (IsPlayerLeader(&leader)) {
        if (auto* p = leader.gameObject().GetComponent<player>()) {
            z.body = p->zombieColor;
            p->zombieCountTemp += 1;
            p->scaleCheck();
        }
        z.isPlayer = true;
    } else {
        if (auto* e = leader.gameObject().GetComponent<enemy>()) {
            z.body = e->zombieColor;
            e->zombieCountTemp += 1;
            e->scaleCheck();
        }
        z.isPlayer = false;
    }
}

void zombie::Convert(GameObject& civilian) {
    auto* who = civilian.GetComponent<people>();
    // Two zombies touching one civilian in the same step convert it once.
    if (civilian.destroyed() || (who && who->converted)) return;
    if (who) who->converted = true;
    if (ani) ani->SetTrigger("atk");
    const glm::vec3 at = civilian.transform().position();
    ZombieResources::Instantiate("FX/people_hit", at);
    // With no templates or no leader the civilian is removed and nobody joins the horde.
    if (zombieObj.empty() || !target) {
        Destroy(civilian);
        return;
    }
    // Low levels draw from the front of the list only: with five templates, level 2 picks among
    // the first two and level 9 among all five.
    const int pick = Random::Range(0, std::min(level, static_cast<int>(zombieObj.size())));
    GameObject* made = ZombieResources::Instantiate(zombieObj[static_cast<size_t>(pick)], at,
                                                    civilian.transform().rotation());
    Destroy(civilian);
    if (!made) return;
    auto* z = made->GetComponent<zombie>();
    if (!z) return;
    z->target = target;
    // Handing the list on lets the new zombie convert civilians in its turn.
    z->zombieObj = zombieObj;
    JoinLeader(*z, *target);
    if (z->isPlayer && z->hpShow) z->hpShow->isPlayer = true;
    ZombieEvents::Convert(HordeOf(target.get()), at);
}

void zombie::OnTriggerEnter(Collider& other) {
    if (dieDO) return;
    GameObject& o = other.gameObject();
    if (o.destroyed()) return;
    if (o.CompareTag("people")) {
        if (!recoverDO) Convert(o);
        return;
    }
    if (!o.CompareTag("zombie") || recoverDO) return;
    auto* v = o.GetComponent<zombie>();
    if (!v || v->target.get() == target.get()) return;
    if (v->recoverDO) {
        if (!target) return;
        // The new leader must be in place before the call, which reads it for the points, the
        // horde count and the event.
        v->target = target;
        v->recoverByOtherZombie();
        return;
    }
    if (v->dieDO) return;  // falling: its collider is already off, the contact was gathered before
    if (ani) ani->SetTrigger("atk");
    if (atk_) atk_->atkShow(o);
}

void zombie::zombieHit(float atkCount2, Transform* targetObj) {
    // A zombie already falling takes no second death from a hit gathered in the same step.
    if (recoverDO || dieDO) return;
    hpTemp -= atkCount2;
    if (hpShow) hpShow->hit(atkCount2);
    // Exactly zero counts as dead: a hit of 10 on 10 life fells the zombie.
    if (hpTemp > 0) return;
    dieDO = true;
    if (atk_) atk_->unAtk = true;
    // With the collider off the body takes part in no new contacts until RecoverRoutine switches
    // it on again.
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    // Both names are taken before target is cleared below; formerHorde keeps the victim's for the
    // later Capture event.
    const std::string killer = HordeOf(targetObj);
    const std::string victim = HordeOf(target.get());
    if (IsPlayerLeader(targetObj)) {
        ZombieResources::Instantiate("FX/FX_getCoin", transform().position());
        if (gameManage* gm = ZombieWorld::Get().GameManage()) gm->coinAdd();
    }
    Transform* leader = target.get();
    formerHorde = victim;
    if (leader) {
        if (IsPlayerLeader(leader)) {
            if (auto* p = leader->gameObject().GetComponent<player>()) p->zombieDown();
        } else if (auto* e = leader->gameObject().GetComponent<enemy>()) {
            e->zombieDown();
        }
    }
    // From here the zombie belongs to nobody, so the same-leader test in OnTriggerEnter lets any
    // horde capture it, its former one included.
    target.Reset(nullptr);
    targetPoint.Reset(nullptr);
    if (atk_) atk_->target.Reset(nullptr);
    // Its own position as destination makes the agent stop where the zombie fell.
    if (cpz) cpz->SetDestination(transform().position());
    // About 30 in 100 are removed for good; the others become capturable after the fall.
    const bool destroyed = Random::Range(0, 100) < 30;
    ZombieEvents::Kill(victim, killer, destroyed);
    if (!destroyed) {
        if (ani) ani->SetTrigger("die");
        StartCoroutine(RecoverRoutine());
    } else {
        if (ani) ani->SetTrigger("dieReal");
        StartCoroutine(DestroyRoutine());
    }
}

Coroutine zombie::DestroyRoutine() {
    co_await WaitForSeconds{3.f};
    Destroy(gameObject());
}

Coroutine zombie::RecoverRoutine() {
    co_await WaitForSeconds{3.f};
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(true);
    // Set before dieDO is cleared, so there is no moment in which the zombie counts as up and
    // fighting.
    recoverDO = true;
    GameObject* mark = ZombieResources::Instantiate("zhishi", transform().position());
    if (mark) {
        mark->transform().SetParent(&transform());
        mark->transform().SetPosition(mark->transform().position() + glm::vec3(0, 2.3f, 0));
        zhishiObj.Reset(mark);
    }
    dieDO = false;
    if (ani) {
        ani->SetBool("run", false);
        ani->SetTrigger("recover");
    }
}

// The caller has already set the new target. JoinLeader must come before hpAndAtkCheck, because
// isPlayer picks the formula, and atkCheck after it, because it copies the resulting attack value.
void zombie::recoverByOtherZombie() {
    TakePoints();
    if (ani) ani->SetTrigger("stand");
    recoverDO = false;
    if (atk_) atk_->unAtk = false;
    if (zhishiObj) Destroy(*zhishiObj);
    if (target) JoinLeader(*this, *target);
    if (hpShow) hpShow->isPlayer = isPlayer;
    hpAndAtkCheck();
    if (hpShow) hpShow->HP = hpTemp;
    atkCheck();
    ZombieEvents::Capture(formerHorde, HordeOf(target.get()));
}

// Restores full life. Falling and waiting zombies are left out, as they get theirs back on
// capture.
void zombie::recover() {
    if (dieDO || recoverDO) return;
    hpAndAtkCheck();
    if (hpShow) {
        hpShow->HP = hpTemp;
        hpShow->recover();
    }
}

void zombie::recoverSkill() {
    if (dieDO || recoverDO) return;
    const float old = hpTemp;
    // Called to learn the full value, which overwrites hpTemp; that is why the old life is saved
    // first. Half the full value is then added, up to the full: of 60, 20 left becomes 50 and 40
    // left becomes 60.
    hpAndAtkCheck();
    const float full = hpTemp;
    hpTemp = std::min(full, old + full * 0.5f);
    if (hpShow) {
        hpShow->HP = hpTemp;
        hpShow->recover();
    }
}
