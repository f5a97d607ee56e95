// The limits the game relies on in skins.json: skins and hats.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateSkins(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = SKINS_FILE;
    // With a single skin, the pool that leaves out the player's would be empty.
    c.Size(F, "antSkins", cat.antSkins.size(), 2, 1000, " (the bots' pool leaves out the player's skin)");
    c.Size(F, "hatSkins", cat.hatSkins.size(), 1, 1000, " (every bot team wears one)");
    // The last argument is false, so '<' and '>' are allowed in skin and hat names, unlike in bot
    // names.
    c.Names(F, "antSkins", cat.antSkins, [](const SkinData& s) -> const std::string& { return s.skinName; },
            "skinName", kMaxNameLength, false);
    c.Names(F, "hatSkins", cat.hatSkins, [](const HatData& h) -> const std::string& { return h.hatName; },
            "hatName", kMaxNameLength, false);
    for (size_t i = 0; i < cat.antSkins.size(); ++i) {
        const SkinModel& m = cat.antSkins[i].prefab;
        const std::string p = JsonReader::Element("antSkins", i) + ".prefab";
        // The first entry names std::pair so that the list's element type can be deduced; the
        // plain braces after it convert to that type.
        for (auto [key, col] : {std::pair{"bodyColor", m.bodyColor}, {"legColor", m.legColor},
                                {"stripeColor", m.stripeColor}, {"eyeColor", m.eyeColor}})
            c.Color(F, p + "." + key, col);
        c.Range(F, p + ".stripes", m.stripes, 0, 4);
        c.Range(F, p + ".length", m.length, 0.6f, 1.5f);
        c.Range(F, p + ".headSize", m.headSize, 0.6f, 1.5f);
        c.Range(F, p + ".abdomenSize", m.abdomenSize, 0.6f, 1.5f);
        c.Range(F, p + ".legLength", m.legLength, 0.6f, 1.5f);
        // Comparing only with earlier skins reports a pair once, on the later one. Closeness does
        // not carry over: if three skins differ only in lengths 1.0, 1.1 and 1.2, the third is far
        // enough from the first but is reported against the second.
        for (size_t j = 0; j < i; ++j)
            if (LooksAlike(m, cat.antSkins[j].prefab)) {
                c.Error(F, p, fmt::format("looks like antSkins[{}] but for its colours; skins must also differ "
                                          "by stripes, eyes, antennae or proportions", j));
                // One match is enough to refuse the skin, so it gets one such error however many
                // it resembles.
                break;
            }
    }
    // Ten bots and the player take 11 skins. Fewer is only a warning, which leaves
    // LoadResult::ok() true.
    if (cat.antSkins.size() < static_cast<size_t>(kGeneratedBotTeams + 1))
        c.Warning(F, "antSkins", fmt::format("has {} skins; the ten bots of a generated level will share some",
                                             cat.antSkins.size()));
    for (size_t i = 0; i < cat.hatSkins.size(); ++i) {
        // An entry without a model has only its name checked, and it takes no part in the shape
        // comparison.
        if (!cat.hatSkins[i].prefab) continue;
        const HatModel& m = *cat.hatSkins[i].prefab;
        const std::string p = JsonReader::Element("hatSkins", i) + ".prefab";
        c.Color(F, p + ".color", m.color);
        c.Color(F, p + ".accentColor", m.accentColor);
        c.Range(F, p + ".size", m.size, 0.1f, 1.5f);
        // Shape alone decides: two hats of one shape clash even if their colours and sizes differ.
        for (size_t j = 0; j < i; ++j)
            if (cat.hatSkins[j].prefab && cat.hatSkins[j].prefab->shape == m.shape) {
                c.Error(F, p + ".shape", fmt::format("\"{}\" is also the shape of hatSkins[{}]; hats must differ "
                                                     "by shape", HatShapeName(m.shape), j));
                break;
            }
    }
}
}  // namespace CatalogueChecks
