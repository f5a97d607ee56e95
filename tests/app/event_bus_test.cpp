/*
 * Checks the event bus, where a listener registers a member function under an event name and
 * DispatchAll calls what is registered there with the given arguments. Handlers write to a vector
 * owned by the test, so the order of calls across listeners can be compared. The bus is static and
 * outlives a single test, so the fixture clears it before and after each one. Further tests cover
 * the random picks and player check of FBUtils, and that a destroyed world leaves no listener or
 * singleton behind.
 */
#include <gtest/gtest.h>

#include "app/event_system_service_static.h"
#include "app/fb_utils.h"
#include "app/singleton.h"
#include "support/test_world.h"

namespace {
// Writes its id to a shared list on each call. calls must be set before a dispatch, since the
// handlers use it without a null check; Make does this.
struct Listener : Behaviour {
    std::vector<std::string>* calls = nullptr;
    std::string id;
    int lastTotal = -1;
    // Takes the string by non-const reference, so a dispatch has to pass a std::string variable
    // and an int to match.
    void OnAdd(std::string& team, int total) {
        calls->push_back(id);
        lastTotal = total;
        (void)team;
    }
    void OnPing() { calls->push_back(id + ":ping"); }
    void RemoveSelf() {
        calls->push_back(id + ":remove");
        // Removal names the same receiver, event and function as the registration did.
        EventSystemServiceStatic::RemoveListener(this, "self", &Listener::RemoveSelf);
    }
};

struct BusTest : ::testing::Test {
    TestWorld world;
    std::vector<std::string> calls;
    BusTest() { EventSystemServiceStatic::Clear(); }
    // This body runs before the members are destroyed, so the bus drops its listeners while world
    // and calls still exist.
    ~BusTest() override { EventSystemServiceStatic::Clear(); }
    Listener& Make(const std::string& id) {
        auto& l = world.Spawn<Listener>(id);
        l.calls = &calls;
        l.id = id;
        return l;
    }
};

TEST_F(BusTest, NewestRegistrationIsCalledFirstAndDuplicatesAreRefused) {
    auto& a = Make("A");
    auto& b = Make("B");
    auto& c = Make("C");
    for (auto* l : {&a, &b, &c}) EventSystemServiceStatic::AddListener(l, "OnAddSugar", &Listener::OnAdd);
    // The repeated registration is logged and dropped, and B keeps its place: the calls are C, B,
    // A, with no second B.
    EventSystemServiceStatic::AddListener(&b, "OnAddSugar", &Listener::OnAdd);
    EXPECT_EQ(world.log.Count("Duplicate Add found event name OnAddSugar"), 1);
    std::string team = "TEAM_1";
    EXPECT_TRUE(EventSystemServiceStatic::DispatchAll("OnAddSugar", team, 12));
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(a.lastTotal, 12);
}

TEST_F(BusTest, SameHandlerForTwoTargetsIsTwoRegistrations) {
    auto& a = Make("A");
    auto& other = Make("other");
    EventSystemServiceStatic::AddListener(&a, "ping", &Listener::OnPing);
    // Same receiver and function, registered on behalf of another object.
    EventSystemServiceStatic::AddListener(&a, "ping", &Listener::OnPing);
    EventSystemServiceStatic::AddListener(&other, "ping", &Listener::OnPing);
    EventSystemServiceStatic::DispatchAll("ping");
    // Three registrations give two calls: the second one for a is a duplicate, while the one for
    // other counts separately.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(BusTest, RemovalLeavesAnEmptyListAndUnknownNamesAreQuiet) {
    auto& a = Make("A");
    EventSystemServiceStatic::AddListener(&a, "ping", &Listener::OnPing);
    EventSystemServiceStatic::RemoveListener(&a, "ping", &Listener::OnPing);
    EventSystemServiceStatic::RemoveListener(&a, "ping", &Listener::OnPing);   // not there: nothing
    EventSystemServiceStatic::RemoveListener(&a, "never", &Listener::OnPing);  // no list: nothing
    // An emptied list counts 0, unlike a name without a list, which counts -1.
    EXPECT_EQ(EventSystemServiceStatic::Count("ping"), 0);
    // Having nobody to call is still a success; false is the result for arguments that do not fit.
    EXPECT_TRUE(EventSystemServiceStatic::DispatchAll("ping"));
    EXPECT_TRUE(EventSystemServiceStatic::DispatchAll("nobody"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(BusTest, AHandlerMayRemoveItselfDuringDispatch) {
    auto& a = Make("A");
    auto& b = Make("B");
    EventSystemServiceStatic::AddListener(&a, "self", &Listener::RemoveSelf);
    EventSystemServiceStatic::AddListener(&b, "self", &Listener::RemoveSelf);
    // B is newest and runs first, taking itself off the list during the walk; A must still get its
    // turn.
    EventSystemServiceStatic::DispatchAll("self");
    EXPECT_EQ(calls, (std::vector<std::string>{"B:remove", "A:remove"}));
    EXPECT_EQ(EventSystemServiceStatic::Count("self"), 0);
}

TEST_F(BusTest, MismatchedArgumentsEndTheDispatchWithAnError) {
    auto& a = Make("A");
    auto& b = Make("B");
    EventSystemServiceStatic::AddListener(&a, "OnAddSugar", &Listener::OnAdd);
    EventSystemServiceStatic::AddListener(&b, "OnAddSugar", &Listener::OnAdd);
    EXPECT_FALSE(EventSystemServiceStatic::DispatchAll("OnAddSugar", 3, 4));        // wrong first type
    EXPECT_FALSE(EventSystemServiceStatic::DispatchAll("OnAddSugar", std::string("t")));  // too few
    // Neither of the two listeners ran, so the arguments are checked before a handler is entered.
    EXPECT_TRUE(calls.empty());
    EXPECT_GE(world.log.Count("[EventSystemService] OnAddSugar"), 2);
}

TEST(FBUtils, PicksAreDistinctAndIsMeIsThePlayerOnly) {
    Random::InitState(5);
    std::vector<int> src{1, 2, 3, 4, 5};
    // Asking for 10 of 5 gives all five once, in random order, hence the sort before comparing.
    auto all = FBUtils::PickRandom(src, 10);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, src);
    auto two = FBUtils::PickRandom(src, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(FBUtils::PickRandom(std::vector<int>{9}), 9);
    EXPECT_THROW(FBUtils::PickRandom(std::vector<int>{}), std::out_of_range);
    // TEAM_10 begins with the same text as TEAM_1 but must not count as the player.
    enum class F { NONE, TEAM_1, TEAM_2, TEAM_10 = 10 };
    EXPECT_TRUE(FBUtils::IsMe(F::TEAM_1));
    for (F f : {F::NONE, F::TEAM_2, F::TEAM_10}) EXPECT_FALSE(FBUtils::IsMe(f));
}
}  // namespace

namespace {
struct Keeper : Singleton<Keeper> {};
}  // namespace

// What a test fixture or the balance lab relies on: one call leaves no listener and no singleton of the
// last world behind.
TEST(CleanWorld, ResetAllForgetsTheBusListenersAndTheSingletons) {
    // Declared outside the block so that it outlives the listener pointing to it.
    std::vector<std::string> calls;
    {
        TestWorld world;
        auto& l = world.Spawn<Listener>("old");
        l.calls = &calls;
        l.id = "old";
        EventSystemServiceStatic::AddListener(&l, "ping", &Listener::OnPing);
        auto& keeper = world.Spawn<Keeper>("keeper");
        ASSERT_EQ(Keeper::Instance(), &keeper);
        // Both checks prove there is something to forget before the world is destroyed at the end
        // of the block.
        ASSERT_EQ(EventSystemServiceStatic::Count("ping"), 1);
    }
    EXPECT_EQ(EventSystemServiceStatic::Count("ping"), -1);  // no list at all
    // A registration left behind would call into a destroyed listener here.
    EventSystemServiceStatic::DispatchAll("ping");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Keeper::Instance(), nullptr);
}
