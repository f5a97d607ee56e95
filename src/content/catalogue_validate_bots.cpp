// The limits the game relies on in bots.json: the bot templates.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
// Each template is judged separately, while seen gathers the accepted types so that the closing
// loop can report the absent ones.
void ValidateBots(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = BOTS_FILE;
    std::set<BotAntType> seen;
    for (size_t i = 0; i < cat.antBotPrefabs.size(); ++i) {
        const auto& b = cat.antBotPrefabs[i];
        const std::string p = JsonReader::Element("antBotPrefabs", i);
        // A type passes only if its name parses back to the same value; NONE is refused outright.
        if (b.type == BotAntType::NONE || ParseBotAntType(BotAntTypeName(b.type)) != b.type) {
            c.Error(F, p + ".type", "unknown bot type \"" + BotAntTypeName(b.type) + "\"");
            // The type stays out of seen, and the numbers of an entry that cannot be placed go
            // unchecked.
            continue;
        }
        if (!seen.insert(b.type).second) {
            c.Error(F, p + ".type", "a second template for " + BotAntTypeName(b.type));
            // The first template keeps its place in seen; the duplicate's own numbers are not
            // looked at.
            continue;
        }
        const std::string m = p + ".prefab";
        c.Range(F, m + ".timeToBack", b.prefab.timeToBack, 0.f, 600.f);
        c.Range(F, m + ".changeSugarTime", b.prefab.changeSugarTime, 0.1f, 600.f);
        // Only the two builder types have this share checked, so other types may hold any value in
        // it.
        if (b.type == BotAntType::HALF_BUILDER || b.type == BotAntType::FULL_BUILDER)
            c.Range(F, m + ".percentToBack", b.prefab.percentToBack, 0.05f, 1.f);
        c.Range(F, m + ".delayWhenIdle", b.prefab.delayWhenIdle, 0.f, 60.f);
        c.Range(F, m + ".speed", b.prefab.speed, 0.1f, 50.f);
        c.Range(F, m + ".distanceStop", b.prefab.distanceStop, 0.1f, 10.f);
    }
    // Generated levels may draw any of the six.
    for (int t = 1; t <= kBotAntTypeCount; ++t)
        if (!seen.count(static_cast<BotAntType>(t)))
            c.Error(F, "antBotPrefabs", "no template for bot type " + BotAntTypeName(static_cast<BotAntType>(t)));
}
}  // namespace CatalogueChecks
