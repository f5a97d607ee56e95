/*
 * Keeps an ant's stack of sugar cubes and dresses the ant in its team's skin and hat. AddSugar,
 * LostSugar and ReleaseToNest change the list, the next free height and the score total together,
 * and the total passes through SetTotalSugar so that the one subscriber hears of it. Capacity
 * comes from the team's nest where there is one, and without a team no cube is taken and no skin
 * appears.
 */
#include "ants/ant.h"

#include <algorithm>

#include "ants/ant_models.h"
#include "colony/match_gate.h"
#include "ants/nav_helper.h"
#include "app/fb_utils.h"
#include "app/game_constant.h"
#include "colony/team.h"
#include "platform/anim/animator.h"
#include "platform/core/random.h"
#include "platform/pool/pool.h"
#include "platform/tween/tween.h"
#include "world/nest.h"
#include "world/sugar.h"

namespace {
constexpr float kStackJitter = 0.02f;
constexpr float kGlideSeconds = 0.5f;

// Places a pooled model under holder at its origin, unscaled, as the skin and hat rules want.
GameObject& SpawnModelUnder(const std::string& templateName, Transform& holder) {
    GameObject& model = Pool::Get().Spawn(templateName, glm::vec3(0.f), glm::quat(1, 0, 0, 0));
    model.transform().SetParent(&holder, true);
    model.transform().SetLocalPosition(glm::vec3(0.f));
    model.transform().SetLocalScale(glm::vec3(1.f));
    return model;
}
}  // namespace

void Ant::Start() { currentLayer = gameObject().layer; }

int Ant::RunParameter() {
    static const int id = Animator::StringToHash(GameConstant::AnimatorParameter::Run);
    return id;
}

int Ant::capacity() const {
    if (team) {
        if (Nest* nest = team->nest.get()) return nest->sugarCapacity;
    }
    return kDefaultCapacity;
}

// Stores before it calls, so a subscriber that reads the ant back sees the new total.
void Ant::SetTotalSugar(int t) {
    totalSugar = t;
    if (onSugarChange) onSugarChange(t);
}

bool Ant::AddSugar(Sugar& sugar, bool showAnim) {
    if (!MatchCanUpdate() || !team) return false;
    // Only the present load is compared, so the last cube may overshoot: with capacity 10 and a
    // load of 9, a cube scoring 3 is taken and the total becomes 12.
    if (totalSugar >= capacity()) return false;
    for (const auto& s : _sugars)
        if (s.get() == &sugar) return false;

    float x = Random::Range(-kStackJitter, kStackJitter);
    float z = Random::Range(-kStackJitter, kStackJitter);
    Transform& cube = sugar.transform();
    Transform& holder = sugarHolder ? *sugarHolder.get() : transform();
    // The stack reaches its full height over and over: room for it once, not a regrowth per ant.
    ReserveStack(capacity());
    // A glide still running from an earlier carrier would pull the cube off its new slot.
    Tween::KillTarget(&cube, false);
    cube.SetParent(&holder, true);
    glm::vec3 slot(x, currentOffSet, z);
    if (showAnim)
        Tween::MoveLocal(cube, slot, kGlideSeconds);
    else
        cube.SetLocalPosition(slot);
    cube.SetLocalRotation(glm::quat(1, 0, 0, 0));

    // This cube took the old offset and the next goes on top of it: heights of 0.3 give slots at
    // 0, 0.3 and 0.6.
    currentOffSet += sugar.height;
    _sugars.emplace_back(&sugar);
    SetTotalSugar(totalSugar + sugar.score);
    return true;
}

void Ant::ReserveStack(int cubes) {
    size_t cap = static_cast<size_t>(std::max(cubes, 0));
    if (_sugars.capacity() >= cap) return;
    Transform& holder = sugarHolder ? *sugarHolder.get() : transform();
    // Children that are not cubes need room too: 4 children of which 3 are cubes, with cap 10,
    // reserve 4 + 10 - 3 = 11.
    holder.ReserveChildren(static_cast<size_t>(holder.childCount()) + cap - _sugars.size());
    _sugars.reserve(cap);
}

void Ant::LostSugar(Sugar& sugar) {
    auto it = std::find_if(_sugars.begin(), _sugars.end(), [&](const Ref<Sugar>& s) { return s.get() == &sugar; });
    if (it == _sugars.end()) return;  // not ours: the totals must not move
    currentOffSet -= sugar.height;
    _sugars.erase(it);
    SetTotalSugar(totalSugar - sugar.score);
}

int Ant::ReleaseToNest(Nest& nest) {
    if (_sugars.empty()) return 0;
    // The subscriber hears 0 once, before the loop, while the cubes are still listed; the sum
    // returned is added up from the cubes themselves.
    SetTotalSugar(0);
    int sum = 0;
    for (const auto& ref : _sugars) {
        Sugar* sugar = ref.get();
        if (!sugar) continue;
        Transform& cube = sugar->transform();
        Tween::KillTarget(&cube, false);  // a glide would fight the throw
        // Off the ant first, so that the throw does not move along with it.
        cube.SetParent(nullptr, true);
        sugar->JumpTowardPoint(nest.transform());
        currentOffSet -= sugar->height;
        sum += sugar->score;
        sugar->Despawn();
    }
    _sugars.clear();
    return sum;
}

void Ant::SetTeam(Team& t) {
    team = &t;
    InitSkin();
}

void Ant::InitSkin() {
    if (!team) return;
    Transform& holder = modelHolder ? *modelHolder : transform();
    // Only a separate holder is emptied; without one the models hang on the ant itself, whose
    // other children must stay.
    if (modelHolder && modelHolder->childCount() > 0) FBUtils::DestroyChildren(*modelHolder);

    if (team->skinData) {
        GameObject& skin = SpawnModelUnder(AntModels::SkinTemplate(*team->skinData), holder);
        if (!anim) {
            // A skin made ahead in the pool may bring its animator along.
            Animator* made = skin.GetComponent<Animator>();
            Animator& a = made ? *made : skin.AddComponent<Animator>();
            a.SetController(AntModels::AntAnimController());
            anim.Reset(&a);
            if (auto* nav = GetComponent<NavHelper>()) nav->SetAnimator(&a);
        }
    }
    // The hat's template depends on the skin as well; a team without a skin passes null.
    if (team->hatData && team->hatData->prefab) SpawnModelUnder(AntModels::HatTemplate(*team->hatData, team->skinData ? &*team->skinData : nullptr), holder);
}

void Ant::PlayWinAnim() {
    if (anim) anim->Play("Win");
}
