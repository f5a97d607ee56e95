// The limits the game relies on in nest_levels.json: the nest level table.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateNestLevels(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = NEST_LEVELS_FILE;
    c.Size(F, "nestLevelDatas", cat.nestLevelDatas.size(), kGeneratedWinNestLevel, kMaxNestLevels,
           " (generated levels are won at nest level 10)");
    for (size_t i = 0; i < cat.nestLevelDatas.size(); ++i) {
        const std::string p = JsonReader::Element("nestLevelDatas", i);
        // Entry 0 only counts in the winning total; a later 0 would level a nest up for nothing.
        c.Range(F, p + ".sugarNeed", cat.nestLevelDatas[i].sugarNeed, i == 0 ? 0 : 1, kMaxSugarNeed);
        c.Range(F, p + ".antCreate", cat.nestLevelDatas[i].antCreate, 0, kMaxAntCreate);
    }
}
}  // namespace CatalogueChecks
