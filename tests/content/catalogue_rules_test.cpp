// The catalogue's lookups, generated levels and skin draws.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/catalogue.h"
#include "match/game_controller.h"
#include "content_fixture.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
// Loads the shipped content on the first call and shares the result with every later one. If the
// load fails, the failure is recorded only in the test that called first, and the others get an
// empty catalogue, which is why they ASSERT before reading from a table. It is const because it is
// shared; a test that changes state takes its own copy.
const Catalogue& Shipped() {
    static const Catalogue c = [] {
        CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
        // ADD_FAILURE, because the ASSERT macros return without a value and cannot be used in a
        // lambda that returns a catalogue.
        if (!load.catalogue) ADD_FAILURE() << load.result.Summary();
        return load.catalogue ? *load.catalogue : Catalogue{};
    }();
    return c;
}

// Leaves the model at its defaults, as the draw tests tell skins apart by name alone.
SkinData Skin(const std::string& name) { return SkinData{name, SkinModel{}}; }
}  // namespace

TEST(LevelLookup, NumbersAtOrBelowOneReadTheFirstLevel) {
    const Catalogue& c = Shipped();
    ASSERT_FALSE(c.levelDatas.empty());
    for (int level : {1, 0, -7}) EXPECT_EQ(c.GetLevelData(level), c.levelDatas.front()) << level;
    // Level numbers start at one, so the size of the table is the number of its last level.
    const int n = static_cast<int>(c.levelDatas.size());
    EXPECT_EQ(c.GetLevelData(n), c.levelDatas.back());
}

TEST(LevelLookup, PastTheTableTenSingleBotsOfRandomTypesWonAtLevelTen) {
    const Catalogue& c = Shipped();
    // The first number without an entry, where levels start to be generated.
    const int past = static_cast<int>(c.levelDatas.size()) + 1;
    // A fixed seed makes the statistical checks below give the same answer on each run.
    Random::InitState(42);
    std::set<BotAntType> seen;
    std::set<std::vector<int>> lineUps;
    for (int call = 0; call < 50; ++call) {
        // Cycles through three numbers past the table, to show that the rules do not depend on how
        // far past it the level is.
        LevelData g = c.GetLevelData(past + call % 3);
        EXPECT_EQ(g.winNestLevelRequire, 10);
        EXPECT_TRUE(g.randomBots.empty());
        ASSERT_EQ(g.bots.size(), 10u);
        for (const auto& b : g.bots) {
            EXPECT_EQ(b.num, 1);
            EXPECT_GE(static_cast<int>(b.type), 1);
            EXPECT_LE(static_cast<int>(b.type), 6);
            seen.insert(b.type);
        }
        std::vector<int> key;
        for (const auto& b : g.bots) key.push_back(static_cast<int>(b.type));
        lineUps.insert(key);
    }
    // Fifty calls of ten bots make 500 draws over six types, so a type that can be drawn is all
    // but certain to appear.
    EXPECT_EQ(seen.size(), 6u) << "every strategy, DUMB to OPTIMIZER, can be drawn";
    // There are 6^10, about 60 million, ordered line-ups, so repeats among 50 calls would mean
    // that the draws are not independent.
    EXPECT_GT(lineUps.size(), 40u) << "each call draws a new line-up";
    EXPECT_EQ(GameController::PickBotLineUp(c.GetLevelData(past)).size(), static_cast<size_t>(kGeneratedBotTeams));
    EXPECT_GT(GameController::GetWinScore(c.nestLevelDatas, 10), 0);
}

TEST(LevelLookup, SeededRunsDrawTheSameGeneratedLevels) {
    const Catalogue& c = Shipped();
    const int past = static_cast<int>(c.levelDatas.size()) + 5;
    Random::InitState(7);
    // Two draws in a row, a1 before a2. Replaying both after the reseed checks that one call
    // consumes the same amount of randomness each time, not just that the first result agrees.
    LevelData a1 = c.GetLevelData(past), a2 = c.GetLevelData(past);
    Random::InitState(7);
    EXPECT_EQ(c.GetLevelData(past), a1);
    EXPECT_EQ(c.GetLevelData(past), a2);
}

TEST(WinScore, IncreaseWinLevelRaisesEveryLevelUpToTheNestTable) {
    Catalogue c;
    // Five rows make 5 the highest level that can be required: 3 rises to 4, while 5 is already at
    // the end and stays.
    c.nestLevelDatas.resize(5);
    c.levelDatas = {LevelData{{}, {}, 3}, LevelData{{}, {}, 5}};
    c.IncreaseWinLevel();
    EXPECT_EQ(c.levelDatas[0].winNestLevelRequire, 4);
    EXPECT_EQ(c.levelDatas[1].winNestLevelRequire, 5);
    EXPECT_EQ(c.GetLevelData(1).winNestLevelRequire, 4);
}

TEST(BotSkins, NeverThePlayersAndNoRepeatsUntilThePoolRunsDry) {
    Catalogue c;
    c.antSkins = {Skin("A"), Skin("B"), Skin("C")};
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        Random::InitState(seed);
        // Drawing uses up a pool kept inside the catalogue. Copying c, which never draws, starts
        // each seed with an unused one.
        Catalogue fresh = c;
        auto first = fresh.GetRandomSkinForBot(std::string("A"));
        auto second = fresh.GetRandomSkinForBot(std::string("A"));
        auto third = fresh.GetRandomSkinForBot(std::string("A"));
        ASSERT_TRUE(first && second && third);
        std::set<std::string> firstTwo{first->skinName, second->skinName};
        // With A excluded the pool holds B and C, so two draws must give both, in either order.
        // The third draw needs a refill, which has to leave A out again.
        EXPECT_EQ(firstTwo, (std::set<std::string>{"B", "C"}));
        EXPECT_NE(third->skinName, "A");
    }
}

TEST(BotSkins, ThePoolLastsAcrossMatchesAndRefillsWithoutTheCurrentSkin) {
    Catalogue c;
    c.antSkins = {Skin("A"), Skin("B"), Skin("C"), Skin("D")};
    Random::InitState(5);
    std::set<std::string> drawn;
    // Three draws use up exactly the pool of B, C and D, so the next call has to refill.
    for (int i = 0; i < 3; ++i) drawn.insert(c.GetRandomSkinForBot(std::string("A"))->skinName);
    EXPECT_EQ(drawn, (std::set<std::string>{"B", "C", "D"}));
    // The player has changed skin; only the next refill sees it.
    std::set<std::string> refill;
    // The refill leaves out C, the skin worn now, and brings A back.
    for (int i = 0; i < 3; ++i) refill.insert(c.GetRandomSkinForBot(std::string("C"))->skinName);
    EXPECT_EQ(refill, (std::set<std::string>{"A", "B", "D"}));
    // With no skin worn, the whole list.
    std::set<std::string> all;
    // The pool is empty once more, and with nothing to leave out it takes four draws to go through
    // it.
    for (int i = 0; i < 4; ++i) all.insert(c.GetRandomSkinForBot(std::nullopt)->skinName);
    EXPECT_EQ(all, (std::set<std::string>{"A", "B", "C", "D"}));
}

TEST(BotSkins, NothingToHandOutGivesNone) {
    Catalogue c;
    EXPECT_FALSE(c.GetRandomSkinForBot(std::nullopt));
    c.antSkins = {Skin("only")};
    // The list is not empty, but leaving out the player's skin empties the pool, so the result is
    // none and not a repeat of that skin.
    EXPECT_FALSE(c.GetRandomSkinForBot(std::string("only")));
}

TEST(BotSkins, TenBotsOfAGeneratedLevelGetDistinctSkins) {
    // A copy, because drawing changes the pool and the shared catalogue is const.
    Catalogue c = Shipped();
    Random::InitState(17);
    const std::string player = c.antSkins.front().skinName;
    std::set<std::string> names;
    for (int i = 0; i < kGeneratedBotTeams; ++i) names.insert(c.GetRandomSkinForBot(player)->skinName);
    // Ten distinct skins besides the player's need at least eleven in the shipped list.
    EXPECT_EQ(names.size(), static_cast<size_t>(kGeneratedBotTeams));
    EXPECT_EQ(names.count(player), 0u);
}

TEST(Lookups, SkinsAndHatsByExactName) {
    const Catalogue& c = Shipped();
    const std::string first = c.antSkins.front().skinName;
    ASSERT_TRUE(c.GetSkinData(first));
    EXPECT_EQ(c.GetSkinData(first)->skinName, first);
    std::string upper = first;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_FALSE(c.GetSkinData(upper)) << "names compare case-sensitively";
    EXPECT_FALSE(c.GetSkinData(std::string("no such skin")));
    EXPECT_FALSE(c.GetSkinData(std::nullopt));

    const std::string hat = c.hatSkins.back().hatName;
    ASSERT_TRUE(c.GetHat(hat));
    EXPECT_TRUE(c.GetHat(hat)->prefab);
    EXPECT_FALSE(c.GetHat(std::nullopt)) << "a player without a hat wears none";
    EXPECT_FALSE(c.GetHat(std::string("")));
}

TEST(Lookups, TemplatesBySizeAndType) {
    const Catalogue& c = Shipped();
    ASSERT_TRUE(c.GetSugarPrefab(1));
    EXPECT_EQ(c.GetSugarPrefab(1)->score, 1);
    // The size must match exactly; there is no fallback to the nearest template.
    EXPECT_FALSE(c.GetSugarPrefab(2));
    for (int t = 1; t <= kBotAntTypeCount; ++t) EXPECT_TRUE(c.GetBotAntPrefab(static_cast<BotAntType>(t))) << t;
    EXPECT_FALSE(c.GetBotAntPrefab(BotAntType::NONE));
    // Both shares, 0.5 and 1, are exact in binary floating point, so comparing for equality is
    // sound.
    EXPECT_EQ(c.GetBotAntPrefab(BotAntType::HALF_BUILDER)->percentToBack, 0.5f);
    EXPECT_EQ(c.GetBotAntPrefab(BotAntType::FULL_BUILDER)->percentToBack, 1.0f);
}

TEST(Lookups, ColoursCoverElevenTeamsAndAnUnknownFactionIsLogged) {
    const Catalogue& c = Shipped();
    // The faction number is the index into the table, so 11 reads the last of its 12 entries.
    EXPECT_EQ(c.GetAntColor(FactionFromValue(11)), c.antColors[11]);
    EXPECT_EQ(c.GetAntMaterial(Faction::TEAM_3).color, c.antColors[3]);
    // Must exist before the two bad lookups, whose messages it counts. Faction 40 lies past the
    // end and gets the colour of entry 0; -1 lies below the start and gets no marker. Each is
    // logged once.
    LogCapture log;
    EXPECT_EQ(c.GetAntColor(FactionFromValue(40)), c.antColors[0]);
    EXPECT_EQ(c.GetFactionMarker(FactionFromValue(-1)), MarkerShape::NONE);
    EXPECT_EQ(log.Count("no colour for faction 40"), 1);
    EXPECT_EQ(log.Count("no marker for faction -1"), 1);
}

TEST(Names, FactionsAndBotTypes) {
    EXPECT_EQ(FactionName(Faction::TEAM_1), "TEAM_1");
    EXPECT_EQ(FactionName(Faction::TEAM_10), "TEAM_10");
    // A faction can have a valid number and a colour without having a name, and is then shown as
    // its number.
    EXPECT_EQ(FactionName(FactionFromValue(11)), "11");
    EXPECT_EQ(BotAntTypeDisplayName(BotAntType::DUMB), "Fool");
    EXPECT_EQ(BotAntTypeDisplayName(BotAntType::HARRASER), "Harrasher");
    EXPECT_EQ(BotAntTypeDisplayName(BotAntType::NONE), "NONE");
    EXPECT_EQ(ParseBotAntType("RANDOM_BUILDER"), BotAntType::RANDOM_BUILDER);
    // Parsing is case-sensitive and takes the code name, not the display name. NONE is refused
    // although it can be displayed, so content cannot ask for a bot without a strategy.
    EXPECT_FALSE(ParseBotAntType("dumb"));
    EXPECT_FALSE(ParseBotAntType("NONE"));
}
