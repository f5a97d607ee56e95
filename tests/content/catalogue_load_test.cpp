// The shipped catalogue loads cleanly; every kind of broken file is refused, naming file and field.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/catalogue.h"
#include "content/content_files.h"
#include "platform/storage/json_reader.h"
#include "content_fixture.h"

using json = nlohmann::json;

namespace {
// A name list one byte over the content file limit, built in place (GCC 12 misreads the bounds of
// a long temporary concatenation).
std::string OversizedNameList() {
    // The filler alone is as long as the limit, and the wrapper adds 15 bytes before it and 3
    // after, which takes the text past the limit whatever value the constant has.
    std::string text = "{\"botNames\": [\"";
    text.append(kMaxContentFileBytes, 'a');
    text.append("\"]}");
    return text;
}
// Puts each error on its own indented line, so a failed assertion shows the whole list and not
// just the first entry.
std::string AllErrors(const LoadResult& r) {
    std::string s;
    for (const auto& e : r.errors) s += "  " + e.ToString() + "\n";
    return s;
}

// Counts teams rather than entries: one entry of 6 DUMB and one of 4 OPTIMIZER are two entries but
// 10 teams.
int BotTeams(const std::vector<BotNumData>& bots) {
    int n = 0;
    for (const auto& b : bots) n += b.num;
    return n;
}
}  // namespace

TEST(ShippedCatalogue, LoadsWithoutErrorsOrWarnings) {
    CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
    ASSERT_TRUE(load.result.ok()) << AllErrors(load.result);
    // An ASSERT, because the catalogue is dereferenced just below and a null one would crash the
    // whole test program.
    ASSERT_TRUE(load.catalogue);
    // Each warning becomes a failure of its own, so a single run lists them all. Elsewhere a
    // warning leaves the load successful; the shipped files are held to the stricter rule.
    for (const auto& w : load.result.warnings) ADD_FAILURE() << "warning: " << w.ToString();

    const Catalogue& c = *load.catalogue;
    // Lower bounds leave room to add content without touching this test. The exact counts below
    // are for tables tied to code: colours are indexed by faction number, 0 to 11, and there is
    // one bot template for each of the six strategies.
    EXPECT_GE(c.levelDatas.size(), 30u);
    EXPECT_GE(c.nestLevelDatas.size(), 12u);
    EXPECT_GE(c.antSkins.size(), 6u);
    EXPECT_GE(c.hatSkins.size(), 4u);
    EXPECT_EQ(c.antColors.size(), 12u);
    EXPECT_GE(c.botNames.size(), 20u);
    EXPECT_EQ(c.antBotPrefabs.size(), 6u);
    EXPECT_FALSE(c.leaderTemplate.childTargets.empty());
    EXPECT_TRUE(c.GetSugarPrefab(1));
    ASSERT_TRUE(c.antAnimController);
    // FindState answers with an index, so a negative result means that the state does not exist.
    EXPECT_GE(c.antAnimController->FindState("Win"), 0);
}

TEST(ShippedCatalogue, LevelsRiseFromOneEasyBotToNine) {
    CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
    ASSERT_TRUE(load.catalogue) << AllErrors(load.result);
    const auto& levels = load.catalogue->levelDatas;

    // Must hold before the next lines read entry 0 of the list.
    ASSERT_EQ(levels[0].bots.size(), 1u);
    EXPECT_EQ(levels[0].bots[0], (BotNumData{BotAntType::DUMB, 1}));
    EXPECT_TRUE(levels[0].randomBots.empty());

    // Tracks two bounds for each level: the fewest teams it can line up, which must not fall from
    // level to level, and the most, which must stay within the authored limit.
    int withAlternatives = 0, prevFewest = 0, prevRequire = 0, most = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelData& l = levels[i];
        int fewestAlt = 0, mostAlt = 0;
        if (!l.randomBots.empty()) {
            ++withAlternatives;
            // Reading entries 0 and 1 is valid because the loader refuses a level with exactly one
            // alternative, and only the first two are ever played. Which of them a match gets is
            // not fixed, so the smaller counts towards the fewest and the larger towards the most:
            // 3 fixed bots with alternatives of 1 and 2 give 4 and 5.
            fewestAlt = std::min(BotTeams(l.randomBots[0].bots), BotTeams(l.randomBots[1].bots));
            mostAlt = std::max(BotTeams(l.randomBots[0].bots), BotTeams(l.randomBots[1].bots));
        }
        const int fewest = BotTeams(l.bots) + fewestAlt;
        most = std::max(most, BotTeams(l.bots) + mostAlt);
        // Equal neighbours pass; only a drop fails. The message adds 1 to the index because level
        // numbers start at one.
        EXPECT_GE(fewest, prevFewest) << "level " << i + 1 << " has fewer bots than the one before";
        EXPECT_GE(l.winNestLevelRequire, prevRequire) << "level " << i + 1 << " is won lower than the one before";
        prevFewest = fewest;
        prevRequire = l.winNestLevelRequire;
    }
    // After the loop prevFewest holds the value of the last level, so even its smallest line-up
    // has to reach the limit.
    EXPECT_EQ(prevFewest, kMaxAuthoredBotTeams);  // the last level lines up nine
    EXPECT_EQ(most, kMaxAuthoredBotTeams);
    EXPECT_GE(withAlternatives, 5);
}

TEST(ShippedCatalogue, EveryTeamDiffersByMoreThanColour) {
    CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
    ASSERT_TRUE(load.catalogue) << AllErrors(load.result);
    const Catalogue& c = *load.catalogue;
    // Eleven teams (the player and ten generated bots): distinct markers, and enough skins that a
    // full bot pool never repeats one within such a match.
    std::set<MarkerShape> markers;
    // Starts at 1 because entry 0 of the faction table is not a team. A set drops duplicates, so
    // its size equals the number of teams only when no two teams share a marker.
    for (int f = 1; f <= kMaxFactionValue; ++f) markers.insert(c.GetFactionMarker(FactionFromValue(f)));
    EXPECT_EQ(markers.size(), static_cast<size_t>(kMaxFactionValue));
    EXPECT_EQ(markers.count(MarkerShape::NONE), 0u);
    EXPECT_GE(c.antSkins.size(), static_cast<size_t>(kMaxFactionValue));
    // The player's team is gold, a colour no bot comes near (see the team colours test).
    EXPECT_EQ(c.GetAntColor(Faction::TEAM_1), glm::vec4(1.f, 215 / 255.f, 0.f, 1.f));
}

// One row of the table of broken files. The test damages a fresh copy with breakIt, loads it, and
// looks for an error made of the path of file followed by expected. The name becomes part of the
// test's name, so it must be unique and hold only letters and digits.
struct BrokenCase {
    const char* name;
    const char* file;
    // Receives the whole copy and not just one document, so a case can edit parsed JSON, write raw
    // text or remove the file altogether.
    std::function<void(const ContentCopy&)> breakIt;
    const char* expected;  // what follows "<path>: " in one of the errors
};

// GoogleTest finds this function through the argument type. Without it a parameter would be
// printed as a dump of the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, IsRefusedNamingFileAndField) {
    const BrokenCase& bc = GetParam();
    // Made inside the test, so the damage done by one case cannot reach the next.
    ContentCopy copy;
    bc.breakIt(copy);
    // The load has to report failure and also withhold the catalogue; both are checked, since a
    // caller may look at only one of them.
    CatalogueLoad load = Catalogue::LoadFromDirectory(copy.dir());
    EXPECT_FALSE(load.result.ok());
    EXPECT_FALSE(load.catalogue) << "a broken catalogue must not be handed out";
    const std::string want = copy.path(bc.file) + ": " + bc.expected;
    bool found = false;
    // A find result of 0 means that the error starts with the wanted text. One match is enough:
    // the same damage may cause further errors, and those do not fail the case.
    for (const auto& e : load.result.errors) found = found || e.ToString().find(want) == 0;
    EXPECT_TRUE(found) << "wanted an error starting with:\n  " << want << "\ngot:\n" << AllErrors(load.result);
}

// Turns a change to parsed JSON into the callback that BrokenCase expects. The lambda keeps the
// file pointer and not a copy of the name, so pass a string literal, which outlives the table.
auto EditFile(const char* file, std::function<void(json&)> f) {
    return [file, f](const ContentCopy& c) { c.Edit(file, f); };
}

// Nested(3) gives {"levelDatas": [[[]]]}. The enclosing object is a level too, so Nested(64) is 65
// deep, just past the limit of 64.
std::string Nested(int depth) { return "{\"levelDatas\": " + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// The indices and counts in these cases describe the shipped files: level entry 3 has two
// alternatives, the nest table has 14 rows, and bot template 0 is DUMB. A change to the shipped
// content can therefore require a change here. Where possible a case breaks one rule only. The
// number 1e12 is held as floating point, so it is refused for its type before any range applies,
// while 2147483647 is an integer and reaches the range check. The lambda at the end names each
// test after its case.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, BrokenContent,
    ::testing::Values(
        BrokenCase{"UnknownBotType", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][3]["bots"][0]["type"] = "FOO"; }),
                   "levelDatas[3].bots[0].type: unknown bot type \"FOO\""},
        BrokenCase{"NoneIsNotABotType", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][0]["bots"][0]["type"] = "NONE"; }),
                   "levelDatas[0].bots[0].type: unknown bot type \"NONE\""},
        BrokenCase{"CountAsText", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][0]["bots"][0]["num"] = "2"; }),
                   "levelDatas[0].bots[0].num: expected an integer, got a string"},
        BrokenCase{"CountWithFraction", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][0]["bots"][0]["num"] = 1.5; }),
                   "levelDatas[0].bots[0].num: expected an integer, got a number with a fraction"},
        BrokenCase{"ZeroBotsOfAType", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][1]["bots"][0]["num"] = 0; }),
                   "levelDatas[1].bots[0].num: must be between 1 and 9, got 0"},
        BrokenCase{"TenBotTeams", "levels.json",
                   EditFile("levels.json",
                            [](json& j) {
                                // Each count is within 1 to 9 by itself; only the sum, 6 + 4 = 10,
                                // breaks the limit. This shows that the total of a level is
                                // checked as well as its entries.
                                j["levelDatas"][1]["bots"] = json::array({{{"type", "DUMB"}, {"num", 6}},
                                                                          {{"type", "OPTIMIZER"}, {"num", 4}}});
                            }),
                   "levelDatas[1]: lines up 10 bot teams; at most 9"},
        BrokenCase{"TenCountingTheLargerAlternative", "levels.json",
                   EditFile("levels.json",
                            [](json& j) {
                                // The fixed bots alone are within the limit, so the level can fail
                                // only once an alternative is added to them.
                                j["levelDatas"][3]["bots"] = json::array({{{"type", "DUMB"}, {"num", 8}}});
                                // Raises the second alternative to 2, and 8 + 2 = 10. The total
                                // must take the larger alternative into account, because a match
                                // may draw either one.
                                j["levelDatas"][3]["randomBots"][1]["bots"][0]["num"] = 2;
                            }),
                   "levelDatas[3]: lines up 10 bot teams"},
        BrokenCase{"OneAlternative", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][3]["randomBots"].erase(1); }),
                   "levelDatas[3].randomBots: holds one alternative; needs none or at least two"},
        BrokenCase{"PercentAbove100", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][3]["randomBots"][0]["percent"] = 120; }),
                   "levelDatas[3].randomBots[0].percent: must be between 0 and 100, got 120"},
        BrokenCase{"WinLevelPastNestTable", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][0]["winNestLevelRequire"] = 15; }),
                   "levelDatas[0].winNestLevelRequire: is 15, but the nest level table in nest_levels.json has only 14"},
        BrokenCase{"WinningTotalZero", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][2]["winNestLevelRequire"] = 1; }),
                   "levelDatas[2].winNestLevelRequire: the winning sugar total would be 0"},
        BrokenCase{"MissingGoal", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][5].erase("winNestLevelRequire"); }),
                   "levelDatas[5].winNestLevelRequire: missing"},
        BrokenCase{"MisspelledField", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"][0]["randomBot"] = json::array(); }),
                   "levelDatas[0].randomBot: unknown field"},
        BrokenCase{"EmptyLevelTable", "levels.json",
                   EditFile("levels.json", [](json& j) { j["levelDatas"] = json::array(); }),
                   "levelDatas: has 0 entries; needs at least 1"},
        BrokenCase{"KeyGivenTwice", "levels.json",
                   [](const ContentCopy& c) {
                       // Written as raw text because a parsed JSON object holds each key once, so
                       // Edit could not produce the repeated key. The first level is valid, which
                       // makes the expected index 1 show that the right object is named.
                       c.Write("levels.json", R"({"levelDatas": [ {"bots": [], "winNestLevelRequire": 3},
                           {"bots": [], "winNestLevelRequire": 3, "winNestLevelRequire": 4} ]})");
                   },
                   "levelDatas[1].winNestLevelRequire: key given more than once"},
        BrokenCase{"Malformed", "levels.json",
                   [](const ContentCopy& c) { c.Write("levels.json", R"({"levelDatas": [ {"bots": [}] })"); },
                   "invalid JSON: parse error at line 1"},
        BrokenCase{"RootNotAnObject", "scene.json", [](const ContentCopy& c) { c.Write("scene.json", "[1, 2]"); },
                   "expected an object, got an array"},
        BrokenCase{"TooDeep", "levels.json", [](const ContentCopy& c) { c.Write("levels.json", Nested(64)); },
                   "nesting is deeper than 64 levels"},
        BrokenCase{"TooLarge", "bot_names.json",
                   [](const ContentCopy& c) {
                       // The text is well-formed JSON holding one very long name, so it is not a
                       // syntax error that gets it refused.
                       c.Write("bot_names.json", OversizedNameList());
                   },
                   "file is larger than"},
        BrokenCase{"FileMissing", "bot_names.json", [](const ContentCopy& c) { c.Remove("bot_names.json"); },
                   "cannot open the file"},
        BrokenCase{"NestTableTooShortForGeneratedLevels", "nest_levels.json",
                   EditFile("nest_levels.json",
                            [](json& j) {
                                // A reference, so that the erase changes the document and not a
                                // copy of the array.
                                auto& table = j["nestLevelDatas"];
                                // Keeps rows 0 to 8. Generated levels are won at nest level 10, so
                                // a table of nine rows is one short even if no authored level asks
                                // for that much.
                                table.erase(table.begin() + 9, table.end());
                            }),
                   "nestLevelDatas: has 9 entries; needs at least 10"},
        BrokenCase{"FreeLevelUp", "nest_levels.json",
                   EditFile("nest_levels.json", [](json& j) { j["nestLevelDatas"][2]["sugarNeed"] = 0; }),
                   "nestLevelDatas[2].sugarNeed: must be between 1 and 99998, got 0"},
        BrokenCase{"SugarNeedPastAnyWinningTotal", "nest_levels.json",
                   EditFile("nest_levels.json", [](json& j) { j["nestLevelDatas"][4]["sugarNeed"] = 2147483647; }),
                   "nestLevelDatas[4].sugarNeed: must be between 1 and 99998, got 2147483647"},
        BrokenCase{"SugarNeedPastInt", "nest_levels.json",
                   EditFile("nest_levels.json", [](json& j) { j["nestLevelDatas"][4]["sugarNeed"] = 1e12; }),
                   "nestLevelDatas[4].sugarNeed: expected an integer, got a number with a fraction"},
        BrokenCase{"FloatPastFloat", "templates.json",
                   EditFile("templates.json", [](json& j) { j["mainAnt"]["speed"] = 1e300; }),
                   "mainAnt.speed: number out of range"},
        BrokenCase{"NegativeHatch", "nest_levels.json",
                   EditFile("nest_levels.json", [](json& j) { j["nestLevelDatas"][1]["antCreate"] = -1; }),
                   "nestLevelDatas[1].antCreate: must be between 0 and 50, got -1"},
        BrokenCase{"OneSkin", "skins.json",
                   EditFile("skins.json",
                            [](json& j) {
                                // Leaves a single skin. Bots never wear the player's skin, so with
                                // only one in the list there would be none left to give them.
                                auto& s = j["antSkins"];
                                s.erase(s.begin() + 1, s.end());
                            }),
                   "antSkins: has 1 entries; needs at least 2"},
        BrokenCase{"NoHats", "skins.json", EditFile("skins.json", [](json& j) { j["hatSkins"] = json::array(); }),
                   "hatSkins: has 0 entries; needs at least 1"},
        BrokenCase{"SkinNameTwice", "skins.json",
                   EditFile("skins.json", [](json& j) { j["antSkins"][2]["skinName"] = j["antSkins"][0]["skinName"]; }),
                   "antSkins[2].skinName: \"classic\" is used twice"},
        BrokenCase{"ColourByName", "skins.json",
                   EditFile("skins.json", [](json& j) { j["antSkins"][0]["prefab"]["bodyColor"] = "red"; }),
                   "antSkins[0].prefab.bodyColor: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"red\""},
        BrokenCase{"SkinThatDiffersOnlyByColour", "skins.json",
                   EditFile("skins.json",
                            [](json& j) {
                                // Taken by value: the original entry must stay as it is for the
                                // new one to be compared with it.
                                json other = j["antSkins"][0];
                                // A new name keeps the duplicate name rule out of this case.
                                other["skinName"] = "copy";
                                // Only the colour differs now, and the check ignores colours, so
                                // the two models count as alike.
                                other["prefab"]["bodyColor"] = "#FF0000";
                                // Appended after the 12 shipped skins, hence index 12 in the
                                // expected text.
                                j["antSkins"].push_back(other);
                            }),
                   "antSkins[12].prefab: looks like antSkins[0] but for its colours"},
        BrokenCase{"HatsOfOneShape", "skins.json",
                   EditFile("skins.json", [](json& j) { j["hatSkins"][3]["prefab"]["shape"] = "crown"; }),
                   "hatSkins[3].prefab.shape: \"crown\" is also the shape of hatSkins[2]"},
        BrokenCase{"UnknownHatShape", "skins.json",
                   EditFile("skins.json", [](json& j) { j["hatSkins"][0]["prefab"]["shape"] = "sombrero"; }),
                   "hatSkins[0].prefab.shape: unknown hat shape \"sombrero\""},
        BrokenCase{"NotBoolean", "skins.json",
                   EditFile("skins.json", [](json& j) { j["antSkins"][1]["prefab"]["antennae"] = 1; }),
                   "antSkins[1].prefab.antennae: expected true or false, got an integer"},
        BrokenCase{"ColoursForTenTeamsOnly", "factions.json",
                   EditFile("factions.json", [](json& j) { j["antColors"].erase(11); }),
                   "antColors: has 11 entries; needs at least 12"},
        BrokenCase{"FactionOutOfOrder", "factions.json",
                   EditFile("factions.json", [](json& j) { j["antColors"][4]["faction"] = 5; }),
                   "antColors[4].faction: entry 4 must be faction 4, got 5"},
        BrokenCase{"SameMarkerTwice", "factions.json",
                   EditFile("factions.json", [](json& j) { j["antColors"][7]["marker"] = "circle"; }),
                   "antColors[7].marker: same marker as faction 1"},
        BrokenCase{"SameColourTwice", "factions.json",
                   EditFile("factions.json", [](json& j) { j["antColors"][3]["color"] = "#56B4E9"; }),
                   "antColors[3].color: same colour as faction 2"},
        BrokenCase{"TeamWithoutMarker", "factions.json",
                   EditFile("factions.json", [](json& j) { j["antColors"][2]["marker"] = "none"; }),
                   "antColors[2].marker: a team needs a marker shape"},
        BrokenCase{"StrategyWithoutTemplate", "bots.json",
                   EditFile("bots.json", [](json& j) { j["antBotPrefabs"].erase(5); }),
                   "antBotPrefabs: no template for bot type OPTIMIZER"},
        BrokenCase{"TwoTemplatesForOneStrategy", "bots.json",
                   EditFile("bots.json", [](json& j) { j["antBotPrefabs"].push_back(j["antBotPrefabs"][0]); }),
                   "antBotPrefabs[6].type: a second template for DUMB"},
        BrokenCase{"BuilderWithoutShare", "bots.json",
                   EditFile("bots.json", [](json& j) { j["antBotPrefabs"][2]["prefab"].erase("percentToBack"); }),
                   "antBotPrefabs[2].prefab.percentToBack: missing"},
        BrokenCase{"BuilderShareAboveOne", "bots.json",
                   EditFile("bots.json", [](json& j) { j["antBotPrefabs"][3]["prefab"]["percentToBack"] = 1.5; }),
                   "antBotPrefabs[3].prefab.percentToBack: must be between 0.05 and 1, got 1.5"},
        BrokenCase{"NoFieldCubes", "sugar.json",
                   EditFile("sugar.json", [](json& j) { j["sugarPrefabDatas"].erase(0); }),
                   "sugarPrefabDatas: no template of size 1"},
        BrokenCase{"ScoreUnlikeSize", "sugar.json",
                   EditFile("sugar.json", [](json& j) { j["sugarPrefabDatas"][1]["prefab"]["score"] = 2; }),
                   "sugarPrefabDatas[1].prefab.score: must equal the size 3, got 2"},
        BrokenCase{"TooFewBotNames", "bot_names.json",
                   EditFile("bot_names.json",
                            [](json& j) {
                                auto& n = j["botNames"];
                                // Leaves nine names, one fewer than the ten bots of a generated
                                // level.
                                n.erase(n.begin() + 9, n.end());
                            }),
                   "botNames: has 9 entries; needs at least 10"},
        BrokenCase{"BotNameWithMarkup", "bot_names.json",
                   EditFile("bot_names.json", [](json& j) { j["botNames"][4] = "<color=red>Red</color>"; }),
                   "botNames[4]: must not contain '<' or '>'"},
        BrokenCase{"BotNameNotText", "bot_names.json",
                   EditFile("bot_names.json", [](json& j) { j["botNames"][0] = 7; }),
                   "botNames[0]: expected a string, got an integer"},
        BrokenCase{"NoFormationSlots", "templates.json",
                   EditFile("templates.json", [](json& j) { j["mainAnt"]["childTargets"] = json::array(); }),
                   "mainAnt.childTargets: has 0 entries; needs at least 1"},
        BrokenCase{"SlotNotAPoint", "templates.json",
                   EditFile("templates.json", [](json& j) { j["mainAnt"]["childTargets"][1] = json::array({1, 2}); }),
                   "mainAnt.childTargets[1]: expected an array of 3 numbers, got 2 entries"},
        BrokenCase{"SpeedAsText", "templates.json",
                   EditFile("templates.json", [](json& j) { j["antChild"]["speed"] = "fast"; }),
                   "antChild.speed: expected a number, got a string"},
        BrokenCase{"NoCapacity", "templates.json",
                   EditFile("templates.json", [](json& j) { j["nest"]["sugarCapacity"] = 0; }),
                   "nest.sugarCapacity: must be between 1 and 1000, got 0"},
        BrokenCase{"TwoMapScales", "scene.json", EditFile("scene.json", [](json& j) { j["mapScale"].erase(2); }),
                   "mapScale: has 2 entries; needs 3"},
        BrokenCase{"FieldOfViewTooWide", "scene.json",
                   EditFile("scene.json", [](json& j) { j["cameraFollow"]["startSize"] = 200; }),
                   "cameraFollow.startSize: must be between 1 and 179, got 200"},
        BrokenCase{"AnimatorWithoutWin", "ant_animator.json",
                   EditFile("ant_animator.json", [](json& j) { j["states"].erase(2); }),
                   "states: needs the state \"Win\""},
        BrokenCase{"AnimatorRunNotBool", "ant_animator.json",
                   EditFile("ant_animator.json",
                            [](json& j) {
                                // The parameter keeps its name and changes only its type, so a
                                // check by name alone would let it through.
                                j["parameters"][0]["type"] = "trigger";
                                // Removes the transitions, so that none is left testing a
                                // parameter that is no longer a bool.
                                j["transitions"] = json::array();
                            }),
                   "parameters: needs the bool parameter \"Run\""},
        BrokenCase{"AnimatorUnknownPose", "ant_animator.json",
                   EditFile("ant_animator.json", [](json& j) { j["states"][1]["pose"] = "moonwalk"; }),
                   "states[1].pose: unknown pose 'moonwalk'"},
        BrokenCase{"CommentNotText", "scene.json", EditFile("scene.json", [](json& j) { j["comment"] = 3; }),
                   "comment: expected a string, got an integer"}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

// The loader must carry on after the first bad file, so that an author sees every problem in one
// run. The three files fail in different ways: an unknown name, a value out of range and a file
// that is not there.
TEST(BrokenContent, ReportsEveryBrokenFileAtOnce) {
    ContentCopy copy;
    copy.Edit("levels.json", [](json& j) { j["levelDatas"][0]["bots"][0]["type"] = "FOO"; });
    copy.Edit("bots.json", [](json& j) { j["antBotPrefabs"][0]["prefab"]["speed"] = -1; });
    copy.Remove("scene.json");
    CatalogueLoad load = Catalogue::LoadFromDirectory(copy.dir());
    std::set<std::string> files;
    // The set folds several errors of one file into one entry. Comparing it for equality also
    // catches a knock-on error that blames a healthy file.
    for (const auto& e : load.result.errors) files.insert(e.file);
    EXPECT_EQ(files, (std::set<std::string>{copy.path("levels.json"), copy.path("bots.json"), copy.path("scene.json")}))
        << AllErrors(load.result);
}

// A thousand broken entries are reported in full in the result, but the log gets a few of each kind
// and a count of the rest.
TEST(BrokenContent, ManyErrorsOfOneKindPrintAFewLinesAndACount) {
    ContentCopy copy;
    copy.Edit("levels.json", [](json& j) {
        // Copied before the array is cleared below; a reference into it would be left dangling.
        json level = j["levelDatas"][0];
        // The first level has one bot entry, so each copy of it gives exactly one error, and 1000
        // levels give 1000.
        level["bots"][0]["type"] = "FOO";
        auto& levels = j["levelDatas"];
        levels.clear();
        for (int i = 0; i < 1000; ++i) levels.push_back(level);
    });
    CatalogueLoad load = Catalogue::LoadFromDirectory(copy.dir());
    ASSERT_EQ(load.result.errors.size(), 1000u) << "every error stays in the result";
    // Lines() is the shortened form meant for the log, while errors keeps the full list. The first
    // line is still a complete error with its path.
    const auto lines = load.result.Lines();
    EXPECT_LE(lines.size(), 10u);
    EXPECT_EQ(lines.front(), copy.path("levels.json") + ": levelDatas[0].bots[0].type: unknown bot type \"FOO\"");
    // Five errors are written out and the other 1000 - 5 = 995 are folded into the closing line,
    // which quotes the first field as the pattern.
    EXPECT_NE(lines.back().find("and 995 more errors like levelDatas[0].bots[0].type"), std::string::npos)
        << lines.back();
}

TEST(BrokenContent, ADirectoryThatDoesNotExistNamesEveryFile) {
    CatalogueLoad load = Catalogue::LoadFromDirectory("/nonexistent/content");
    EXPECT_FALSE(load.catalogue);
    // One error for each of the ten content files: a missing directory is not a special case but
    // ten files that cannot be opened, with levels.json reported first.
    EXPECT_EQ(load.result.errors.size(), 10u) << AllErrors(load.result);
    EXPECT_EQ(load.result.errors.front().ToString(), "/nonexistent/content/levels.json: cannot open the file");
}

TEST(ContentWarnings, DoNotStopTheLoadButSayWhatIsIgnored) {
    ContentCopy copy;
    copy.Edit("levels.json", [](json& j) {
        auto& alts = j["levelDatas"][3]["randomBots"];
        // This level ships with two alternatives, so the copy becomes a third, which is valid but
        // never played.
        alts.push_back(alts[0]);
    });
    // Template 0 is DUMB, which makes no use of the share. The same field is required for the
    // builders, so whether it belongs depends on the strategy.
    copy.Edit("bots.json", [](json& j) { j["antBotPrefabs"][0]["prefab"]["percentToBack"] = 0.5; });
    CatalogueLoad load = Catalogue::LoadFromDirectory(copy.dir());
    // Unlike an error, a warning must not hold the catalogue back.
    ASSERT_TRUE(load.catalogue) << AllErrors(load.result);
    std::vector<std::string> warnings;
    for (const auto& w : load.result.warnings) warnings.push_back(w.ToString());
    // Sorted so that the order in which the files are read does not matter; both paths share a
    // directory, so bots.json comes before levels.json.
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            copy.path("bots.json") + ": antBotPrefabs[0].prefab.percentToBack: not used by DUMB",
                            copy.path("levels.json") +
                                ": levelDatas[3].randomBots: only the first two alternatives are ever played",
                        }));
}

TEST(ContentParsing, ProgrammaticChangesAreCheckedByValidate) {
    CatalogueLoad load = Catalogue::LoadFromDirectory(kShippedContent);
    ASSERT_TRUE(load.catalogue);
    // Works on a copy changed in memory, so the rules tested here are those of Validate and not
    // those applied while a file is parsed.
    Catalogue c = *load.catalogue;
    c.levelDatas[0].winNestLevelRequire = 99;
    c.nestLevelDatas[1].sugarNeed = -3;
    LoadResult r;
    // The second argument takes the place of the directory in the messages, which still name the
    // file each table would come from.
    c.Validate(r, "tuned");
    std::vector<std::string> errors;
    for (const auto& e : r.errors) errors.push_back(e.ToString());
    // Compared in order and without sorting: errors of the nest table come before those of the
    // levels that refer to it. Row 1 has a bad sugarNeed but still counts, so the table is
    // reported as having 14 entries.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "tuned/nest_levels.json: nestLevelDatas[1].sugarNeed: must be between 1 and 99998, got -3",
                          "tuned/levels.json: levelDatas[0].winNestLevelRequire: is 99, but the nest level table in "
                          "nest_levels.json has only 14 entries",
                      }));
}
