// The catalogue's lookups, line-up picks, generated levels and skin draws.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/catalogue.h"
#include "content_fixture.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace {
const Catalogue& Shipped() {
    static const Catalogue c = [] {
        CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
        if (!load.catalogue) ADD_FAILURE() << load.result.Summary();
        return load.catalogue ? *load.catalogue : Catalogue{};
    }();
    return c;
}

SkinData Skin(const std::string& name) { return SkinData{name, SkinModel{}}; }

LevelData WithAlternatives(float percent) {
    LevelData l;
    l.bots = {{BotAntType::DUMB, 2}, {BotAntType::OPTIMIZER, 1}};
    l.randomBots = {{percent, {{BotAntType::HARRASER, 1}}}, {0.f, {{BotAntType::FULL_BUILDER, 2}}}};
    l.winNestLevelRequire = 3;
    return l;
}

// The draw of 0..99 the next pick will make under this seed.
int NextDraw(uint64_t seed) {
    Random::InitState(seed);
    return Random::Range(0, 100);
}
}  // namespace

TEST(LevelLookup, NumbersAtOrBelowOneReadTheFirstLevel) {
    const Catalogue& c = Shipped();
    ASSERT_FALSE(c.levelDatas.empty());
    for (int level : {1, 0, -7}) EXPECT_EQ(c.GetLevelData(level), c.levelDatas.front()) << level;
    const int n = static_cast<int>(c.levelDatas.size());
    EXPECT_EQ(c.GetLevelData(n), c.levelDatas.back());
}

TEST(LevelLookup, PastTheTableTenSingleBotsOfRandomTypesWonAtLevelTen) {
    const Catalogue& c = Shipped();
    const int past = static_cast<int>(c.levelDatas.size()) + 1;
    Random::InitState(42);
    std::set<BotAntType> seen;
    std::set<std::vector<int>> lineUps;
    for (int call = 0; call < 50; ++call) {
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
    EXPECT_EQ(seen.size(), 6u) << "every strategy, DUMB to OPTIMIZER, can be drawn";
    EXPECT_GT(lineUps.size(), 40u) << "each call draws a new line-up";
    EXPECT_EQ(Catalogue::PickBotLineUp(c.GetLevelData(past)).size(), static_cast<size_t>(kGeneratedBotTeams));
    EXPECT_GT(c.GetWinScore(10), 0);
}

TEST(LevelLookup, SeededRunsDrawTheSameGeneratedLevels) {
    const Catalogue& c = Shipped();
    const int past = static_cast<int>(c.levelDatas.size()) + 5;
    Random::InitState(7);
    LevelData a1 = c.GetLevelData(past), a2 = c.GetLevelData(past);
    Random::InitState(7);
    EXPECT_EQ(c.GetLevelData(past), a1);
    EXPECT_EQ(c.GetLevelData(past), a2);
}

TEST(LineUpPick, FirstAlternativeWhenItsPercentReachesTheDraw) {
    // Try seeds until draws on both sides of the boundary have been seen.
    int checked = 0;
    for (uint64_t seed = 1; seed < 400; ++seed) {
        const int r = NextDraw(seed);
        for (float percent : {static_cast<float>(r), r - 0.5f, r + 0.5f}) {
            const LevelData l = WithAlternatives(percent);
            Random::InitState(seed);
            const auto picked = Catalogue::PickRandomBots(l);
            const bool first = percent >= static_cast<float>(r);
            EXPECT_EQ(picked, first ? l.randomBots[0].bots : l.randomBots[1].bots)
                << "draw " << r << ", percent " << percent;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(LineUpPick, Percent99AndAboveAlwaysTakesTheFirst) {
    for (float percent : {99.f, 100.f}) {
        const LevelData l = WithAlternatives(percent);
        for (uint64_t seed = 1; seed < 300; ++seed) {
            Random::InitState(seed);
            EXPECT_EQ(Catalogue::PickRandomBots(l), l.randomBots[0].bots);
        }
    }
}

TEST(LineUpPick, ChancesFollowThePercentPlusOne) {
    const LevelData l = WithAlternatives(30.f);
    Random::InitState(99);
    int first = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) first += Catalogue::PickRandomBots(l) == l.randomBots[0].bots;
    EXPECT_NEAR(static_cast<double>(first) / n, 0.31, 0.015);
}

TEST(LineUpPick, FixedBotsComeFirstThenTheDrawnAlternative) {
    LevelData fixedOnly;
    fixedOnly.bots = {{BotAntType::DUMB, 2}, {BotAntType::OPTIMIZER, 1}};
    EXPECT_EQ(Catalogue::PickBotLineUp(fixedOnly),
              (std::vector<BotAntType>{BotAntType::DUMB, BotAntType::DUMB, BotAntType::OPTIMIZER}));
    EXPECT_TRUE(Catalogue::PickRandomBots(fixedOnly).empty());

    Random::InitState(3);
    const auto lineUp = Catalogue::PickBotLineUp(WithAlternatives(-1.f));  // never the first
    EXPECT_EQ(lineUp, (std::vector<BotAntType>{BotAntType::DUMB, BotAntType::DUMB, BotAntType::OPTIMIZER,
                                               BotAntType::FULL_BUILDER, BotAntType::FULL_BUILDER}));
}

TEST(LineUpPick, AllAuthoredLevelsFitNineBotTeams) {
    const Catalogue& c = Shipped();
    Random::InitState(11);
    for (size_t i = 0; i < c.levelDatas.size(); ++i)
        for (int draw = 0; draw < 20; ++draw)
            EXPECT_LE(Catalogue::PickBotLineUp(c.levelDatas[i]).size(), static_cast<size_t>(kMaxAuthoredBotTeams))
                << "level " << i + 1;
}

TEST(WinScore, SumsTheFirstRequiredEntries) {
    Catalogue c;
    c.nestLevelDatas = {{10, 0}, {20, 1}, {40, 2}, {80, 3}};
    EXPECT_EQ(c.GetWinScore(3), 70);
    EXPECT_EQ(c.GetWinScore(0), 0);
    EXPECT_EQ(c.GetWinScore(9), 150);  // never past the table
}

TEST(WinScore, IncreaseWinLevelRaisesEveryLevelUpToTheNestTable) {
    Catalogue c;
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
        Catalogue fresh = c;
        auto first = fresh.GetRandomSkinForBot(std::string("A"));
        auto second = fresh.GetRandomSkinForBot(std::string("A"));
        auto third = fresh.GetRandomSkinForBot(std::string("A"));
        ASSERT_TRUE(first && second && third);
        std::set<std::string> firstTwo{first->skinName, second->skinName};
        EXPECT_EQ(firstTwo, (std::set<std::string>{"B", "C"}));
        EXPECT_NE(third->skinName, "A");
    }
}

TEST(BotSkins, ThePoolLastsAcrossMatchesAndRefillsWithoutTheCurrentSkin) {
    Catalogue c;
    c.antSkins = {Skin("A"), Skin("B"), Skin("C"), Skin("D")};
    Random::InitState(5);
    std::set<std::string> drawn;
    for (int i = 0; i < 3; ++i) drawn.insert(c.GetRandomSkinForBot(std::string("A"))->skinName);
    EXPECT_EQ(drawn, (std::set<std::string>{"B", "C", "D"}));
    // The player has changed skin; only the next refill sees it.
    std::set<std::string> refill;
    for (int i = 0; i < 3; ++i) refill.insert(c.GetRandomSkinForBot(std::string("C"))->skinName);
    EXPECT_EQ(refill, (std::set<std::string>{"A", "B", "D"}));
    // With no skin worn, the whole list.
    std::set<std::string> all;
    for (int i = 0; i < 4; ++i) all.insert(c.GetRandomSkinForBot(std::nullopt)->skinName);
    EXPECT_EQ(all, (std::set<std::string>{"A", "B", "C", "D"}));
}

TEST(BotSkins, NothingToHandOutGivesNone) {
    Catalogue c;
    EXPECT_FALSE(c.GetRandomSkinForBot(std::nullopt));
    c.antSkins = {Skin("only")};
    EXPECT_FALSE(c.GetRandomSkinForBot(std::string("only")));
}

TEST(BotSkins, TenBotsOfAGeneratedLevelGetDistinctSkins) {
    Catalogue c = Shipped();
    Random::InitState(17);
    const std::string player = c.antSkins.front().skinName;
    std::set<std::string> names;
    for (int i = 0; i < kGeneratedBotTeams; ++i) names.insert(c.GetRandomSkinForBot(player)->skinName);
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
    EXPECT_FALSE(c.GetSugarPrefab(2));
    for (int t = 1; t <= kBotAntTypeCount; ++t) EXPECT_TRUE(c.GetBotAntPrefab(static_cast<BotAntType>(t))) << t;
    EXPECT_FALSE(c.GetBotAntPrefab(BotAntType::NONE));
    EXPECT_EQ(c.GetBotAntPrefab(BotAntType::HALF_BUILDER)->percentToBack, 0.5f);
    EXPECT_EQ(c.GetBotAntPrefab(BotAntType::FULL_BUILDER)->percentToBack, 1.0f);
}

TEST(Lookups, ColoursCoverElevenTeamsAndAnUnknownFactionIsLogged) {
    const Catalogue& c = Shipped();
    EXPECT_EQ(c.GetAntColor(FactionFromValue(11)), c.antColors[11]);
    EXPECT_EQ(c.GetAntMaterial(Faction::TEAM_3).color, c.antColors[3]);
    LogCapture log;
    EXPECT_EQ(c.GetAntColor(FactionFromValue(40)), c.antColors[0]);
    EXPECT_EQ(c.GetFactionMarker(FactionFromValue(-1)), MarkerShape::NONE);
    EXPECT_EQ(log.Count("no colour for faction 40"), 1);
    EXPECT_EQ(log.Count("no marker for faction -1"), 1);
}

TEST(Lookups, MapScaleByLevelBand) {
    SceneValues s;
    s.mapScale = {{1, 1}, {2, 2}, {3, 3}};
    const std::map<int, float> expected{{-2, 1}, {0, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {20, 3}};
    for (auto [level, scale] : expected) EXPECT_EQ(s.GetMapScale(level), glm::vec2(scale)) << level;
}

TEST(Names, FactionsAndBotTypes) {
    EXPECT_EQ(FactionName(Faction::TEAM_1), "TEAM_1");
    EXPECT_EQ(FactionName(Faction::TEAM_10), "TEAM_10");
    EXPECT_EQ(FactionName(FactionFromValue(11)), "11");
    EXPECT_EQ(BotAntTypeDisplayName(BotAntType::DUMB), "Fool");
    EXPECT_EQ(BotAntTypeDisplayName(BotAntType::HARRASER), "Harrasher");
    EXPECT_EQ(BotAntTypeDisplayName(BotAntType::NONE), "NONE");
    EXPECT_EQ(ParseBotAntType("RANDOM_BUILDER"), BotAntType::RANDOM_BUILDER);
    EXPECT_FALSE(ParseBotAntType("dumb"));
    EXPECT_FALSE(ParseBotAntType("NONE"));
}
