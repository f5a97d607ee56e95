// The limits the game relies on in levels.json: the level line-ups.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
// Some checks compare levels with bots.json and nest_levels.json, so they run only if readFiles
// says that file was read.
void ValidateLevels(const Catalogue& cat, Checker& c, unsigned readFiles) {
    const auto F = LEVELS_FILE;
    c.Size(F, "levelDatas", cat.levelDatas.size(), 1, kMaxLevels, "");
    // Serves both the fixed line-up and each random alternative; path puts the right list in front
    // of the field names.
    auto checkBots = [&](const std::vector<BotNumData>& bots, const std::string& path) {
        for (size_t k = 0; k < bots.size(); ++k) {
            const std::string p = JsonReader::Element(path, k);
            const BotAntType t = bots[k].type;
            // The template lookup waits until the type is known and bots.json was read; otherwise
            // one unreadable file would add an error for every bot entry here.
            if (t == BotAntType::NONE || ParseBotAntType(BotAntTypeName(t)) != t)
                c.Error(F, p + ".type", "unknown bot type \"" + BotAntTypeName(t) + "\"");
            else if (WasRead(readFiles, BOTS_FILE) && !cat.GetBotAntPrefab(t))
                c.Error(F, p + ".type", "no bot template for " + BotAntTypeName(t) + " in bots.json");
            // Checked even when the type was refused, so both mistakes show up in one run.
            c.Range(F, p + ".num", bots[k].num, 1, kMaxAuthoredBotTeams);
        }
    };
    for (size_t i = 0; i < cat.levelDatas.size(); ++i) {
        const LevelData& l = cat.levelDatas[i];
        const std::string p = JsonReader::Element("levelDatas", i);
        checkBots(l.bots, p + ".bots");
        if (l.randomBots.size() == 1)
            c.Error(F, p + ".randomBots", "holds one alternative; needs none or at least two");
        else if (l.randomBots.size() > 2)
            c.Warning(F, p + ".randomBots", "only the first two alternatives are ever played");
        // The total must hold for whichever alternative is played, so the larger of the first two
        // counts. With 4 fixed teams and alternatives of 3, 5 and 9 teams, the total is 4 + 5 = 9;
        // the third is ignored because it is never played.
        int largestAlternative = 0;
        for (size_t a = 0; a < l.randomBots.size(); ++a) {
            const std::string ap = JsonReader::Element(p + ".randomBots", a);
            c.Range(F, ap + ".percent", l.randomBots[a].percent, 0.f, 100.f);
            checkBots(l.randomBots[a].bots, ap + ".bots");
            if (a < 2) largestAlternative = std::max(largestAlternative, TeamsOf(l.randomBots[a].bots));
        }
        // TeamsOf counts a negative num as 0, so a bad entry cannot hide an overfull line-up by
        // lowering the sum.
        const int teams = TeamsOf(l.bots) + largestAlternative;
        if (teams > kMaxAuthoredBotTeams)
            c.Error(F, p, fmt::format("lines up {} bot teams; at most {} (factions 2 to 10)", teams,
                                      kMaxAuthoredBotTeams));
        const std::string wp = p + ".winNestLevelRequire";
        if (l.winNestLevelRequire < 1) {
            c.Error(F, wp, fmt::format("must be at least 1, got {}", l.winNestLevelRequire));
        } else if (WasRead(readFiles, NEST_LEVELS_FILE)) {
            // The cast to size_t relies on the test above: a negative requirement would turn into
            // a huge unsigned number. A requirement equal to the table's size still passes.
            if (static_cast<size_t>(l.winNestLevelRequire) > cat.nestLevelDatas.size())
                c.Error(F, wp, fmt::format("is {}, but the nest level table in nest_levels.json has only {} entries",
                                           l.winNestLevelRequire, cat.nestLevelDatas.size()));
            // Every entry past the first needs sugar, so only a win at the first level can cost nothing.
            else if (l.winNestLevelRequire == 1 && !cat.nestLevelDatas.empty() && cat.nestLevelDatas[0].sugarNeed <= 0)
                c.Error(F, wp, "the winning sugar total would be 0");
        }
    }
}
}  // namespace CatalogueChecks
