// Whole matches played by the autopilot, with the carrying invariants checked after every frame,
// and the same seed playing the same match event for event.
#include <map>
#include <set>

#include "support/match_world.h"
#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "platform/physics/collider.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"

namespace {
// Every cube is on the map, carried, flying or hidden; every load adds up; no cube has two carriers.
std::string CheckInvariants(MatchWorld& w) {
    GameController& gc = w.gc();
    // Maps each carried cube to the ant that lists it. The first loop uses it to find a cube with
    // two carriers, the last one to tell carried cubes from the rest.
    std::map<const Sugar*, const Ant*> carrier;
    for (Ant* ant : Engine::Get().FindObjectsOfType<Ant>(true)) {
        int sum = 0;
        for (const auto& ref : ant->GetListSugars()) {
            const Sugar* s = ref.get();
            if (!s) return "an ant lists a destroyed cube";
            sum += s->score;
            // emplace leaves an existing entry alone, so on a duplicate the iterator still gives
            // the first carrier for the message.
            auto [it, fresh] = carrier.emplace(s, ant);
            if (!fresh) return fmt::format("cube listed by {} and {}", it->second->name(), ant->name());
        }
        if (sum != ant->totalSugar) return fmt::format("{} carries {} but counts {}", ant->name(), sum, ant->totalSugar);
    }
    for (const auto& t : gc.teams) {
        MainAnt* leader = t->mainAnt.get();
        // Bots that complete are switched off, so a team without an active leader is not compared.
        if (!leader || !leader->gameObject().activeInHierarchy()) continue;
        // Each ant's own total was matched with its cubes above, so summing the totals is enough:
        // a leader with 3 and ants with 2 and 4 must show 9.
        int total = leader->totalSugar;
        for (const auto& a : leader->GetListAnts()) total += a->totalSugar;
        if (total != leader->totalTeamSugar)
            return fmt::format("{}: team total {} but its ants carry {}", FactionName(t->faction), leader->totalTeamSugar, total);
    }
    Bounds map = gc.mapCollider->bounds();
    for (Sugar* s : Engine::Get().FindObjectsOfType<Sugar>(true)) {
        // The order of these tests matters: carried, hidden and flying cubes are sorted out first,
        // so whatever is left must be collectable and on the map.
        if (carrier.count(s)) {
            if (s->canCollect) return "a carried cube is collectable";
            continue;
        }
        if (!s->gameObject().activeInHierarchy()) continue;  // hidden, waiting for the field
        if (s->triggerSpawn) continue;                        // thrown, flying to its nest
        if (!s->canCollect) return fmt::format("cube at ({:.1f}, {:.1f}) is neither collectable nor carried nor flying",
                                               s->transform().position().x, s->transform().position().z);
        glm::vec3 p = s->transform().position();
        // Extents are half sizes and height is ignored. With centre 0 and extent 20, x = 20 passes
        // and x = 20.1 is reported.
        if (std::abs(p.x - map.center.x) > map.extents.x || std::abs(p.z - map.center.z) > map.extents.z)
            return fmt::format("collectable cube off the map at ({:.1f}, {:.1f})", p.x, p.z);
    }
    // An empty string means that no rule was broken.
    return {};
}

// What is left of a match after its world is gone. The fault holds the first broken rule, and the
// two hashes let runs be compared.
struct Played {
    bool ended = false;
    std::string fault;
    uint64_t eventHash = 0;
    uint64_t stateHash = 0;
    size_t events = 0;
    MatchResult result;
};

// Works on the exact bits of the float, so even a difference in the last one counts. Multiplying
// after each XOR makes the order of the values matter, and the unsigned product simply wraps.
uint64_t Mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

Played Play(int level, uint64_t seed, double seconds, bool check) {
    MatchWorld w;
    Played p;
    if (!w.Load(level, seed)) {
        p.fault = "the match did not load";
        return p;
    }
    p.stateHash = 1469598103934665603ull;
    // The predicate both checks and records. It ends the run at the match result or the first
    // fault, and the time limit covers a match that reaches neither.
    p.ended = w.runner.RunUntil([&] {
        if (check && GameController::Instance() && !w.gc().teams.empty()) {
            std::string f = CheckInvariants(w);
            if (!f.empty() && p.fault.empty())
                p.fault = fmt::format("{:.2f}s: {}", w.runner.gameSeconds(), f);
        }
        for (const auto& t : w.gc().teams)
            if (MainAnt* m = t->mainAnt.get()) {
                // Mixed in on each call, so the hash reflects the leaders' whole paths and loads,
                // not just where they finished.
                glm::vec3 pos = m->transform().position();
                p.stateHash = Mix(Mix(Mix(p.stateHash, pos.x), pos.z), static_cast<float>(m->totalTeamSugar));
            }
        return w.gc().result().ended || !p.fault.empty();
    }, seconds);
    // MatchWorld's constructor resets this hash, so it covers this match alone. It is copied out
    // before the world is torn down.
    p.eventHash = MatchEvents::Hash();
    p.events = w.events.size();
    p.result = w.gc().result();
    return p;
}
}  // namespace

TEST(Scenario, CarryingInvariantsHoldThroughWholeMatches) {
    const std::pair<int, uint64_t> cases[] = {{1, 11}, {5, 12}, {12, 13}};
    for (auto [level, seed] : cases) {
        // 240 is the limit in seconds; the test looks at faults and does not require an ending.
        Played p = Play(level, seed, 240, true);
        EXPECT_EQ(p.fault, "") << "level " << level << " seed " << seed;
    }
}

TEST(Scenario, TheSameSeedPlaysTheSameMatch) {
    Played a = Play(5, 21, 120, false);
    Played b = Play(5, 21, 120, false);
    // Two runs in which nothing happened would also compare equal, so some events are required
    // first.
    EXPECT_GT(a.events, 1u);
    EXPECT_EQ(a.events, b.events);
    EXPECT_EQ(a.eventHash, b.eventHash);
    EXPECT_EQ(a.stateHash, b.stateHash);
    EXPECT_EQ(a.result.podium, b.result.podium);
    Played c = Play(5, 22, 120, false);
    // Another seed has to change the state hash, which shows that the equality above is not
    // trivial.
    EXPECT_NE(a.stateHash, c.stateHash);
}
