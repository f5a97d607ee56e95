/*
 * Answers questions about the loaded content and turns load errors into readable lines. Searches
 * by name, size or type scan a list and return a copy of the first match or nothing, while
 * colours, materials and markers are indexed by faction value and fall back with a logged error.
 * Two methods change the catalogue: GetRandomSkinForBot drains a pool that it refills itself, and
 * IncreaseWinLevel raises the authored levels that later GetLevelData calls copy.
 */
#include "content/catalogue.h"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "platform/core/log.h"
#include "platform/core/random.h"

std::string ContentError::ToString() const {
    std::string s = file;
    if (!field.empty()) s += ": " + field;
    return s + ": " + message;
}

// Gives at most perKind full lines for each kind of error, then one closing line for each kind
// that had more. With perKind 2 and five bad bot types, the first at levelDatas[0].bots[1].type,
// two are printed in full and the last line says "and 3 more errors like
// levelDatas[0].bots[1].type".
std::vector<std::string> LoadResult::Lines(size_t perKind) const {
    // The kind of an error: its file and its field with every index taken out ("levelDatas[].bots[].type").
    auto kindOf = [](const ContentError& e) {
        std::string k = e.file + "\n";
        bool inIndex = false;
        for (char c : e.field) {
            // The brackets themselves are kept and only what stands between them is dropped, so
            // levelDatas[12] and levelDatas[3] both become levelDatas[].
            if (c == '[') inIndex = true;
            else if (c == ']') inIndex = false;
            else if (inIndex) continue;
            k += c;
        }
        return k;
    };
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, size_t>> kinds;  // kind, errors seen; in order of first appearance
    std::vector<size_t> firstOfKind;
    for (size_t i = 0; i < errors.size(); ++i) {
        const std::string k = kindOf(errors[i]);
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& p) { return p.first == k; });
        if (it == kinds.end()) {
            kinds.emplace_back(k, 0);
            firstOfKind.push_back(i);
            // Adding to the vector may move its storage, so the iterator is taken afresh before
            // the count is raised through it.
            it = kinds.end() - 1;
        }
        // The count goes up before the comparison and keeps rising past perKind, because the
        // closing lines need the full total.
        if (++it->second <= perKind) lines.push_back(errors[i].ToString());
    }
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (kinds[k].second <= perKind) continue;
        const ContentError& e = errors[firstOfKind[k]];
        lines.push_back(fmt::format("{}: and {} more errors like {}", e.file, kinds[k].second - perKind,
                                    e.field.empty() ? std::string("these") : e.field));
    }
    return lines;
}

std::string LoadResult::Summary() const {
    std::string s;
    for (const auto& e : errors) s += e.ToString() + "\n";
    return s;
}

const char* HatShapeName(HatShape s) {
    switch (s) {
        case HatShape::TOP_HAT: return "top_hat";
        case HatShape::CAP: return "cap";
        case HatShape::CROWN: return "crown";
        case HatShape::PARTY_CONE: return "party_cone";
        case HatShape::BEANIE: return "beanie";
        case HatShape::HELMET: return "helmet";
        case HatShape::BOW: return "bow";
    }
    return "?";
}

const char* MarkerShapeName(MarkerShape m) {
    switch (m) {
        case MarkerShape::NONE: return "none";
        case MarkerShape::CIRCLE: return "circle";
        case MarkerShape::SQUARE: return "square";
        case MarkerShape::TRIANGLE: return "triangle";
        case MarkerShape::DIAMOND: return "diamond";
        case MarkerShape::STAR: return "star";
        case MarkerShape::CROSS: return "cross";
        case MarkerShape::HEXAGON: return "hexagon";
        case MarkerShape::RING: return "ring";
        case MarkerShape::PENTAGON: return "pentagon";
        case MarkerShape::PLUS: return "plus";
        case MarkerShape::TRIANGLE_DOWN: return "triangle_down";
    }
    return "?";
}

std::optional<SkinData> Catalogue::GetSkinData(const std::optional<std::string>& skinName) const {
    // Authored skins always have a name, so an absent name finds nothing.
    for (const auto& s : antSkins)
        if (skinName && s.skinName == *skinName) return s;
    return std::nullopt;
}

std::optional<HatData> Catalogue::GetHat(const std::optional<std::string>& hatName) const {
    for (const auto& h : hatSkins)
        if (hatName && h.hatName == *hatName) return h;
    return std::nullopt;
}

// When the worn skin is the only one, the refilled pool is empty again and nothing is returned.
std::optional<SkinData> Catalogue::GetRandomSkinForBot(const std::optional<std::string>& usingSkin) {
    if (randomSkinForBot.empty()) {
        randomSkinForBot = antSkins;
        if (usingSkin) {
            auto it = std::find_if(randomSkinForBot.begin(), randomSkinForBot.end(),
                                   [&](const SkinData& s) { return s.skinName == *usingSkin; });
            if (it != randomSkinForBot.end()) randomSkinForBot.erase(it);
        }
    }
    if (randomSkinForBot.empty()) return std::nullopt;
    // The first element of a shuffle on random keys, drawn in pool order, as FBUtils::PickRandom does.
    size_t pick = 0;
    // One key is drawn for each skin in the pool and the smallest wins. Keys ordered 5, 2, 9 pick
    // index 1; on a tie the earlier skin stays.
    Guid best = Guid::NewGuid();
    for (size_t i = 1; i < randomSkinForBot.size(); ++i) {
        Guid g = Guid::NewGuid();
        if (g < best) {
            best = g;
            pick = i;
        }
    }
    // The skin is copied out first, since erasing shifts the later entries into its place.
    SkinData skin = randomSkinForBot[pick];
    randomSkinForBot.erase(randomSkinForBot.begin() + static_cast<std::ptrdiff_t>(pick));
    return skin;
}

LevelData Catalogue::GetLevelData(int level) const {
    // With three authored levels, level 0 and level 1 both read entry 0, and level 4 gives index
    // 3, which is past the end and so is generated.
    const int i = std::max(level - 1, 0);
    if (static_cast<size_t>(i) < levelDatas.size()) return levelDatas[static_cast<size_t>(i)];
    LevelData generated;
    generated.winNestLevelRequire = kGeneratedWinNestLevel;
    generated.bots.reserve(kGeneratedBotTeams);
    for (int k = 0; k < kGeneratedBotTeams; ++k)
        generated.bots.push_back({static_cast<BotAntType>(Random::Range(1, kBotAntTypeCount + 1)), 1});
    return generated;
}

glm::vec4 Catalogue::GetAntColor(Faction faction) const {
    const int v = FactionValue(faction);
    // The sign is tested before the cast, because a negative value would turn into a huge index.
    // With no colours at all the fallback is white.
    if (v >= 0 && static_cast<size_t>(v) < antColors.size()) return antColors[static_cast<size_t>(v)];
    Log::Error("[ResourceController] no colour for faction {}", v);
    return antColors.empty() ? glm::vec4(1.f) : antColors.front();
}

AntMaterial Catalogue::GetAntMaterial(Faction faction) const {
    const int v = FactionValue(faction);
    if (v >= 0 && static_cast<size_t>(v) < antMaterials.size()) return antMaterials[static_cast<size_t>(v)];
    Log::Error("[ResourceController] no material for faction {}", v);
    return antMaterials.empty() ? AntMaterial{} : antMaterials.front();
}

MarkerShape Catalogue::GetFactionMarker(Faction faction) const {
    const int v = FactionValue(faction);
    if (v >= 0 && static_cast<size_t>(v) < factionMarkers.size()) return factionMarkers[static_cast<size_t>(v)];
    Log::Error("[ResourceController] no marker for faction {}", v);
    // Unlike colours and materials, an unknown faction gets no marker rather than entry 0's.
    return MarkerShape::NONE;
}

std::optional<SugarTemplate> Catalogue::GetSugarPrefab(int dataSize) const {
    for (const auto& s : sugarPrefabDatas)
        if (s.size == dataSize) return s.prefab;
    return std::nullopt;
}

std::optional<BotTemplate> Catalogue::GetBotAntPrefab(BotAntType type) const {
    for (const auto& b : antBotPrefabs)
        if (b.type == type) return b.prefab;
    return std::nullopt;
}

void Catalogue::IncreaseWinLevel() {
    // Past the nest table the winning total could not be summed.
    const int cap = static_cast<int>(nestLevelDatas.size());
    // With ten nest levels, 9 becomes 10 and 10 stays 10. Generated levels are not in this list
    // and keep their constant.
    for (auto& l : levelDatas) l.winNestLevelRequire = std::min(l.winNestLevelRequire + 1, cap);
}
