// What every ant carries: refusals, capacity, stacking, losing a cube, releasing at the nest.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"

namespace {

// Keeps the totals passed to onSugarChange in call order, so a test can check both how often it
// fired and with what value. The callback holds a pointer to this object, which must stay in place
// while the ant can still call it.
struct Counted {
    std::vector<int> calls;
    void Attach(Ant& a) {
        a.onSugarChange = [this](int t) { calls.push_back(t); };
    }
};

// Each case breaks one condition for taking a cube. A refusal must leave the total, the stack
// offset, the list and the cube's position as they were, and must not fire the callback.
TEST(AntCarrying, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        bool running;
        bool withTeam;
        int preload;  // cubes already carried
        bool offerCarried;
    };
    const Case cases[] = {
        {"match not running", false, true, 0, false},
        {"stray ant without a team", true, false, 0, false},
        {"at capacity", true, true, 10, false},
        {"cube already carried", true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AntScene scene;
        scene.MakeTeam();
        scene.Step();
        AntChild& ant = *scene.match->CreateNewAnt();
        if (c.withTeam) scene.team->AddAnt(ant);
        scene.Step();
        if (c.preload) scene.Load(ant, c.preload);
        // Set after the preload because AddSugar refuses cubes while the match is not running.
        scene.match->running = c.running;
        // The last case offers the ant the top cube of its own stack; the others offer a new cube
        // on the ground.
        Sugar& offered = c.offerCarried ? *ant.GetListSugars().back().get() : scene.MakeCube({2, 0, 2});
        glm::vec3 before = offered.transform().position();
        int total = ant.totalSugar;
        float offset = ant.currentOffSet;
        size_t count = ant.GetListSugars().size();
        // Attached after the preload, so a recorded call could only come from the refused offer.
        Counted counted;
        counted.Attach(ant);

        EXPECT_FALSE(ant.AddSugar(offered, false));
        EXPECT_EQ(ant.totalSugar, total);
        EXPECT_FLOAT_EQ(ant.currentOffSet, offset);
        EXPECT_EQ(ant.GetListSugars().size(), count);
        EXPECT_TRUE(counted.calls.empty());
        EXPECT_EQ(offered.transform().position(), before);
    }
}

TEST(AntCarrying, ACubeWorthMoreThanTheRoomLeftIsStillTakenThenEveryOfferIsRefused) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& ant = scene.AddFollower({1, 0, 1});
    // A load of 9 leaves room for 1, yet a cube worth 3 is accepted and brings the total to 12.
    // Capacity decides whether an offer is taken; it does not cap the total.
    scene.Load(ant, 9);
    Sugar& big = scene.MakeCube({1, 0, 1}, 3);

    EXPECT_TRUE(ant.CanReceiveSugar(big));
    EXPECT_TRUE(ant.AddSugar(big, false));
    EXPECT_EQ(ant.totalSugar, 12);
    EXPECT_TRUE(ant.IsFull());
    EXPECT_FALSE(ant.AddSugar(scene.MakeCube({1, 0, 1}), false));
    EXPECT_EQ(ant.totalSugar, 12);
}

TEST(AntCarrying, CubesStackOnTheHolderByHeight) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    Sugar& a = scene.MakeCube({1, 0, 0}, 1, 0.1f);
    Sugar& b = scene.MakeCube({2, 0, 0}, 1, 0.25f);
    Sugar& c = scene.MakeCube({3, 0, 0}, 1, 0.1f);
    for (Sugar* s : {&a, &b, &c}) ASSERT_TRUE(scene.leader->AddSugar(*s, false));

    Transform* holder = scene.leader->sugarHolder.get();
    EXPECT_EQ(a.transform().parent(), holder);
    // Each cube sits at the sum of the heights below it: 0, then 0.1, then 0.1 + 0.25 = 0.35. The
    // offset ends at 0.45, where a fourth cube would go.
    EXPECT_NEAR(a.transform().localPosition().y, 0.f, 1e-6f);
    EXPECT_NEAR(b.transform().localPosition().y, 0.1f, 1e-6f);
    EXPECT_NEAR(c.transform().localPosition().y, 0.35f, 1e-6f);
    for (Sugar* s : {&a, &b, &c}) {
        EXPECT_LE(std::abs(s->transform().localPosition().x), 0.02f);
        EXPECT_LE(std::abs(s->transform().localPosition().z), 0.02f);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared: 1 means the cube is not rotated against the holder.
        EXPECT_FLOAT_EQ(glm::abs(glm::dot(s->transform().localRotation(), glm::quat(1, 0, 0, 0))), 1.f);
    }
    EXPECT_NEAR(scene.leader->currentOffSet, 0.45f, 1e-6f);
}

TEST(AntCarrying, AGlideTakesHalfASecondToReachTheSlot) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    Sugar& s = scene.MakeCube({3, 0, 0});
    ASSERT_TRUE(scene.leader->AddSugar(s, true));
    EXPECT_GT(glm::length(s.transform().localPosition()), 0.5f);  // still where it lay
    scene.Advance(0.55);
    // A slot may be up to 0.02 off centre on both x and z, which is a length of about 0.028, so
    // the limit is 0.03 rather than 0.
    EXPECT_LT(glm::length(s.transform().localPosition()), 0.03f);
}

TEST(AntCarrying, AfterATheftTheNextCubeSitsWhereTheStolenTopWas) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& victim = scene.AddFollower({1, 0, 1});
    AntChild& thief = scene.AddFollower({-1, 0, 1});
    scene.Load(victim, 3);
    Sugar* top = victim.GetListSugars().back().get();
    float topY = top->transform().localPosition().y;
    Counted counted;
    counted.Attach(victim);

    // The thief takes the cube while the victim still lists it, and only then does the victim let
    // go. LostSugar must therefore fix the victim's own totals without pulling the cube off its
    // new holder.
    ASSERT_TRUE(thief.AddSugar(*top, true));
    victim.LostSugar(*top);
    EXPECT_EQ(victim.totalSugar, 2);
    EXPECT_EQ(victim.GetListSugars().size(), 2u);
    EXPECT_EQ(counted.calls, std::vector<int>{2});
    EXPECT_EQ(top->transform().parent(), thief.sugarHolder.get());

    Sugar& next = scene.MakeCube({1, 0, 1});
    ASSERT_TRUE(victim.AddSugar(next, false));
    // Three cubes of height 0.1 sit at 0, 0.1 and 0.2. Losing the top one must bring the offset
    // back from 0.3 to 0.2, or the next cube would float above a gap.
    EXPECT_NEAR(next.transform().localPosition().y, topY, 1e-6f);
}

TEST(AntCarrying, LosingACubeItDoesNotCarryLeavesTheTotalsAlone) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    scene.Load(*scene.leader, 2);
    Sugar& stranger = scene.MakeCube({4, 0, 4});
    // This cube was never in the leader's list, so the total stays at 2 and the offset at two
    // heights of 0.1.
    scene.leader->LostSugar(stranger);
    EXPECT_EQ(scene.leader->totalSugar, 2);
    EXPECT_NEAR(scene.leader->currentOffSet, 0.2f, 1e-6f);
}

TEST(AntCarrying, ReleaseReturnsTheScoresAndFiresTheCallbackOnceWithZero) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& ant = scene.AddFollower({1, 0, 1});
    for (int score : {1, 1, 3}) ASSERT_TRUE(ant.AddSugar(scene.MakeCube({1, 0, 1}, score), false));
    // Copied out first because the release empties the ant's list.
    std::vector<Sugar*> carried;
    for (auto& r : ant.GetListSugars()) carried.push_back(r.get());
    Counted counted;
    counted.Attach(ant);

    // The scores 1 + 1 + 3 come back as one sum, and the callback fires once for the whole load
    // rather than once per cube.
    EXPECT_EQ(ant.ReleaseToNest(*scene.nest), 5);
    EXPECT_EQ(counted.calls, std::vector<int>{0});
    EXPECT_EQ(ant.totalSugar, 0);
    EXPECT_TRUE(ant.GetListSugars().empty());
    EXPECT_NEAR(ant.currentOffSet, 0.f, 1e-5f);
    for (Sugar* s : carried) {
        EXPECT_EQ(s->transform().parent(), nullptr);
        EXPECT_FALSE(s->GetRigidBody().isKinematic());
        EXPECT_TRUE(s->triggerSpawn);
    }
    // With nothing carried, a second release returns 0 and stays silent, so the call count is
    // still 1.
    EXPECT_EQ(ant.ReleaseToNest(*scene.nest), 0);
    EXPECT_EQ(counted.calls.size(), 1u);
}

TEST(AntCarrying, SkinAndHatReplaceTheStrayModel) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    AntChild& ant = *scene.match->CreateNewAnt();
    // Makes sure there is a stray model to replace; otherwise the checks below would prove nothing
    // about its removal.
    ASSERT_EQ(ant.modelHolder->childCount(), 1);
    int joined = 0;
    ant.onAddToTeam = [&](AntChild& a) {
        EXPECT_EQ(&a, &ant);
        ++joined;
    };
    scene.team->AddAnt(ant);
    scene.Step();  // the stray model goes at the end of the frame

    EXPECT_EQ(joined, 1);
    EXPECT_FALSE(ant.arrow->activeSelf());
    ASSERT_TRUE(ant.anim);
    std::vector<std::string> names;
    for (auto* child : ant.modelHolder->children())
        if (!child->gameObject().destroyed()) names.push_back(child->gameObject().name);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Skin/" + scene.team->skinData->skinName);
    // Searching backwards from position 0 is a prefix test: a result of 0 means the name starts
    // with "Hat/".
    EXPECT_EQ(names[1].rfind("Hat/", 0), 0u);
    for (auto* child : ant.modelHolder->children()) {
        EXPECT_EQ(child->localPosition(), glm::vec3(0.f));
        EXPECT_EQ(child->localScale(), glm::vec3(1.f));
    }
}

TEST(AntCarrying, NoHatWithoutAHatRecordOrWithAnEmptyOne) {
    for (bool emptyRecord : {false, true}) {
        SCOPED_TRACE(emptyRecord ? "hat record without a model" : "no hat record");
        AntScene scene;
        scene.MakeTeam();
        // Covers both ways to have no hat: a record whose model is empty, and no record at all. It
        // is set before the follower joins, since joining is what dresses an ant.
        if (emptyRecord)
            scene.team->hatData = HatData{"bare", std::nullopt};
        else
            scene.team->hatData.reset();
        scene.Step();
        AntChild& ant = scene.AddFollower({1, 0, 1});
        scene.Step();
        int models = 0;
        for (auto* child : ant.modelHolder->children())
            if (!child->gameObject().destroyed()) ++models;
        // Only the skin is left, with neither the stray model nor an empty hat object beside it.
        EXPECT_EQ(models, 1);
    }
}

TEST(AntCarrying, WinAnimationPlaysAtOnce) {
    AntScene scene;
    scene.MakeTeam();
    scene.Step();
    ASSERT_TRUE(scene.leader->anim);
    scene.leader->PlayWinAnim();
    // No step runs after the call, so the state must change inside PlayWinAnim itself.
    EXPECT_EQ(scene.leader->anim->currentStateName(), "Win");
}

}  // namespace
