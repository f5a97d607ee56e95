// The level rules of the match: the bot line-up and its drawn alternative, the winning total, the map band.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "content/catalogue.h"
#include "content/content_fixture.h"
#include "match/game_controller.h"
#include "platform/core/random.h"

namespace {
// Checks the match's rules as static functions of GameController, with no scene loaded. Most tests
// build a small LevelData by hand, seed Random and compare the picked bots with what the draw
// calls for. Shipped loads the real catalogue once and shares it; if loading fails, it records a
// failure and hands out an empty catalogue. Since the picks use the global generator, a test that
// predicts a draw has to seed again before the pick.
const Catalogue& Shipped() {
    static const Catalogue c = [] {
        CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
        if (!load.catalogue) ADD_FAILURE() << load.result.Summary();
        return load.catalogue ? *load.catalogue : Catalogue{};
    }();
    return c;
}

// The second alternative has 0 percent, yet it is what a pick falls back on when the first one
// misses, so either result can be told from the other by its bot type.
LevelData WithAlternatives(float percent) {
    LevelData l;
    l.bots = {{BotAntType::DUMB, 2}, {BotAntType::OPTIMIZER, 1}};
    l.randomBots = {{percent, {{BotAntType::HARRASER, 1}}}, {0.f, {{BotAntType::FULL_BUILDER, 2}}}};
    l.winNestLevelRequire = 3;
    return l;
}

// The draw of 0..99 the next pick will make under this seed.
int NextDraw(uint64_t seed) {
    // This uses up the draw it reports, so callers restore the same seed before the pick they want
    // to predict.
    Random::InitState(seed);
    return Random::Range(0, 100);
}
}  // namespace

TEST(LineUpPick, FirstAlternativeWhenItsPercentReachesTheDraw) {
    // Try seeds until draws on both sides of the boundary have been seen.
    int checked = 0;
    for (uint64_t seed = 1; seed < 400; ++seed) {
        const int r = NextDraw(seed);
        // For a draw of 40 these are 40, 39.5 and 40.5: equal and above take the first
        // alternative, below takes the second. Halves are exact in a float, so rounding cannot
        // blur the boundary.
        for (float percent : {static_cast<float>(r), r - 0.5f, r + 0.5f}) {
            const LevelData l = WithAlternatives(percent);
            Random::InitState(seed);
            const auto picked = GameController::PickRandomBots(l);
            const bool first = percent >= static_cast<float>(r);
            EXPECT_EQ(picked, first ? l.randomBots[0].bots : l.randomBots[1].bots)
                << "draw " << r << ", percent " << percent;
            ++checked;
        }
    }
    // The loops make 399 * 3 = 1197 checks; this guards against them being cut down to next to
    // nothing.
    EXPECT_GT(checked, 1000);
}

TEST(LineUpPick, Percent99AndAboveAlwaysTakesTheFirst) {
    // The highest draw is 99, so 99 percent already reaches each of them and 100 adds nothing.
    for (float percent : {99.f, 100.f}) {
        const LevelData l = WithAlternatives(percent);
        for (uint64_t seed = 1; seed < 300; ++seed) {
            Random::InitState(seed);
            EXPECT_EQ(GameController::PickRandomBots(l), l.randomBots[0].bots);
        }
    }
}

TEST(LineUpPick, ChancesFollowThePercentPlusOne) {
    const LevelData l = WithAlternatives(30.f);
    Random::InitState(99);
    int first = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) first += GameController::PickRandomBots(l) == l.randomBots[0].bots;
    // At 30 percent the draws 0 to 30 hit, which is 31 of 100. The tolerance is more than four
    // standard deviations for 20000 picks, and the fixed seed makes the result repeatable.
    EXPECT_NEAR(static_cast<double>(first) / n, 0.31, 0.015);
}

TEST(LineUpPick, FixedBotsComeFirstThenTheDrawnAlternative) {
    LevelData fixedOnly;
    fixedOnly.bots = {{BotAntType::DUMB, 2}, {BotAntType::OPTIMIZER, 1}};
    EXPECT_EQ(GameController::PickBotLineUp(fixedOnly),
              (std::vector<BotAntType>{BotAntType::DUMB, BotAntType::DUMB, BotAntType::OPTIMIZER}));
    // Without alternatives the result is an empty list, not an error.
    EXPECT_TRUE(GameController::PickRandomBots(fixedOnly).empty());

    Random::InitState(3);
    // Even the lowest draw, 0, is above -1, so the expected line-up does not depend on the seed.
    const auto lineUp = GameController::PickBotLineUp(WithAlternatives(-1.f));  // never the first
    EXPECT_EQ(lineUp, (std::vector<BotAntType>{BotAntType::DUMB, BotAntType::DUMB, BotAntType::OPTIMIZER,
                                               BotAntType::FULL_BUILDER, BotAntType::FULL_BUILDER}));
}

TEST(LineUpPick, AllAuthoredLevelsFitNineBotTeams) {
    const Catalogue& c = Shipped();
    // Seeded once, so the draws differ from pick to pick and the twenty per level can reach its
    // different alternatives.
    Random::InitState(11);
    for (size_t i = 0; i < c.levelDatas.size(); ++i)
        for (int draw = 0; draw < 20; ++draw)
            EXPECT_LE(GameController::PickBotLineUp(c.levelDatas[i]).size(), static_cast<size_t>(kMaxAuthoredBotTeams))
                << "level " << i + 1;
}

TEST(WinScore, SumsTheFirstRequiredEntries) {
    const std::vector<NestLevelData> table{{10, 0}, {20, 1}, {40, 2}, {80, 3}};
    // The first three entries give 10 + 20 + 40 = 70. A count of zero or less gives 0, and one
    // beyond the table stops at its end with 150.
    EXPECT_EQ(GameController::GetWinScore(table, 3), 70);
    EXPECT_EQ(GameController::GetWinScore(table, 0), 0);
    EXPECT_EQ(GameController::GetWinScore(table, -2), 0);
    EXPECT_EQ(GameController::GetWinScore(table, 9), 150);  // never past the table
}

TEST(LevelRules, MapScaleByLevelBand) {
    const std::vector<glm::vec2> mapScale{{1, 1}, {2, 2}, {3, 3}};
    // Levels up to 3 use the first entry, 4 to 6 the second and 7 upwards the third; zero and
    // negative levels fall into the first band.
    const std::map<int, float> expected{{-2, 1}, {0, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {20, 3}};
    for (auto [level, scale] : expected) EXPECT_EQ(GameController::GetMapScale(mapScale, level), glm::vec2(scale)) << level;
    // A scene without the band's entry leaves the map as it is.
    EXPECT_FALSE(GameController::GetMapScale({{1, 1}}, 7).has_value());
}

TEST(LineUpPick, ALoneAlternativePlaysOnlyWhenDrawn) {
    LevelData l = WithAlternatives(0.f);
    // With no second alternative to fall back on, a miss yields no extra bots. At 0 percent the
    // remaining one is picked on a draw of 0 alone.
    l.randomBots.resize(1);
    int skipped = 0;
    for (uint64_t seed = 1; seed < 300; ++seed) {
        const int r = NextDraw(seed);
        Random::InitState(seed);
        const auto picked = GameController::PickRandomBots(l);
        if (r == 0) {
            EXPECT_EQ(picked, l.randomBots[0].bots);
        } else {
            EXPECT_TRUE(picked.empty()) << "draw " << r;
            ++skipped;
        }
    }
    // Makes sure the branch for a miss was really taken.
    EXPECT_GT(skipped, 0);
}
