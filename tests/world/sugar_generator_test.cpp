// The sugar field: 15 cubes per team, regeneration passes, one replacement per taken field cube.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"

namespace {

// A generated field ready for use, with the first team complete and the others present just as
// entries in the match. The teams must be in place before GenSugar, since the number of cubes
// follows from the number of teams.
struct Field {
    AntScene scene;
    explicit Field(int teams = 1) {
        scene.MakeTeam({0, 0, 0}, {-6, 0, -6});
        // Faction values start at 1 and the first team has that one, so i = 1 adds the faction
        // with value 2.
        for (int i = 1; i < teams; ++i) scene.match->teams.push_back(std::make_unique<Team>(FactionFromValue(i + 1)));
        scene.Step();
        scene.generator->GenSugar();
    }
    SugarGenerator& gen() { return *scene.generator; }
    Sugar& Field0() { return *gen().sugars[0].get(); }
    // Delivers a field cube through the leader, thrown from wherever it lies.
    void Deliver(Sugar& s) {
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(scene.leader->AddSugar(s, false));
        s.SetCanCollect(false);
        scene.leader->ReleaseToNest(*scene.nest);
    }
};

// 15 cubes for each of 4 teams make 60.
TEST(SugarGenerator, FourTeamsGetSixtyCollectableCubesOnTheMap) {
    Field f(4);
    ASSERT_EQ(f.gen().sugars.size(), 60u);
    // Cubes keep at least one unit away from the map's edge.
    float limit = AntScene::kMapHalf - 1.f;
    for (auto& ref : f.gen().sugars) {
        Sugar& s = *ref.get();
        glm::vec3 p = s.transform().position();
        EXPECT_TRUE(s.canCollect);
        EXPECT_EQ(s.score, 1);
        EXPECT_TRUE(s.gameObject().activeInHierarchy());
        EXPECT_EQ(p.y, 0.f);
        EXPECT_LE(std::abs(p.x), limit);
        EXPECT_LE(std::abs(p.z), limit);
        EXPECT_EQ(s.transform().parent(), &f.gen().transform());
        // The recorded home is the exact spot where the cube was placed; later passes bring it
        // back there.
        EXPECT_EQ(f.gen().dictPos.at(&s), p);
        // If the cube's up axis still points up after rotation, the cube was turned about the
        // vertical axis alone and lies flat.
        glm::vec3 up = s.transform().rotation() * glm::vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 1.f, 1e-5f);
    }
    EXPECT_TRUE(f.gen().dictBackUpSugar.empty());
}

TEST(SugarGenerator, ADeliveredFieldCubeComesBackHomeAtTheFirstPassAfterItsCountdown) {
    Field f;
    f.scene.Advance(1.1);  // cubes ready
    Sugar& s = f.Field0();
    glm::vec3 home = f.gen().dictPos.at(&s);
    // Starting the timer from zero puts the next pass just over 3 s away. The cube hides after 2
    // s, so at 2.1 s it is certain to be still waiting.
    f.gen().regenCounter = 0.f;
    f.Deliver(s);

    f.scene.Advance(2.1);
    EXPECT_FALSE(s.gameObject().activeSelf());
    EXPECT_EQ(f.gen()._hidingSugars.size(), 1u);
    // Passes come when more than 3 s have summed; the next one is within 3 s.
    double waited = 0;
    // The time limit ends the loop if the cube does not return, so a failure shows in the checks
    // below and not as a hang.
    while (!s.gameObject().activeSelf() && waited < 3.1) {
        f.scene.Step();
        waited += f.scene.frame;
    }
    EXPECT_TRUE(s.gameObject().activeSelf());
    EXPECT_LT(waited, 3.1);
    EXPECT_EQ(s.transform().position(), home);
    EXPECT_TRUE(s.canCollect);
    EXPECT_TRUE(s.isReady);  // readiness is kept: it can be taken at once
    EXPECT_TRUE(f.gen()._hidingSugars.empty());
}

TEST(SugarGenerator, ATakenFieldCubeGetsOneReplacementEver) {
    Field f;
    Sugar& s = f.Field0();
    s.SetCanCollect(false);  // carried
    // Passes are called directly in this test, so it does not depend on the timer.
    f.gen().Regen();
    ASSERT_EQ(f.gen().dictBackUpSugar.size(), 1u);
    Sugar* backup = f.gen().dictBackUpSugar.at(&s).get();
    ASSERT_NE(backup, nullptr);
    EXPECT_NE(backup, &s);
    EXPECT_TRUE(backup->canCollect);
    EXPECT_TRUE(backup->gameObject().activeInHierarchy());
    // The replacement is kept apart from the field: the list stays at 15 and the new cube gets no
    // recorded home. Its entry hangs on the cube it replaces.
    EXPECT_EQ(f.gen().sugars.size(), 15u);
    EXPECT_EQ(f.gen().dictPos.count(backup), 0u);

    // The original becomes collectable again and is then taken a second time. Its entry already
    // exists, so the later pass adds nothing.
    s.Reset();
    f.gen().Regen();
    s.SetCanCollect(false);  // taken again later
    f.gen().Regen();
    EXPECT_EQ(f.gen().dictBackUpSugar.size(), 1u);
    EXPECT_EQ(f.gen().dictBackUpSugar.at(&s).get(), backup);
}

// A pass first returns hidden cubes and then looks for taken ones. In the opposite order this cube
// would still count as taken and would get a replacement it does not need.
TEST(SugarGenerator, AHiddenCubeIsBroughtBackBeforeTheBackUpStepSoItIsNeverBackedUp) {
    Field f;
    Sugar& s = f.Field0();
    s.SetCanCollect(false);
    f.gen().Despawn(&s);
    f.gen().Regen();
    EXPECT_TRUE(s.canCollect);
    EXPECT_TRUE(f.gen().dictBackUpSugar.empty());
}

// Without a recorded home there is no place to return to, so the pass picks a new point.
TEST(SugarGenerator, AReplacementComesBackAtANewRandomPoint) {
    Field f;
    Sugar& s = f.Field0();
    s.SetCanCollect(false);
    f.gen().Regen();
    Sugar& backup = *f.gen().dictBackUpSugar.at(&s).get();
    glm::vec3 first = backup.transform().position();
    backup.SetCanCollect(false);
    f.gen().Despawn(&backup);
    f.gen().Regen();
    EXPECT_TRUE(backup.gameObject().activeSelf());
    EXPECT_TRUE(backup.canCollect);
    EXPECT_NE(backup.transform().position(), first);
    EXPECT_EQ(f.gen().dictPos.count(&backup), 0u);
}

// The generator of random numbers is seeded before the pass and again after it. If the next number
// is the same both times, the pass drew none.
TEST(SugarGenerator, APassOverNothingChangesNothing) {
    Field f;
    std::vector<glm::vec3> before;
    for (auto& r : f.gen().sugars) before.push_back(r->transform().position());
    Random::InitState(99);
    f.gen().Regen();
    uint64_t next = Random::NextU64();
    Random::InitState(99);
    EXPECT_EQ(next, Random::NextU64());  // nothing drawn, nothing placed
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(f.gen().sugars[i]->transform().position(), before[i]);
    EXPECT_TRUE(f.gen().dictBackUpSugar.empty());
}

TEST(SugarGenerator, TheTimerFiresOnStrictlyMoreThanItsPeriodAndStandsStillWhilePaused) {
    Field f;
    Sugar& s = f.Field0();
    s.SetCanCollect(false);
    f.gen().regenCounter = 0.f;
    f.scene.SetTimeScale(0.f);
    // Ten seconds of frames pass, more than three periods, yet the counter must not move.
    f.scene.Advance(10.0);
    EXPECT_TRUE(f.gen().dictBackUpSugar.empty());
    EXPECT_FLOAT_EQ(f.gen().regenCounter, 0.f);
    f.scene.SetTimeScale(1.f);
    f.gen().regenCounter = 2.99f;
    f.scene.Step();  // 3.0067 > 3: a pass
    EXPECT_EQ(f.gen().dictBackUpSugar.size(), 1u);
    // The counter goes back to zero; the 0.0067 beyond the period is not carried over.
    EXPECT_FLOAT_EQ(f.gen().regenCounter, 0.f);
}

// The same cube may wait twice in the list. The pass then handles it twice, and since both times
// it goes to the same home, the result is as for one entry.
TEST(SugarGenerator, DespawnOfNothingIsIgnoredAndDuplicatesAreKept) {
    Field f;
    f.gen().Despawn(nullptr);
    EXPECT_TRUE(f.gen()._hidingSugars.empty());
    Sugar& s = f.Field0();
    f.gen().Despawn(&s);
    f.gen().Despawn(&s);
    EXPECT_EQ(f.gen()._hidingSugars.size(), 2u);
    f.gen().Regen();
    EXPECT_TRUE(s.gameObject().activeSelf());
    EXPECT_EQ(s.transform().position(), f.gen().dictPos.at(&s));
}

}  // namespace
