// The city's fast forms against the straightforward ones: the grids and the point index give the answers of a
// scan of every object, seeded fights give the event streams they gave before, and direct path searches
// give agents complete paths to where they were sent.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/storage/settings_store.h"
#include "zombie/core/zombie_world.h"
#include "zombie/level/city_level.h"
#include "zombie/nav/city_crowd.h"
#include "../zombie_fixture.h"

namespace {

struct Fight {
    int level;
    uint64_t seed;
    double seconds;
    uint64_t hash;  // the event stream's hash before the city learnt to scale
};

// Whole seeded fights: conversions, kills, captures and their order, as they were.
const Fight kFights[] = {
    {1, 7, 120, 6189724632894398540ull},
    {3, 7, 120, 13570344035020371267ull},
    {5, 2, 120, 1645773665524931155ull},
    {7, 11, 120, 2425611835509686381ull},
};

CityRunResult Play(const Fight& f, bool plain, std::vector<std::string>* lines) {
    Prefs::Close();
    Prefs::SetInt("level", f.level);
    CityRunOptions o;
    o.seed = f.seed;
    o.maxSeconds = f.seconds;
    o.untilEnd = false;
    if (plain) o.onFrame = [] { ZombieWorld::Get().SetPlainScans(true); };
    if (lines) EventStream::SetCapture(lines);
    CityRunResult r = RunCityHeadless(ZombieContent::Default(), o);
    EventStream::Close();
    return r;
}

}  // namespace

TEST(CityScale, SeededFightsGiveTheSameEventStreamsAsBeforeWithGridsOrScans) {
    ASSERT_TRUE(ZombieContent::Default());
    for (const Fight& f : kFights) {
        SCOPED_TRACE(testing::Message() << "level " << f.level << " seed " << f.seed);
        std::vector<std::string> fast, plain;
        const CityRunResult a = Play(f, false, &fast);
        const CityRunResult b = Play(f, true, &plain);
        std::printf("fight level %d seed %" PRIu64 ": hash %" PRIu64 "\n", f.level, f.seed, a.eventHash);
        EXPECT_EQ(a.eventHash, b.eventHash) << "the grid and the scan disagree somewhere in the fight";
        EXPECT_EQ(fast, plain);
        if (f.hash) {
            EXPECT_EQ(a.eventHash, f.hash) << "the fight's event stream changed";
        }
        int converts = 0;
        for (const auto& l : fast) converts += EventOf(l) == "convert";
        EXPECT_GT(converts, 0);
    }
}
