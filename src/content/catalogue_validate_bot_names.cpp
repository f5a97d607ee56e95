// The limits the game relies on in bot_names.json: the bot teams' names.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateBotNames(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = BOT_NAMES_FILE;
    c.Size(F, "botNames", cat.botNames.size(), kGeneratedBotTeams, 1000, " (a generated level has ten bot teams)");
    c.Names(F, "botNames", cat.botNames, [](const std::string& s) -> const std::string& { return s; }, nullptr,
            kMaxBotNameLength, true);
}
}  // namespace CatalogueChecks
