// Nests: deliveries unit by unit, level-ups and hatching, the broadcast, the player's nest feedback.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"
#include "platform/anim/animator.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/text_mesh_3d.h"
#include "world/my_nest.h"

namespace {

// Animator triggers "3" to "10" each lead to a state of the same name.
std::shared_ptr<const AnimatorController> NestController() {
    auto c = std::make_shared<AnimatorController>();
    AnimatorState idle;
    idle.name = "Idle";
    c->states.push_back(idle);
    // Each round adds one trigger, one state and one any-state transition. The range runs on to
    // "11", so if the nest fired a trigger on reaching level 10, the animator would move to L11
    // and the level test below would notice.
    for (int i = 3; i <= 11; ++i) {
        AnimatorParameter p;
        p.name = std::to_string(i);
        p.type = AnimatorParameterType::Trigger;
        c->parameters.push_back(p);
        AnimatorState s;
        s.name = "L" + std::to_string(i);
        c->states.push_back(s);
        AnimatorTransition t;
        // The new state was just pushed, so its index is the size minus 1. For i = 3 the list
        // holds Idle and L3, which gives index 1.
        t.to = static_cast<int>(c->states.size()) - 1;
        AnimatorCondition cond;
        cond.parameter = p.name;
        t.conditions.push_back(cond);
        c->anyStateTransitions.push_back(t);
    }
    std::string error;
    // A mistake in the wiring is reported here with its reason, rather than later as a puzzling
    // state name.
    EXPECT_TRUE(c->Validate(error)) << error;
    return c;
}

// Scene for the plain nest: one team, its leader at the origin and its nest at z = 6. The recorder
// keeps the add-sugar broadcasts, so tests can check both their number and their contents.
struct NestScene {
    AntScene scene;
    BusRecorder bus;

    // The level table goes into the catalogue before the team is made. The closing Step runs one
    // frame, so a test starts from a scene that is already running.
    explicit NestScene(std::vector<NestLevelData> table) {
        scene.catalogue->nestLevelDatas = std::move(table);
        scene.MakeTeam({0, 0, 0}, {0, 0, 6});
        scene.nest->sugarCapacity = 100;
        scene.Step();
    }
    Collider& LeaderBody() { return *scene.leader->GetComponent<Collider>(); }
    // Calls the trigger handler directly with the leader's collider. No physics step is needed,
    // and the whole delivery is finished when this returns.
    void Enter() { scene.nest->OnTriggerEnter(LeaderBody()); }
};

// A row's first number is the sugar needed to reach that level, counted from the level before. Of
// the 25 delivered, 10 reach level 2 and 12 reach level 3, which leaves 3 toward the 50 of level
// 4.
TEST(Nest, ADeliveryCrossingTwoRequirementsLevelsUpTwiceAndBroadcastsTheTotal) {
    NestScene n({{0, 0}, {10, 0}, {12, 0}, {50, 0}});
    n.scene.Load(*n.scene.leader, 25);
    std::vector<int> levels;
    // Collecting the levels shows that the callback runs once for each level gained, in order, and
    // not just once with the final level.
    n.scene.nest->onLevelUp = [&](int l) { levels.push_back(l); };
    n.Enter();
    Nest& nest = *n.scene.nest;
    EXPECT_EQ(nest.level, 3);
    EXPECT_EQ(levels, (std::vector<int>{2, 3}));
    EXPECT_EQ(nest.sugarCountToNextLevel, 3);
    EXPECT_EQ(nest.GetSugarCount(), 25);
    // The need is what is still missing, not the full requirement: 50 - 3 = 47.
    EXPECT_EQ(nest.GetNextLevelSugarNeed(), 47);
    // The scale grows by 0.1 per level gained, so two level-ups give 1 + 2 * 0.1 = 1.2.
    EXPECT_NEAR(nest.currentScale, 1.2f, 1e-6f);
    EXPECT_NEAR(nest.transform().localScale().x, 1.2f, 1e-6f);
    // Two level-ups still make a single broadcast, sent for the delivery as a whole.
    ASSERT_EQ(n.bus.addSugar.size(), 1u);
    EXPECT_EQ(n.bus.addSugar[0].first, n.scene.team);
    EXPECT_EQ(n.bus.addSugar[0].second, 25);
    EXPECT_EQ(n.scene.leader->totalSugar, 0);
}

// The second number of a row is how many followers hatch on reaching that level. Three cubes meet
// the {3, 2} row exactly, so two hatch.
TEST(Nest, LevelUpHatchesFollowersBesideTheNestWhoJoinAtOnce) {
    NestScene n({{0, 0}, {3, 2}, {100, 0}});
    n.scene.Load(*n.scene.leader, 3);
    n.Enter();
    MainAnt& leader = *n.scene.leader;
    // No frame runs between Enter and this check, so the hatchlings must join the leader's list
    // during the delivery itself.
    ASSERT_EQ(leader.GetAntChildCount(), 2);
    glm::vec3 at = n.scene.nest->transform().position();
    for (auto& ref : leader.GetListAnts()) {
        auto* ant = dynamic_cast<AntChild*>(ref.get());
        ASSERT_NE(ant, nullptr);
        EXPECT_EQ(ant->team, n.scene.team);
        EXPECT_TRUE(ant->target);
        glm::vec3 d = ant->transform().position() - at;
        // On x and on z a hatchling stands either level with the nest or one unit below it. Exact
        // comparison works because the nest's coordinates are small whole numbers. Nothing here
        // requires the two to stand on different spots.
        EXPECT_TRUE(d.x == 0.f || d.x == -1.f);
        EXPECT_TRUE(d.z == 0.f || d.z == -1.f);
        EXPECT_EQ(d.y, 0.f);
    }
}

// With two rows the top level is 2. The first 5 cubes spend 2 on it and leave 3; the next 4 raise
// that remainder to 7 and the total to 9, with no row left to spend them on.
TEST(Nest, AtTheTopLevelItStopsLevellingButKeepsCounting) {
    NestScene n({{0, 0}, {2, 0}});
    n.scene.Load(*n.scene.leader, 5);
    n.Enter();
    EXPECT_EQ(n.scene.nest->level, 2);
    // With no further row to measure against, the getter gives this fixed large number.
    EXPECT_EQ(n.scene.nest->GetNextLevelSugarNeed(), 99999);
    n.scene.Load(*n.scene.leader, 4);
    n.Enter();
    EXPECT_EQ(n.scene.nest->level, 2);
    EXPECT_EQ(n.scene.nest->GetSugarCount(), 9);
    EXPECT_EQ(n.scene.nest->sugarCountToNextLevel, 7);
    ASSERT_EQ(n.bus.addSugar.size(), 2u);
    // The broadcast carries the nest's running total of 9, not the 4 just delivered. The first
    // delivery could not show the difference, since both were 5 then.
    EXPECT_EQ(n.bus.addSugar[1].second, 9);
}

TEST(Nest, EntriesThatDeliverNothingStillBroadcast) {
    struct Case {
        const char* name;
        bool rival;
        int carried;
    };
    for (const Case& c : {Case{"own leader, empty-handed", false, 0}, Case{"rival leader", true, 4}}) {
        SCOPED_TRACE(c.name);
        NestScene n({{0, 0}, {10, 0}});
        // A count other than zero shows that the broadcast carries the stored total even when the
        // entry adds nothing.
        n.scene.nest->sugarCount = 7;
        MainAnt* entering = n.scene.leader;
        if (c.rival) {
            auto rival = std::make_unique<Team>(Faction::TEAM_2);
            Team* rt = rival.get();
            // The match takes ownership here. The raw pointer taken just before stays valid,
            // because moving a unique_ptr does not move the Team it holds.
            n.scene.match->teams.push_back(std::move(rival));
            entering = &AntScene::MakeLeader<MainAnt>({-8, 0, -8});
            rt->mainAnt.Reset(entering);
            rt->nest.Reset(n.scene.nest);  // same capacity rules; it is still another faction
            entering->SetTeam(*rt);
            n.scene.Step();
        }
        n.scene.Load(*entering, c.carried);
        n.scene.nest->OnTriggerEnter(*entering->GetComponent<Collider>());
        EXPECT_EQ(n.scene.nest->GetSugarCount(), 7);
        // A rival keeps its load: the 4 cubes are still on it after it touches the nest.
        EXPECT_EQ(entering->totalSugar, c.carried);
        ASSERT_EQ(n.bus.addSugar.size(), 1u);
        // The team named is the owner of the nest, even when a rival walked in.
        EXPECT_EQ(n.bus.addSugar[0].first, n.scene.team);
        EXPECT_EQ(n.bus.addSugar[0].second, 7);
    }
}

// The follower belongs to the nest's own team and carries sugar, so its tag alone keeps it from
// delivering. Unlike an empty-handed leader, it does not even cause a broadcast.
TEST(Nest, ACollidersNotTaggedMainAntHaveNoEffect) {
    NestScene n({{0, 0}, {10, 0}});
    AntChild& f = n.scene.AddFollower({0, 0, 5});
    n.scene.Load(f, 3);
    n.scene.nest->OnTriggerEnter(*f.GetComponent<Collider>());
    EXPECT_EQ(f.totalSugar, 3);
    EXPECT_TRUE(n.bus.addSugar.empty());
}

// Here the entry comes from physics rather than a direct call, and the cubes are real ones from
// the field, so the whole round is covered: carry, throw, vanish, return.
TEST(Nest, WalkingInDeliversTheWholeTeamsLoadAndTheCubesGoHome) {
    NestScene n({{0, 0}, {100, 0}});
    AntScene& scene = n.scene;
    scene.generator->GenSugar();
    AntChild& f = scene.AddFollower({-5, 0, -5});
    std::vector<Sugar*> thrown;
    for (int i = 0; i < 3; ++i) thrown.push_back(scene.generator->sugars[static_cast<size_t>(i)].get());
    // Field cubes are not ready in their first second, so the test waits a little longer than
    // that.
    scene.Advance(1.1);
    ASSERT_TRUE(scene.leader->AddSugar(*thrown[0], false));
    ASSERT_TRUE(f.AddSugar(*thrown[1], false));
    ASSERT_TRUE(f.AddSugar(*thrown[2], false));
    // The cubes were handed over directly and not through a contact, so the test sets their
    // carried state itself.
    for (Sugar* s : thrown) s->SetCanCollect(false);

    scene.leader->transform().SetPosition({0, 0, 5.2f});  // into the nest's volume
    scene.FixedSteps(2);
    // One cube from the leader and two from the follower, although just the leader entered.
    EXPECT_EQ(scene.nest->GetSugarCount(), 3);
    ASSERT_EQ(n.bus.addSugar.size(), 1u);
    EXPECT_EQ(f.totalSugar, 0);

    // Every cube flies toward the nest from where its carrier stands; the leader's lands in it.
    glm::vec3 nestAt = scene.nest->transform().position();
    for (Sugar* s : thrown) {
        glm::vec3 v = s->GetRigidBody().velocity();
        glm::vec3 p = s->transform().position();
        // Height is left out because the throws are steep. The dot product of two unit vectors is
        // 1 when they point the same way, so this compares direction and ignores speed.
        glm::vec2 toward = glm::normalize(glm::vec2(nestAt.x - p.x, nestAt.z - p.z));
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec2(v.x, v.z)), toward), 1.f, 1e-3f);
    }
    scene.FixedSteps(60);
    glm::vec3 p = thrown[0]->transform().position();
    EXPECT_LT(glm::length(glm::vec2(p.x - nestAt.x, p.z - nestAt.z)), 1.2f);
    // Vanish 2 s after the throw, wherever they are, and are back home by the next pass.
    scene.Advance(1.0);
    for (Sugar* s : thrown) EXPECT_FALSE(s->gameObject().activeSelf());
    // Regeneration passes come a little over 3 s apart, so this wait contains one wherever the
    // timer stood.
    scene.Advance(3.1);
    for (Sugar* s : thrown) {
        EXPECT_TRUE(s->gameObject().activeSelf());
        EXPECT_TRUE(s->canCollect);
        EXPECT_EQ(s->transform().position(), scene.generator->dictPos.at(s));
    }
}

TEST(Nest, AnimatorTriggersNameTheLevelAfterTheNewOneUpToLevelNine) {
    // Each row costs one cube, so each cheat call below gains exactly one level. Twelve rows keep
    // level 11 below the top.
    std::vector<NestLevelData> table(12, NestLevelData{1, 0});
    NestScene n(table);
    GameObject& model = Engine::Get().CreateObject("NestModel", &n.scene.nest->transform());
    Animator& anim = model.AddComponent<Animator>();
    anim.SetController(NestController());
    n.scene.nest->nestAnim.Reset(&anim);
    Engine::Get().FlushAwake();
    n.scene.Step();
    std::vector<std::string> states;
    for (int i = 0; i < 10; ++i) {
        n.scene.nest->AddSugarCheat(1);
        // The animator is stepped by hand so that it acts on the trigger before its state is read.
        // Entry k of the list is therefore the state after reaching level k + 2.
        anim.Step(0.01f);
        states.emplace_back(anim.currentStateName());
    }
    EXPECT_EQ(n.scene.nest->level, 11);
    EXPECT_EQ(states.front(), "L3");  // level 2
    EXPECT_EQ(states[7], "L10");     // level 9
    EXPECT_EQ(states[8], "L10");     // level 10: no trigger
    EXPECT_EQ(states[9], "L10");
    EXPECT_TRUE(n.bus.addSugar.empty());  // the cheat does not broadcast
}

// Scene for the player's nest, a MyNest with its texts and particles. It takes the plain nest's
// place in the team, while scene.nest is left alone, so tests must go through the nest field here.
struct PlayerNest {
    AntScene scene;
    MyNest* nest = nullptr;
    TextMesh3D* need = nullptr;
    TextMesh3D* levelText = nullptr;
    ParticleSystem* ps = nullptr;

    PlayerNest() {
        scene.catalogue->nestLevelDatas = {{0, 0}, {5, 0}, {5, 0}, {30, 0}};
        scene.MakeTeam({0, 0, 0}, {0, 0, 6});
        GameObject& go = Engine::Get().CreateObject("MyNest");
        // The object stays inactive while its children are made and its references set. It is
        // switched on further down, so MyNest does not start with empty fields.
        go.SetActive(false);
        go.transform().SetPosition({0, 0, -6});
        GameObject& needGo = Engine::Get().CreateObject("Need", &go.transform());
        need = &needGo.AddComponent<TextMesh3D>();
        GameObject& lvGo = Engine::Get().CreateObject("Level", &go.transform());
        levelText = &lvGo.AddComponent<TextMesh3D>();
        levelText->text = "LV.1";
        GameObject& psGo = Engine::Get().CreateObject("WinPS", &go.transform());
        ps = &psGo.AddComponent<ParticleSystem>();
        // Starts hidden, so a test that finds it active knows the level-up switched it on.
        psGo.SetActive(false);
        nest = &go.AddComponent<MyNest>();
        nest->sugarNeed.Reset(need);
        nest->levelText.Reset(levelText);
        nest->sugarRequireUI.Reset(&needGo);
        nest->winPS.Reset(ps);
        Engine::Get().FlushAwake();
        go.SetActive(true);
        scene.team->nest.Reset(nest);
        nest->SetTeam(*scene.team);
        scene.Step();
    }
};

TEST(MyNest, ShowsTheNeedFromTheStartAndTheLevelAfterEachLevelUp) {
    PlayerNest p;
    EXPECT_EQ(p.need->text, "5");
    EXPECT_EQ(p.levelText->text, "LV.1");
    // Seven cubes pay the 5 for level 2 and leave 2, so the next need shown is 5 - 2 = 3.
    p.scene.Load(*p.scene.leader, 7);
    p.nest->OnTriggerEnter(*p.scene.leader->GetComponent<Collider>());
    EXPECT_EQ(p.levelText->text, "LV.2");
    EXPECT_EQ(p.need->text, "3");
    EXPECT_TRUE(p.ps->gameObject().activeSelf());
    EXPECT_TRUE(p.ps->isPlaying());
}

// One level-up sets the resting scale to 1.1. The bounce is near its peak of 1.5 after 0.25 s and
// is over by 0.55 s; the wide tolerance at the peak allows for the frame on which it is sampled.
TEST(MyNest, BouncesUpThenBackToItsGrownScale) {
    PlayerNest p;
    p.nest->AddSugarCheat(5);
    p.scene.Advance(0.25);
    EXPECT_NEAR(p.nest->transform().localScale().x, 1.5f, 0.03f);
    p.scene.Advance(0.3);
    EXPECT_NEAR(p.nest->transform().localScale().x, 1.1f, 1e-4f);
    // The three axes must match exactly, so the bounce does not distort the model.
    EXPECT_EQ(p.nest->transform().localScale(), glm::vec3(p.nest->transform().localScale().x));
}

TEST(MyNest, SoundAndVibrationAreRateLimitedToOnceInTwoSeconds) {
    PlayerNest p;
    // Moves the clock past 2 s first, so a recorded time above 2 shows that this level-up did play
    // the sound.
    p.scene.Advance(2.5);
    p.nest->AddSugarCheat(5);
    float firstSound = p.nest->lastPlaySound;
    EXPECT_GT(firstSound, 2.f);
    p.scene.Advance(1.0);
    p.nest->AddSugarCheat(5);  // a second level-up 1 s later: no sound, but the rest
    EXPECT_EQ(p.nest->lastPlaySound, firstSound);
    EXPECT_EQ(p.levelText->text, "LV.3");

    // Vibration keeps its own time. Had the level-up 1 s ago set it, this delivery would fall
    // inside the two seconds and leave it unchanged; the check below shows that it moves.
    float firstVibrate = p.nest->lastVibrate;
    p.scene.Load(*p.scene.leader, 1);
    p.nest->OnTriggerEnter(*p.scene.leader->GetComponent<Collider>());
    float second = p.nest->lastVibrate;
    EXPECT_GT(second, firstVibrate);
    p.scene.Advance(1.0);
    p.scene.Load(*p.scene.leader, 1);
    p.nest->OnTriggerEnter(*p.scene.leader->GetComponent<Collider>());
    EXPECT_EQ(p.nest->lastVibrate, second);
}

TEST(MyNest, HideTextHidesTheNeedGroup) {
    PlayerNest p;
    p.nest->HideText();
    EXPECT_FALSE(p.nest->sugarRequireUI->activeSelf());
}

}  // namespace
