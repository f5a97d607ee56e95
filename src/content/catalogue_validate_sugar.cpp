// The limits the game relies on in sugar.json: the sugar cube templates.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateSugar(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = SUGAR_FILE;
    std::set<int> sizes;
    for (size_t i = 0; i < cat.sugarPrefabDatas.size(); ++i) {
        const auto& s = cat.sugarPrefabDatas[i];
        const std::string p = JsonReader::Element("sugarPrefabDatas", i);
        // The range test comes first, so only valid sizes enter the set. A size of 0 given twice
        // yields two range errors and no duplicate error.
        if (c.Range(F, p + ".size", s.size, 1, 100) && !sizes.insert(s.size).second)
            c.Error(F, p + ".size", fmt::format("a second template of size {}", s.size));
        // Size and score are written separately but must agree: size 5 with score 4 is an error.
        if (s.prefab.score != s.size)
            c.Error(F, p + ".prefab.score", fmt::format("must equal the size {}, got {}", s.size, s.prefab.score));
        c.Range(F, p + ".prefab.height", s.prefab.height, 0.001f, 5.f);
        c.Range(F, p + ".prefab.cubeSize", s.prefab.cubeSize, 0.01f, 5.f);
        c.Range(F, p + ".prefab.despawnDelay", s.prefab.despawnDelay, 0.f, 60.f);
        c.Range(F, p + ".prefab.shadowSize", s.prefab.shadowSize, 0.f, 10.f);
        c.Color(F, p + ".prefab.color", s.prefab.color);
    }
    // Also reported when the list is empty or the size 1 entry was mistyped.
    if (!sizes.count(1)) c.Error(F, "sugarPrefabDatas", "no template of size 1 (the sugar field is made of them)");
}
}  // namespace CatalogueChecks
