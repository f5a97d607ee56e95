// Leaders (the player's and the rivals'), civilians, the spawner, labels, sounds, the mover, bars and camera.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/text_mesh_3d.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_system.h"
#include "zombie/civil/create.h"
#include "zombie/leader/smooth_follow.h"
#include "zombie/misc/sound.h"
#include "zombie/misc/sound_resources.h"
#include "zombie/nav/controller_pet_zoo.h"
#include "zombie/rival/name.h"
#include "zombie_fixture.h"

namespace {

// The two leaders wear their growth differently: the player's scaleCheck() enlarges targetPoints
// and leaves the leader at size 1, while a rival's enlarges the rival itself. The counts are
// written straight into zombieCountTemp, so no zombies have to be created.
TEST(LeaderScale, OneStepPerTenZombies) {
    // The expected scale is 1 + count / 10 in whole numbers, so 9 still gives 1, 10 gives 2 and 35
    // gives 4. The pairs sit on both sides of the steps at 10 and 20.
    const std::pair<int, float> cases[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {12, 2}, {19, 2}, {20, 3}, {35, 4}};
    for (auto [count, scale] : cases) {
        ZombieFixture f;
        enemy& rival = f.Rival("Reese");
        f.leader->zombieCountTemp = count;
        f.leader->scaleCheck();
        rival.zombieCountTemp = count;
        rival.scaleCheck();
        EXPECT_FLOAT_EQ(f.leader->targetPoints->localScale().x, scale) << count;
        EXPECT_FLOAT_EQ(f.leader->transform().localScale().x, 1.f) << "the player's leader itself keeps its size";
        EXPECT_FLOAT_EQ(rival.transform().localScale().x, scale) << count;
    }
}

// begin() has to run after the two prefs are stored, since the speed, level and zombie types
// checked here follow from them.
TEST(PlayerLeader, SpeedFromTheStoredUpgradeAndTypesFromTheStoredLevel) {
    struct Case {
        int storedLevel, speedLevel;
        float speed;
        int maxType;
    };
    // Speed is 3 plus 0.3 per speedLevel, so level 4 gives 4.2. The stored level is capped at 5
    // and the highest zombie type is one below it: 40 becomes 5, which allows types 0 to 4.
    for (const Case c : {Case{1, 0, 3.0f, 0}, Case{3, 10, 6.0f, 2}, Case{2, 4, 4.2f, 1}, Case{40, 5, 4.5f, 4}}) {
        // The set collects types over all six seeds. With 10 zombies each that makes 60 random
        // draws, enough for both the lowest and the highest allowed type to turn up.
        std::set<int> types;
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            ZombieFixture f(seed);
            Prefs::SetInt("level", c.storedLevel);
            Prefs::SetInt("speedLevel", c.speedLevel);
            GameObject& stickObj = Engine::Get().CreateObject("Joystick");
            f.leader->etc.Reset(&stickObj.AddComponent<Joystick>());
            f.leader->zombieCount = 10;
            f.leader->begin();
            EXPECT_FLOAT_EQ(f.leader->etc->moveSpeed, c.speed);
            EXPECT_EQ(f.leader->zombieCountTemp, 10);
            EXPECT_EQ(f.leader->level, std::min(c.storedLevel, 5));
            // Ten zombies are exactly one growth step, so begin() must already have applied scale
            // 2.
            EXPECT_FLOAT_EQ(f.leader->targetPoints->localScale().x, 2.f);
            f.world.Step();
            for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie")) {
                auto* z = go->GetComponent<zombie>();
                EXPECT_TRUE(z->isPlayer);
                EXPECT_EQ(z->target.get(), &f.leader->transform());
                types.insert(z->zombieNum);
            }
        }
        EXPECT_EQ(*types.rbegin(), c.maxType) << c.storedLevel;
        EXPECT_EQ(*types.begin(), 0);
    }
}

// Losing is tied to the moment the count reaches zero, not to a one-time flag. Refilling the horde
// does not count as a loss, and emptying it again raises loseCount and logs the event a second
// time.
TEST(PlayerLeader, AnEmptyHordeLosesAndLosesAgainAfterARefill) {
    ZombieFixture f;
    GameObject& arrow = Engine::Get().CreateObject("jiantou", &f.leader->transform());
    f.leader->jiantou.Reset(&arrow);
    enemy& rival = f.Rival("Jennie");
    zombie& a = f.Zombie(0, f.leader->transform(), glm::vec3(0.f));
    // The damage is far above a zombie's life, so one hit kills and the count drops within the
    // same call, with no step in between.
    a.zombieHit(1e6f, &rival.transform());
    EXPECT_EQ(f.leader->zombieCountTemp, 0);
    EXPECT_EQ(f.gm->loseCount, 1);
    EXPECT_FALSE(arrow.activeSelf());
    EXPECT_EQ(f.Count("player_horde_empty"), 1);
    f.leader->addZombie();
    f.world.Step();
    EXPECT_EQ(f.leader->zombieCountTemp, 1);
    EXPECT_EQ(f.gm->loseCount, 1);
    // Zombies without a target are passed over, so the killing hit goes to those that are
    // following a leader.
    for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie"))
        if (auto* z = go->GetComponent<zombie>(); z->target) z->zombieHit(1e6f, &rival.transform());
    EXPECT_EQ(f.gm->loseCount, 2);
    EXPECT_EQ(f.Count("player_horde_empty"), 2);
}

// At level 1 the drawn zombieCount is ignored, whether it is below two (0 and 1) or above (3 and
// 9). Both starting zombies are of type 0 and belong to the rival.
TEST(RivalLeader, LevelOneStartsWithTwoZombiesWhateverItDrew) {
    for (int drawn : {0, 1, 3, 9}) {
        ZombieFixture f;
        GameObject* go = ZombieResources::Instantiate("enemyTarget", glm::vec3(10, 0, 10));
        auto* e = go->GetComponent<enemy>();
        e->zombieObj = ZombieResources::ZombieTemplates();
        e->level = 1;
        e->zombieCount = drawn;
        // The fields are filled in before the first step, so the leader's start-up already sees
        // level 1 and the drawn count.
        f.world.Step(2);
        EXPECT_EQ(e->zombieCountTemp, 2);
        EXPECT_EQ(ZombieFixture::Following(go->transform()), 2);
        for (GameObject* z : Engine::Get().FindGameObjectsWithTag("zombie")) {
            EXPECT_EQ(z->GetComponent<zombie>()->zombieNum, 0);
            EXPECT_FALSE(z->GetComponent<zombie>()->isPlayer);
        }
    }
}

// A rival's end comes in two stages. The event, the win, the list entry and the name label are
// settled in the call that kills its last zombie, while the leader object stays for three more
// seconds.
TEST(RivalLeader, AnnouncedAtOnceLabelsGoAtOnceTheLeaderThreeSecondsLater) {
    ZombieFixture f;
    enemy& rival = f.Rival("Michelle");
    GameObject& listEntry = Engine::Get().CreateObject("nameInUI");
    rival.nameInUI.Reset(&listEntry);
    // These Refs turn false once their object is destroyed, which makes them usable for telling
    // when the label and the leader go.
    Ref<GameObject> label = rival.nameObj, leaderObj(&rival.gameObject());
    ASSERT_TRUE(label);
    std::vector<zombie*> horde;
    for (int i = 0; i < 12; ++i) horde.push_back(&f.Zombie(0, rival.transform(), glm::vec3(3.f * i, 0, 5), 0));
    EXPECT_EQ(rival.zombieCountTemp, 12);
    rival.scaleCheck();
    EXPECT_FLOAT_EQ(rival.transform().localScale().x, 2.f);
    // Twelve zombies die in this loop, but the announcement must come once, from the hit that
    // brings the count to zero.
    for (zombie* z : horde) z->zombieHit(1e6f, &f.leader->transform());
    EXPECT_EQ(f.Count("rival_destroyed"), 1);
    EXPECT_EQ(f.gm->enemyCountTemp, 0);
    EXPECT_TRUE(f.gm->won);
    EXPECT_TRUE(listEntry.destroyed());
    EXPECT_FALSE(label);
    EXPECT_TRUE(leaderObj);
    // 2.9 s and then 0.2 s more bracket the three-second delay: still there at 2.9, gone by 3.1.
    f.Run(2.9);
    EXPECT_TRUE(leaderObj);
    f.Run(0.2);
    EXPECT_FALSE(leaderObj);
    bool named = false;
    for (const auto& l : f.events)
        if (EventOf(l) == "rival_destroyed") named = nlohmann::json::parse(l)["name"] == "Michelle";
    EXPECT_TRUE(named) << "events name the plain name";
}

TEST(RivalLeader, FindClosesterComparesTheSquaredDistanceWithCheckDist) {
    ZombieFixture f;
    f.leader->transform().SetPosition(glm::vec3(0, 0, 50));
    enemy& rival = f.Rival("Carmen", glm::vec3(0.f));
    // checkDist is held against the squared distance, so 100 means a reach of 10 units. 9.99
    // squared is about 99.8 and counts as inside, while 10 squared is exactly 100 and does not.
    rival.checkDist = 100;
    people& near = f.Civilian(glm::vec3(9.99f, 0, 0));
    EXPECT_EQ(rival.FindClosester("people"), &near.gameObject());
    Destroy(near.gameObject());
    // The step lets the destruction take effect before the next search, so the remembered result
    // is no longer a live object.
    f.world.Step();
    people& edge = f.Civilian(glm::vec3(10.f, 0, 0));
    (void)edge;
    EXPECT_EQ(rival.FindClosester("people"), nullptr) << "exactly 10 is out, and the destroyed last result is none";
    // The last result serves both tags: a leader found earlier comes back when no civilian is in range.
    enemy& other = f.Rival("Jeff", glm::vec3(0, 0, 5));
    EXPECT_EQ(rival.FindClosester("Player"), &other.gameObject());
    EXPECT_EQ(rival.FindClosester("people"), &other.gameObject());
    // Rivals carry the "Player" tag too, as the search above shows, and the searcher lies at
    // distance 0 from itself. Without being left out it would win every such search.
    EXPECT_NE(rival.FindClosester("Player"), &rival.gameObject()) << "it never finds itself";
}

// Losing the prey does not cut the chase short. The rival stands still with fireDO set until its
// six seconds are over, and then picks a walk point.
TEST(RivalLeader, StopsWhenTheHuntedCivilianIsConvertedAndWandersAfterTheChase) {
    ZombieFixture f;
    for (int i = 0; i < 3; ++i) {
        GameObject& w = Engine::Get().CreateObject("enemyWalkPoint");
        w.tag = "enemyWalkPoint";
        w.transform().SetPosition(glm::vec3(-30.f + 30.f * i, 0, -30));
    }
    f.leader->transform().SetPosition(glm::vec3(80, 0, 80));  // far away: no chase of the player
    enemy& rival = f.Rival("Eric", glm::vec3(0.f));
    // As a squared distance, 900 is a reach of 30 units. The prey at (6, 0, 6) has a squared
    // distance of 72, well inside.
    rival.checkDist = 900;
    rival.speed = 2;
    people& prey = f.Civilian(glm::vec3(6, 0, 6));
    f.Run(1.1);  // beginDO after 1 s; the first hunting check finds the civilian
    ASSERT_TRUE(rival.fireDO);
    EXPECT_EQ(rival.target.get(), &prey.transform());
    Destroy(prey.gameObject());  // converted
    f.world.Step();
    const glm::vec3 stood = rival.transform().position();
    // This ends a little after 4 s, still within the chase that runs from about 1 s to 7 s, so
    // fireDO must hold while the position does not change.
    f.Run(3.0);
    EXPECT_TRUE(rival.fireDO);
    EXPECT_EQ(rival.transform().position(), stood) << "a vanished target leaves it standing";
    f.Run(3.1);  // the 6 s chase, begun just after 1 s, ends
    EXPECT_FALSE(rival.fireDO);
    // The wait outlasts one and a half turnCD, by which time a new target must have been chosen.
    f.Run(rival.turnCD * 1.5 + 0.2);
    ASSERT_TRUE(rival.target);
    EXPECT_EQ(rival.target->gameObject().tag, "enemyWalkPoint");
}

// Movement and turning are checked for a single physics step, and after that the length of the
// whole chase.
TEST(RivalLeader, ChasesAPlayerInRangeForSevenSecondsMovingAlongItsFacingAndTurningBySlerp) {
    ZombieFixture f;
    enemy& rival = f.Rival("Linda", glm::vec3(0.f));
    f.leader->transform().SetPosition(glm::vec3(rival.checkPlayerDist - 1.f, 0, 0));
    rival.speed = 1;
    f.Run(1.0);
    // The first check after the 1 s start chases the player's leader.
    for (int i = 0; i < 10 && !rival.fireDO; ++i) f.world.Step();
    ASSERT_TRUE(rival.fireDO);
    EXPECT_EQ(rival.target.get(), &f.leader->transform());
    const float chaseFrom = Time::time;
    // One physics step: forward by speed x step, then a slerp toward the target by 3 x step.
    const glm::vec3 p0 = rival.transform().position();
    const glm::quat r0 = rival.transform().rotation();
    const glm::vec3 fwd0 = rival.transform().forward();
    // A frame need not contain a physics step, so frames are run until the position changes, up to
    // a limit that keeps a motionless rival from hanging the test.
    int guard = 0;
    while (rival.transform().position() == p0 && guard++ < 5) f.world.Step();
    const float dt = Time::fixedDeltaTime;
    // The move uses the facing from before the turn. If the rival turned first, the distance
    // covered would point along another direction.
    EXPECT_NEAR(glm::length(rival.transform().position() - (p0 + fwd0 * rival.speed * dt)), 0.f, 1e-4f);
    // The direction is measured from the position after the move, because the turn comes second in
    // the step.
    const glm::vec3 to = f.leader->transform().position() - rival.transform().position();
    const glm::quat want = Quat::Slerp(r0, Quat::LookRotation(glm::normalize(to)), 3.f * dt);
    // A quaternion and its negative describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(rival.transform().rotation(), want)), 1.f, 1e-4f);
    // The chase lasts 7 s, whatever happens meanwhile.
    f.leader->transform().SetPosition(glm::vec3(80, 0, 80));
    while (rival.fireDO && Time::time - chaseFrom < 9.f) f.world.Step();
    // The leader has been moved far away by now, so a chase that ended on distance would stop
    // early. The loop's 9 s limit makes an endless one fail here.
    EXPECT_NEAR(Time::time - chaseFrom, 7.f, 0.1f);
}

TEST(NameLabel, FollowsItsLeaderBehindItAndGoesWithIt) {
    ZombieFixture f;
    enemy& rival = f.Rival("Jackie", glm::vec3(4, 0, 4));
    Ref<GameObject> label = rival.nameObj;
    ASSERT_TRUE(label);
    f.world.Step();
    auto* n = label->GetComponent<name>();
    TextMesh3D* text = label->transform().Find("nameText")->gameObject().GetComponent<TextMesh3D>();
    EXPECT_EQ(text->text, rival.nameText);
    // The colour is a random pick, so the test accepts any entry of nameColors instead of
    // expecting a particular one.
    bool known = false;
    for (const glm::vec4& c : f.content->nameColors)
        known |= glm::length(glm::vec4(text->color.r, text->color.g, text->color.b, text->color.a) - c) < 1e-4f;
    EXPECT_TRUE(known);
    rival.zombieCountTemp = 25;
    rival.scaleCheck();
    f.world.Step(3);
    // The label sits 0.5 behind the leader for each unit of scale. 25 zombies give scale 3, so
    // from z = 4 it moves to 2.5.
    EXPECT_NEAR(label->transform().position().z, 4.f - 0.5f * 3.f, 1e-4f);
    EXPECT_EQ(n->parentObj.get(), &rival.transform());
    // The leader is destroyed directly, without its horde dying first, so the label has to notice
    // the loss by itself within a few steps.
    Destroy(rival.gameObject());
    f.world.Step(3);
    EXPECT_FALSE(label);
}

// Three phases follow one another: fleeing to a marker, cowering there, and watching again once
// the marker has expired. The marker being alive is what keeps the civilian from looking for
// zombies anew.
TEST(Civilian, CowersWhileItsMarkerLastsWithAfraidRedrawnEveryHalfSecond) {
    ZombieFixture f;
    people& who = f.Civilian(glm::vec3(0.f));
    zombie& z = f.Zombie(0, f.leader->transform(), glm::vec3(0, 0, who.afraidDist - 1.f));
    f.world.Step(2);
    ASSERT_TRUE(who.target) << "a zombie inside afraidDist makes it flee";
    Ref<Transform> marker = who.target;
    // The marker lies behind it, away from the zombie, runDist give or take 3.
    const float away = marker->position().z - who.transform().position().z;
    // The zombie stands on the positive z side, so the marker must have a lower z than the
    // civilian. Its distance lies between runDist - 3 and runDist + 3, with a small tolerance for
    // rounding.
    EXPECT_LT(away, -(who.runDist - 3.f) + 1e-3f);
    EXPECT_GT(away, -(who.runDist + 3.f) - 1e-3f);
    Animator& ani = *who.ani;
    // Far from its marker its animation does not change.
    f.Run(1.0);
    EXPECT_EQ(ani.GetInteger("afraid"), 0);
    // At the marker: 1, 2 or 3, drawn again every 0.5 s.
    who.transform().SetPosition(marker->position() + glm::vec3(0.3f, 0, 0));
    // With the zombie out of reach, nothing can frighten the civilian again when the marker
    // expires, so the later check for no target holds.
    z.transform().SetPosition(glm::vec3(40, 0, 40));
    std::set<int> seen;
    int changes = 0, last = -1;
    const double eTime = f.content->lifetimes.at("peoplePoint");
    for (int i = 0; i < 6; ++i) {
        f.Run(0.5);
        // The marker may run out during the six rounds, and after that the afraid value is no
        // longer redrawn.
        if (!marker) break;
        const int a = ani.GetInteger("afraid");
        EXPECT_GE(a, 1);
        EXPECT_LE(a, 3);
        seen.insert(a);
        changes += a != last;
        last = a;
    }
    // A redraw may repeat the previous value, so two different values among the draws are enough.
    EXPECT_GE(seen.size(), 2u);
    // The marker's lifetime ends the cowering; then it watches for zombies again.
    f.Run(eTime);
    EXPECT_FALSE(marker);
    EXPECT_FALSE(who.target);
    z.transform().SetPosition(who.transform().position() + glm::vec3(0, 0, 1.f));
    f.world.Step(3);
    EXPECT_TRUE(who.target);
}

// With createCD at 3 the gap between civilians lies between 2 and 4 seconds, drawn afresh for each
// one.
TEST(Spawner, OneCivilianEveryCreateCdGiveOrTakeAThird) {
    ZombieFixture f;
    for (int i = 0; i < 3; ++i) {
        GameObject& p = Engine::Get().CreateObject("createPeoplePoint");
        p.tag = "createPeoplePoint";
        p.transform().SetPosition(glm::vec3(10.f * i, 0, 0));
    }
    GameObject& s = Engine::Get().CreateObject("create");
    auto& spawner = s.AddComponent<create>();
    spawner.createCD = 3;
    spawner.people = ZombieResources::PeopleTemplates();
    std::vector<float> times;
    size_t seen = 0;
    // 7200 frames are 120 s at 60 frames a second. An average gap of 3 s gives about 40 civilians,
    // comfortably above the 30 demanded below.
    for (int frame = 0; frame < 60 * 120; ++frame) {
        f.world.Step();
        const size_t n = ZombieWorld::Get().civilians.size();
        if (n > seen) times.push_back(Time::time);
        seen = n;
    }
    ASSERT_GT(times.size(), 30u);
    EXPECT_LT(times.front(), 0.05f) << "the first one comes at the first physics step";
    float lo = 1e9f, hi = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        lo = std::min(lo, times[i] - times[i - 1]);
        hi = std::max(hi, times[i] - times[i - 1]);
    }
    // Arrivals are noticed frame by frame, so a measured gap can differ slightly from the drawn
    // one. The 0.04 s covers that.
    EXPECT_GE(lo, 2.f - 0.04f);
    EXPECT_LE(hi, 4.f + 0.04f);
    // These two limits prove that the gap really varies: a fixed 3 s would pass the range check
    // above but fail here.
    EXPECT_LT(lo, 2.4f);
    EXPECT_GT(hi, 3.6f);
}

TEST(SoundHook, PlaysWithItsChanceAndAMissingClipPlaysNothing) {
    ZombieFixture f;
    auto& player = f.gm->gameObject().AddComponent<soundResources>();
    Animator& ani = Engine::Get().CreateObject("a").AddComponent<Animator>();
    sound hook;
    hook.str = "zombie_atk";
    // gl is a chance in percent. 2000 tries at 30 should play about 600 times, and the accepted
    // band from 500 to 700 is nearly five standard deviations to each side, so chance alone hardly
    // ever fails it.
    hook.gl = 30;
    const int tries = 2000;
    for (int i = 0; i < tries; ++i) hook.OnStateEnter(ani, AnimatorStateInfo{});
    EXPECT_GT(player.played(), tries * 25 / 100);
    EXPECT_LT(player.played(), tries * 35 / 100);
    hook.gl = 100;
    const int before = player.played();
    hook.OnStateEnter(ani, AnimatorStateInfo{});
    EXPECT_EQ(player.played(), before + 1);
    ASSERT_TRUE(player.clip);
    // A missing clip also clears the one set before. Otherwise the earlier sound would stay loaded
    // in the source.
    player.play("no_such_clip");
    EXPECT_EQ(player.played(), before + 1);
    EXPECT_FALSE(player.clip);
    // The missing clip's one line reads "1" (other lines may hold a 1 in a path or a figure).
    const auto lines = f.world.log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("1")), 1);
    EXPECT_EQ(f.gm->gameObject().GetComponents<AudioSource>().size(), 1u) << "one source serves every sound";
}

// The hop is an extra height, base_height, added to the agent's own baseOffset of 0.25. Both are
// watched in each frame, so a landing that dips below the resting height is caught even if it is
// corrected afterwards.
TEST(Mover, HopRisesAndReturnsToTheOffsetNeverBelow) {
    ZombieFixture f;
    GameObject& go = Engine::Get().CreateObject("walker");
    auto& agent = go.AddComponent<NavMeshAgent>();
    agent.baseOffset = 0.25f;
    auto& mover = go.AddComponent<ControllerPetZoo>();
    mover.agent.Reset(&agent);
    f.world.Step(3);
    EXPECT_FLOAT_EQ(agent.baseOffset, 0.25f) << "without a hop it walks at its own offset";
    mover.JumpOverFence(mover.jump_power);
    float top = 0;
    int frames = 0;
    // The frame limit ends the loop if the mover never lands, and the hopping() check after it
    // then fails.
    while (mover.hopping() && frames < 1000) {
        f.world.Step();
        ++frames;
        EXPECT_GE(mover.base_height, 0.f);
        EXPECT_GE(agent.baseOffset, 0.25f - 1e-6f);
        top = std::max(top, mover.base_height);
    }
    EXPECT_FALSE(mover.hopping());
    EXPECT_GT(top, 0.5f);
    EXPECT_GT(frames, 10);
    EXPECT_FLOAT_EQ(mover.base_height, 0.f);
    EXPECT_FLOAT_EQ(mover.jump_power, 20.f) << "the hop works on its own copy of the power";
    // One more step after landing lets the agent's offset settle at its resting value before it is
    // compared.
    f.world.Step();
    EXPECT_FLOAT_EQ(agent.baseOffset, 0.25f);
}

// The bar's full length comes from HPAll, which is taken from HP shortly after the start and not
// at once. The order of hits and waiting in both halves depends on that delay.
TEST(HealthBar, SizeFromLifeAndScreenWidthShownThreeSecondsFromTheFirstHit) {
    struct Case {
        int width;
        float hp, W;
    };
    for (const Case c : {Case{1280, 100, 50}, Case{2560, 100, 100}, Case{1280, 200, 100}}) {
        ZombieFixture f;
        Screen::width = c.width;
        Screen::height = 720;
        GameObject& cam = Engine::Get().CreateObject("MainCamera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>();
        cam.transform().SetPosition(glm::vec3(0, 20, -10));
        cam.transform().LookAt(glm::vec3(0.f));
        GameObject& go = Engine::Get().CreateObject("bar");
        auto& bar = go.AddComponent<HPshow>();
        bar.HP = c.hp;
        bar.isPlayer = true;
        f.world.Step();
        bar.hit(1);  // before HPAll is taken: a bar of no length draws nothing
        f.world.Step();
        EXPECT_TRUE(UISystem::Get().guiCommands().empty());
        f.Run(0.12);
        // The first hit came before HPAll was taken, so the full life is recorded as one less: 99
        // for a bar given 100.
        EXPECT_FLOAT_EQ(bar.HPAll, c.hp - 1);
        bar.HP = bar.HPAll / 2;
        // A hit of zero shows the bar without changing the life, which was just set to half.
        bar.hit(0.f);
        f.world.Step();
        const auto& cmds = UISystem::Get().guiCommands();
        ASSERT_EQ(cmds.size(), 2u);
        // Each point of life is half a pixel wide on a 1280 screen and grows with the width. 99
        // points give 49.5 there, so the bar is 4.95 high and its red part 24.75 long. At 2560
        // these values double.
        const float W = (c.hp - 1) * static_cast<float>(c.width) * 0.5f / 1280.f;
        EXPECT_NEAR(cmds[0].rect.width, W, 1e-3f);
        EXPECT_NEAR(cmds[0].rect.height, W / 10, 1e-3f);
        EXPECT_NEAR(cmds[1].rect.width, W / 2, 1e-3f);
        EXPECT_EQ(cmds[1].name, bar.blood_red.name);
        // The first routine still running hides the bar 3 s after the first hit, though a later hit came.
        Screen::width = 540;
        // The screen size is static and outlives the fixture, so it is set again before the next
        // one is built.
        Screen::height = 960;
    }
    ZombieFixture f;
    GameObject& go = Engine::Get().CreateObject("bar");
    auto& bar = go.AddComponent<HPshow>();
    // This wait lets HPAll be taken before the first hit, unlike in the cases above.
    f.Run(0.2);
    bar.hit(10);
    f.Run(2.0);
    bar.hit(10);
    // Counted from the first hit, this is 2.9 s, and the next run reaches 3.1 s. If the second hit
    // restarted the timer, the bar would stay until 5 s.
    f.Run(0.9);
    EXPECT_TRUE(bar.bloodPlayDO);
    f.Run(0.2);
    EXPECT_FALSE(bar.bloodPlayDO);
    // Damage far beyond the remaining life must leave HP at exactly 0, not below it.
    bar.hit(1000);
    EXPECT_FLOAT_EQ(bar.HP, 0);
    EXPECT_FALSE(bar.bloodPlayDO) << "hidden at once at zero";
}

// The camera keeps the offset it had at the start, (0, 20, -10) from a leader at the origin, and
// eases after the leader without swinging past.
TEST(Camera, FollowsAtItsStartOffsetWithoutOvershoot) {
    ZombieFixture f;
    GameObject& cam = Engine::Get().CreateObject("MainCamera");
    cam.transform().SetPosition(glm::vec3(0, 20, -10));
    auto& follow = cam.AddComponent<smoothFollow>();
    follow.target.Reset(&f.leader->transform());
    follow.smoothTime = 0.3f;
    // The first step runs before the leader moves, so the offset is taken from the starting
    // positions. Moving the leader earlier would build the 10 units into it.
    f.world.Step();
    f.leader->transform().SetPosition(glm::vec3(10, 0, 0));
    float last = 0;
    // 180 frames are about 3 s, ten times smoothTime, enough to close the gap to within a
    // hundredth. Checking x in each frame catches a brief overshoot or step back that the final
    // position would hide.
    for (int i = 0; i < 180; ++i) {
        f.world.Step();
        const float x = cam.transform().position().x;
        EXPECT_GE(x, last - 1e-5f);
        EXPECT_LE(x, 10.f + 1e-4f);
        last = x;
    }
    EXPECT_NEAR(cam.transform().position().x, 10.f, 1e-2f);
    EXPECT_NEAR(cam.transform().position().y, 20.f, 1e-4f);
    EXPECT_NEAR(cam.transform().position().z, -10.f, 1e-4f);
}

}  // namespace
