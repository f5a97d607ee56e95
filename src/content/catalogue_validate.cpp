// The limits the game relies on, checked on a whole catalogue: one validator per content file.
#include "content/catalogue_validate.h"

void Catalogue::Validate(LoadResult& result, const std::string& dir) const {
    Validate(result, dir, ~0u);
}

void Catalogue::Validate(LoadResult& result, const std::string& dir, unsigned readFiles) const {
    using namespace CatalogueChecks;
    Checker c(result, dir);
    using Validator = void (*)(const Catalogue&, Checker&, unsigned);
    // In the order the checks have always run, so a report lists its errors as before.
    const std::pair<ContentFileIndex, Validator> validators[] = {
        {NEST_LEVELS_FILE, ValidateNestLevels},
        {BOTS_FILE, ValidateBots},
        {LEVELS_FILE, ValidateLevels},
        {SKINS_FILE, ValidateSkins},
        {FACTIONS_FILE, ValidateFactions},
        {SUGAR_FILE, ValidateSugar},
        {BOT_NAMES_FILE, ValidateBotNames},
        {TEMPLATES_FILE, ValidateTemplates},
        {SCENE_FILE, ValidateScene},
        {ANIMATOR_FILE, ValidateAnimator},
    };
    for (const auto& [file, validate] : validators)
        if (WasRead(readFiles, file)) validate(*this, c, readFiles);
}
