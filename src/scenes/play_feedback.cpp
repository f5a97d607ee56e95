/*
 * Turns changes in the player's team into sounds, dust and vibration. Theft and recruit events
 * arrive through the listeners set in Start, while pick-ups and a full team are found in
 * LateUpdate by comparing the ants with what the last look remembered. The two paths meet in
 * stolenIn_: OnTheft adds the units won, and the next LateUpdate takes them off the rise in load
 * before it decides on the pick-up sound. Nothing is compared until Bind has found the player's
 * active leader.
 */
#include "scenes/play_feedback.h"

#include <algorithm>

#include "ants/my_main_ant.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "platform/tween/tween.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/text_mesh_3d.h"
#include "sound/sound_controller.h"
#include "sound/vibration.h"
#include "world/sugar.h"

namespace {
constexpr float kTagPop = 1.45f;  // the full tag's bounce, as a scale of its size
constexpr float kTagPopSeconds = 0.12f;
constexpr size_t kSeenSlack = 64;  // followers the look can take in past the team's own room

void Pop(Transform& t, float scale, float seconds) {
    // A pop that interrupts another would otherwise start from a swollen scale, so the old tween
    // is dropped and the size put back to 1. The two yoyo loops go up and back, each lasting
    // `seconds`.
    Tween::KillTarget(&t, false);
    t.SetLocalScale(glm::vec3(1.f));
    Tween::Scale(t, scale, seconds).SetLoops(2, LoopType::Yoyo);
}
}  // namespace

PlayFeedback& PlayFeedback::Build(Transform* parent) {
    GameObject& go = Engine::Get().CreateObject("PlayFeedback", parent);
    auto& feedback = go.AddComponent<PlayFeedback>();
    // Made without the parent, which may be a canvas: the dust is emitted at the cubes' world
    // positions.
    GameObject& dustGo = Engine::Get().CreateObject("PickUpDust");
    auto& dust = dustGo.AddComponent<ParticleSystem>();
    dust.look = ParticleLook::Square;
    dust.shape = ParticleShape::Hemisphere;
    dust.shapeRadius = 0.15f;
    dust.startSpeed = {1.2f, 2.4f};
    dust.startSize = {0.06f, 0.12f};
    dust.startLifetime = {0.25f, 0.45f};
    dust.gravityModifier = 0.35f;
    dust.drag = 2.f;
    dust.endSizeMultiplier = 0.3f;
    dust.spin = 8.f;
    dust.maxParticles = 200;
    dust.startColors = {Colors::white, HexColor("#FFF4E0"), HexColor("#F0E442")};
    feedback.pickUpDust.Reset(&dust);
    return feedback;
}

void PlayFeedback::Start() {
    // The listeners hold a Ref and not `this`, so an event that comes after the object is gone
    // finds null and does nothing.
    Ref<PlayFeedback> self(this);
    MatchEvents::SetTheftListener([self](Faction from, Faction to, int units) {
        if (PlayFeedback* f = self.get()) f->OnTheft(from, to, units);
    });
    MatchEvents::SetRecruitListener([self](Faction team, Faction) {
        if (PlayFeedback* f = self.get()) f->OnRecruit(team);
    });
}

void PlayFeedback::OnDestroy() {
    MatchEvents::SetTheftListener(nullptr);
    MatchEvents::SetRecruitListener(nullptr);
}

void PlayFeedback::Bind() {
    if (leader_) return;
    for (MyMainAnt* a : Engine::Get().FindObjectsOfType<MyMainAnt>())
        if (a->team && a->team->IsMe() && a->gameObject().activeInHierarchy()) {
            leader_.Reset(a);
            // An empty list makes the first look record loads without counting them as pick-ups,
            // and taking over the present full state keeps a team that is already full from
            // sounding at once.
            seen_.clear();
            // As much room as the team's own list keeps (it makes room for the followers to come), and
            // some: following the team's growth allocates nothing in play.
            seen_.reserve(a->GetListAnts().capacity() + 1 + kSeenSlack);
            wasFull_ = a->isTeamFullSugar;
            return;
        }
}

void PlayFeedback::PlaySound(SoundEnum sound, float& lastTime, float gap) {
    // Unscaled time keeps the gap the same when the game is slowed or paused. A call inside the
    // gap leaves lastTime as it was, which OnTheft relies on.
    if (Time::unscaledTime - lastTime < gap) return;
    lastTime = Time::unscaledTime;
    if (SoundController* sc = SoundController::Instance()) sc->Play(sound, false);
}

void PlayFeedback::LateUpdate() {
    Bind();
    MyMainAnt* leader = leader_.get();
    if (!leader) return;

    // Pick-ups: an ant whose load rose took a cube (less what came in by theft, which has its own sound).
    int picked = 0;
    const auto& ants = leader->GetListAnts();
    if (seen_.size() < ants.size() + 1) {
        if (seen_.capacity() < ants.size() + 1) seen_.reserve(std::max(ants.capacity() + 1 + kSeenSlack, 2 * seen_.capacity()));
        // Slot 0 is the leader and slot i the follower i - 1. The -1 marks a slot not looked at
        // yet, so a recruit who arrives with a load is not taken for one who picked it up.
        seen_.resize(ants.size() + 1, -1);
    }
    for (size_t i = 0; i <= ants.size(); ++i) {
        Ant* a = i == 0 ? static_cast<Ant*>(leader) : ants[i - 1].get();
        if (!a) continue;
        const int now = a->totalSugar;
        // A load that goes from 3 to 5 adds 2 to picked and gives one burst, at the last cube in
        // the ant's list.
        if (seen_[i] >= 0 && now > seen_[i]) {
            picked += now - seen_[i];
            const auto& cubes = a->GetListSugars();
            if (ParticleSystem* dust = pickUpDust.get(); dust && !cubes.empty() && cubes.back()) {
                dust->transform().SetPosition(cubes.back()->transform().position());
                dust->Emit(kDustPerCube);
            }
        }
        seen_[i] = now;
    }
    // With 3 units stolen since the last look, a rise of 3 stays silent and a rise of 4 sounds.
    if (picked > stolenIn_) PlaySound(SoundEnum::PICK_UP, lastPickUp_, kPickUpSoundGap);
    stolenIn_ = 0;

    const bool full = leader->isTeamFullSugar;
    // Fires only on the change to full; the team must drop below full before it can sound again.
    if (full && !wasFull_) {
        PlaySound(SoundEnum::TEAM_FULL, lastFull_, 0.f);
        if (TextMesh3D* tag = leader->fullTag.get()) Pop(tag->transform(), kTagPop, kTagPopSeconds);
    }
    wasFull_ = full;
}

void PlayFeedback::OnTheft(Faction from, Faction to, int units) {
    const bool won = to == Faction::TEAM_1, lost = from == Faction::TEAM_1;
    if (!won && !lost) return;
    // Counted even when the swish is held back by its gap, since the load rises all the same.
    if (won) stolenIn_ += units;
    const float before = lastTheft_;
    // PlaySound moves lastTheft_ only when the gap has passed, so comparing it with the earlier
    // value tells whether this theft was let through.
    PlaySound(SoundEnum::THEFT, lastTheft_, kTheftSoundGap);
    // Losing a cube is felt in the hand too, as often as it is heard.
    if (lost && lastTheft_ != before) Vibration::VibratePop();
}

void PlayFeedback::OnRecruit(Faction team) {
    if (team != Faction::TEAM_1) return;
    PlaySound(SoundEnum::RECRUIT, lastRecruit_, 0.f);
    Vibration::VibratePop();
}
