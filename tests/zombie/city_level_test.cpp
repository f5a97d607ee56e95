// Whole city levels played headless with fixed seeds, with the horde invariants checked every frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/nav/nav_system.h"
#include "platform/storage/settings_store.h"
#include "zombie/civil/create.h"
#include "zombie/civil/people.h"
#include "zombie/core/zombie_world.h"
#include "zombie/horde/zombie.h"
#include "zombie/leader/player.h"
#include "zombie/level/city_level.h"
#include "zombie/level/game_manage.h"
#include "zombie/rival/enemy.h"
#include "zombie_fixture.h"

namespace {

// Observer for one run. Play points the event capture at its list and calls Check after frames,
// which compares the world's state with the leaders' own counts and with the events so far. It
// must outlive the run, because the stream writes into it.
struct Watch {
    int frames = 0;
    int converts = 0;   // conversions seen in the event stream
    std::vector<std::string> events;
    std::string firstFault;
    // Number of event lines already examined. Check continues from here, so no conversion is
    // counted twice.
    size_t scanned = 0;

    void Fault(const std::string& what) {
        // Only the first fault is kept: one broken rule tends to cause others, and the earliest
        // frame is the useful one.
        if (firstFault.empty()) firstFault = "frame " + std::to_string(frames) + ": " + what;
    }

    void Check() {
        ++frames;
        // Counts followers from the zombies' side. The leaders keep their own count, and the two
        // must agree at the end of each frame.
        std::map<const Transform*, int> following;
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie")) {
            auto* z = go->GetComponent<zombie>();
            if (!z) continue;
            // Either flag means the zombie is out of the fight. Such a zombie must have no leader,
            // and one that is up must have one.
            const bool lying = z->dieDO || z->recoverDO;
            if (lying && z->target) Fault("a falling or capturable zombie still follows a leader");
            if (!lying && !z->target) Fault("a live zombie belongs to no horde");
            if (z->dieDO && z->recoverDO) Fault("a zombie both falling and capturable");
            if (!lying && z->target) {
                ++following[z->target.get()];
                const bool toPlayer = zombie::IsPlayerLeader(z->target.get());
                if (z->isPlayer != toPlayer) Fault("isPlayer disagrees with the zombie's leader");
            }
        }
        for (GameObject* lead : ZombieWorld::Get().Leaders()) {
            // A leader with neither component keeps -1, which no number of followers can equal, so
            // it is reported as a fault.
            int count = -1;
            if (auto* p = lead->GetComponent<player>()) count = p->zombieCountTemp;
            if (auto* e = lead->GetComponent<enemy>()) count = e->zombieCountTemp;
            // Looking up a leader that nobody follows creates an entry of 0, so an empty horde
            // matches a count of 0.
            if (count != following[&lead->transform()])
                Fault(lead->name + " counts " + std::to_string(count) + " but " +
                      std::to_string(following[&lead->transform()]) + " follow it");
        }
        // Leaders are steered without the navmesh; they must still keep out of the buildings (the baked edge
        // may lie a few centimetres inside a wall, so deeper than an agent radius is a fault).
        for (GameObject* lead : ZombieWorld::Get().Leaders()) {
            const glm::vec3 p = lead->transform().position();
            // A block 10 wide reaches 5 from its centre, and the leader is at fault when closer
            // than 4.7 on x and also within the matching limit on z. Touching or slightly entering
            // a wall is allowed.
            for (const CityBlock& b : ZombieContent::Default()->city.buildings)
                if (std::abs(p.x - b.center.x) < b.size.x * 0.5f - 0.3f && std::abs(p.z - b.center.z) < b.size.z * 0.5f - 0.3f)
                    Fault(lead->name + " walked into a building at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                          std::to_string(p.z));
        }
        // Civilians leave only by conversion, and each is converted once.
        int alive = 0;
        // Objects already destroyed may still be found by tag, so they are not counted as alive.
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("people")) alive += !go->destroyed();
        int spawned = 0;
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("Untagged"))
            if (auto* s = go->GetComponent<create>()) spawned += s->spawned;
        for (size_t i = scanned; i < events.size(); ++i) converts += EventOf(events[i]) == "convert";
        scanned = events.size();
        // With 40 civilians spawned and 37 alive, exactly 3 conversions must have been reported. A
        // civilian lost without an event, or one converted twice, breaks the balance.
        if (converts != spawned - alive)
            Fault("conversions " + std::to_string(converts) + " but civilians gone " + std::to_string(spawned - alive));
    }
};

// Plays one level from a seed and returns the result. The level is handed over through the stored
// settings, not the options. The watch may be null, in which case nothing is captured or checked.
// The time limit defaults to ten minutes of play.
CityRunResult Play(int level, uint64_t seed, Watch* watch, double seconds = 600) {
    Prefs::Close();
    Prefs::SetInt("level", level);
    CityRunOptions o;
    o.seed = seed;
    o.maxSeconds = seconds;
    if (watch) {
        EventStream::SetCapture(&watch->events);
        o.onFrame = [watch] { watch->Check(); };
    }
    CityRunResult r = RunCityHeadless(ZombieContent::Default(), o);
    // Ends the capture before returning, so the stream no longer holds a pointer to the caller's
    // list.
    EventStream::Close();
    return r;
}

// Compares the event's whole name, so a name that merely contains the wanted one is not counted.
int CountEvents(const std::vector<std::string>& lines, const std::string& event) {
    int n = 0;
    for (const auto& l : lines) n += EventOf(l) == event;
    return n;
}

// Five levels, from one rival up to the full seven, each with its own seed. The rules are checked
// inside the run by Watch; afterwards the events are compared with the outcome.
TEST(CityLevel, LongFightsKeepTheHordeInvariantsEveryFrame) {
    ASSERT_TRUE(ZombieContent::Default());
    struct Case {
        int level;
        uint64_t seed;
    };
    int ended = 0;
    for (const Case c : {Case{1, 7}, Case{3, 7}, Case{5, 2}, Case{7, 11}, Case{9, 4}}) {
        Watch w;
        CityRunResult r = Play(c.level, c.seed, &w);
        SCOPED_TRACE(testing::Message() << "level " << c.level << " seed " << c.seed);
        // Comparing with an empty string makes a failure print the fault itself with its frame.
        EXPECT_EQ(w.firstFault, "");
        EXPECT_GT(w.frames, 500);
        ASSERT_FALSE(w.events.empty());
        EXPECT_EQ(EventOf(w.events[0]), "scene");
        EXPECT_EQ(CountEvents(w.events, "level_start"), 1);
        EXPECT_GT(w.converts, 0) << "hordes grow by converting civilians";
        EXPECT_GT(CountEvents(w.events, "kill"), 0) << "hordes fight";
        // Rivals grow with the level up to seven, so level 9 also has 7.
        const int rivals = std::min(c.level, 7);
        // A run may also reach the time limit with no winner, so the checks on the outcome are
        // made only when there is one.
        if (r.won) {
            EXPECT_EQ(CountEvents(w.events, "rival_destroyed"), rivals);
            EXPECT_EQ(Prefs::GetInt("level"), c.level + 1) << "a win stores the next level";
        }
        if (r.lost) {
            EXPECT_GE(CountEvents(w.events, "player_horde_empty"), 1);
        }
        ended += r.won || r.lost;
    }
    EXPECT_GE(ended, 3) << "most of these levels end within ten minutes";
}

// Loads the city through the scene loader while frames go on, unlike the other tests, which run it
// headless. It then checks the navmesh, the objects of the scene and the first events.
TEST(CityLevel, TheSceneBakesTheCityOnTheLoadWorkerAndStartsTheLevel) {
    TestWorld world(3);
    Prefs::Close();
    Prefs::SetInt("level", 2);
    std::vector<std::string> events;
    EventStream::SetCapture(&events);
    RegisterCityScene(ZombieContent::Default());
    auto op = Engine::Get().LoadSceneAsync("game");
    bool sawPartway = false;
    // The limit keeps a stuck load from hanging the test. With the pause of 100 microseconds,
    // 50000 rounds give the worker at least 5 s of real time.
    for (int i = 0; i < 50000 && !op->isDone; ++i) {
        world.Step();
        // True once a frame has passed while the load was unfinished and below 0.9. A load that
        // blocked until it was done would leave it false.
        sawPartway |= !op->isDone && op->progress < 0.9f;
        if (!op->isDone) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_TRUE(sawPartway) << "the bake runs while frames go on";
    ASSERT_TRUE(NavSystem::Get().hasNavMesh());
    const CityLayout& city = ZombieContent::Default()->city;
    glm::vec3 hit;
    for (const glm::vec3& p : city.enemyWalkPoints) {
        // The search may look 0.5 around the point, but the spot found must lie within 0.3 of it
        // on the ground. Height is left out.
        ASSERT_TRUE(NavSystem::Get().SamplePosition(p, 0.5f, &hit));
        EXPECT_LT(glm::length(glm::vec2(hit.x - p.x, hit.z - p.z)), 0.3f) << "walk points lie on the streets";
    }
    for (const CityBlock& b : city.buildings) {
        const glm::vec3 c(b.center.x, 0.f, b.center.z);
        // The sample may find a street near a small building, so it is a fault only when the spot
        // found is less than 1 from the centre. The distance is read only after a successful
        // search, since hit is not set otherwise.
        EXPECT_FALSE(NavSystem::Get().SamplePosition(c, 1.0f, &hit) && glm::length(hit - c) < 1.0f)
            << "a building is no street";
    }
    world.Step(3);
    EXPECT_TRUE(Engine::Get().FindWithTag("gameManage"));
    EXPECT_TRUE(Engine::Get().FindWithTag("MainCamera"));
    GameObject* lead = Engine::Get().Find("playerTarget");
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->tag, "Player");
    EXPECT_EQ(Engine::Get().FindGameObjectsWithTag("enemyWalkPoint").size(), city.enemyWalkPoints.size());
    EXPECT_EQ(Engine::Get().FindGameObjectsWithTag("createPeoplePoint").size(), city.createPeoplePoints.size());
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(EventOf(events[0]), "scene");
    EXPECT_EQ(nlohmann::json::parse(events[0])["name"], "game");
    EXPECT_EQ(EventOf(events[1]), "level_start");
    world.Step(120);
    EXPECT_GT(ZombieWorld::Get().zombies.size(), 5u) << "the player's horde and two rivals' walk the streets";
    EventStream::Close();
}

// Runs a level with both outputs on: the console text goes to a temporary file and the raw events
// to a list. The text must be readable by a person, while the list must still hold the full data.
TEST(CityLevel, TheTerminalShowsReadableLinesAndHordeSizes) {
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    EventStream::SetConsole(true, out);
    EventStream::SetSummaryInterval(5);
    std::vector<std::string> captured;
    EventStream::SetCapture(&captured);
    Prefs::Close();
    Prefs::SetInt("level", 3);
    CityRunOptions o;
    o.seed = 9;
    o.maxSeconds = 60;
    RunCityHeadless(ZombieContent::Default(), o);
    EventStream::Close();
    // The interval is shared by the whole process, so it is put back to 0 for the tests that run
    // after this one.
    EventStream::SetSummaryInterval(0);
    // Going back to the start is needed to read what was written, and C also requires it between
    // writing and reading on one stream.
    std::rewind(out);
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
    std::fclose(out);
    EXPECT_NE(text.find("Level 3 in Nagasaki against "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("hordes: You "), std::string::npos);
    EXPECT_EQ(text.find("player"), std::string::npos) << "the player's horde reads as You";
    EXPECT_EQ(text.find("civilian at ("), std::string::npos) << "conversions show in the hordes' sizes";
    EXPECT_EQ(text.find('{'), std::string::npos) << "no raw JSON on the terminal";
    EXPECT_EQ(text.find('['), std::string::npos) << "rivals in plain words";
    size_t lineStart = 0;
    // Measures each line without its newline and allows at most 100 characters. Text after the
    // last newline is not measured.
    for (size_t nl; (nl = text.find('\n', lineStart)) != std::string::npos; lineStart = nl + 1)
        EXPECT_LE(nl - lineStart, 100u) << text.substr(lineStart, nl - lineStart);
    // The file and the capture still get every conversion with its place.
    int converts = 0;
    for (const std::string& line : captured)
        if (line.find("\"event\": \"convert\"") != std::string::npos && line.find("\"x\"") != std::string::npos) ++converts;
    EXPECT_GT(converts, 0);
}

// Two runs with the same seed must agree event by event, and so must their hashes. The third run
// uses another seed, which shows that the hash does depend on what happens.
TEST(CityLevel, TheSameSeedGivesTheSameEventStream) {
    Watch a, b, c;
    const CityRunResult ra = Play(4, 21, &a, 240);
    const CityRunResult rb = Play(4, 21, &b, 240);
    const CityRunResult rc = Play(4, 22, &c, 240);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(ra.eventHash, rb.eventHash);
    EXPECT_NE(ra.eventHash, rc.eventHash);
    // Makes sure that there was something to compare, as two empty streams would match too.
    EXPECT_GT(a.events.size(), 20u);
}

// The cases cover one rival, several, and levels past the seventh, where the number of rivals
// stays at 7.
TEST(CityLevel, LevelStartNamesCityAndRivalsFromDisjointNameSlices) {
    struct Case {
        int level;
        const char* city;
        int rivals;
    };
    for (const Case c : {Case{1, "Shanghai", 1}, Case{2, "bombay", 2}, Case{4, "Busan", 4}, Case{7, "London", 7},
                         Case{8, "Paris", 7}, Case{25, "Melbourne", 7}}) {
        Watch w;
        // Half a second is enough, because level_start is the second event of the run.
        Play(c.level, 5, &w, 0.5);
        ASSERT_GE(w.events.size(), 2u);
        const auto start = nlohmann::json::parse(w.events[1]);
        EXPECT_EQ(start["event"], "level_start");
        EXPECT_EQ(start["level"], c.level);
        EXPECT_EQ(start["city"], c.city);
        const auto names = start["rivals"].get<std::vector<std::string>>();
        EXPECT_EQ(static_cast<int>(names.size()), c.rivals) << c.level;
        // A set drops repeated names, so equal sizes mean that all of them differ.
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "names differ";
        for (const auto& n : names) EXPECT_EQ(n.find('<'), std::string::npos) << "plain names in events";
        // Rival i draws from its own slice of the name list, b = 25 / rivals names wide.
        static const std::vector<std::string> all = {
            "Malcolm", "Linda", "Lily", "Joan", "Betty", "Whitney", "Charles", "Vincent", "James",
            "Gary", "Mark", "William", "Henry", "Martin", "Bill", "Joseph", "Gigi", "Rachel",
            "Reese", "Jennie", "Michelle", "Carmen", "Jeff", "Eric", "Jackie"};
        // The division drops the remainder. With 4 rivals a slice is 6 names wide, so rival 1
        // draws from positions 6 to 11. With 7 it is 3 wide, and the last four names are not used.
        const int b = 25 / c.rivals;
        for (size_t i = 0; i < names.size(); ++i) {
            // A name that is not in the list gets position 25. No slice reaches beyond 25, so the
            // upper check fails for it.
            const int at = static_cast<int>(std::find(all.begin(), all.end(), names[i]) - all.begin());
            EXPECT_GE(at, b * static_cast<int>(i)) << names[i];
            EXPECT_LT(at, b * static_cast<int>(i) + b) << names[i];
        }
    }
}

}  // namespace
