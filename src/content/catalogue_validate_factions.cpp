// The limits the game relies on in factions.json: team colours and markers.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateFactions(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = FACTIONS_FILE;
    // Faction values index the list directly, so values 0 to 11 need 12 entries.
    c.Size(F, "antColors", cat.antColors.size(), kMaxFactionValue + 1, kMaxFactionEntries,
           " (faction 0 and eleven teams: a generated level numbers its bots 2 to 11)");
    // A mismatch does not end the check, which is why the loop below guards its marker index.
    if (cat.factionMarkers.size() != cat.antColors.size() || cat.antMaterials.size() != cat.antColors.size())
        c.Error(F, "antColors", "colours, markers and materials differ in number");
    for (size_t i = 0; i < cat.antColors.size(); ++i) {
        const std::string p = JsonReader::Element("antColors", i);
        c.Color(F, p + ".color", cat.antColors[i]);
        // Faction 0 needs no marker and may share a colour. The second test keeps
        // factionMarkers[i], and with it every smaller index, in range.
        if (i == 0 || i >= cat.factionMarkers.size()) continue;
        if (cat.factionMarkers[i] == MarkerShape::NONE) c.Error(F, p + ".marker", "a team needs a marker shape");
        for (size_t j = 1; j < i; ++j) {
            if (cat.antColors[j] == cat.antColors[i])
                c.Error(F, p + ".color", fmt::format("same colour as faction {}", j));
            // Two teams without markers already have an error each, so NONE is not also reported
            // as shared.
            if (cat.factionMarkers[i] != MarkerShape::NONE && cat.factionMarkers[j] == cat.factionMarkers[i])
                c.Error(F, p + ".marker", fmt::format("same marker as faction {}", j));
        }
    }
}
}  // namespace CatalogueChecks
