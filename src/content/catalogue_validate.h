#pragma once
// What the per-file validators of the catalogue share: the limits, and a checker that words each
// problem with the content file and the field an author would fix.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <spdlog/fmt/fmt.h>

#include "content/catalogue.h"
#include "content/content_files.h"
#include "platform/storage/json_reader.h"

namespace CatalogueChecks {
inline constexpr int kMaxNestLevels = 1000;
inline constexpr int kMaxLevels = 10000;
inline constexpr int kMaxSugarNeed = kNoNextLevelSugarNeed - 1;  // the top level's sentinel stays distinct
inline constexpr int kMaxAntCreate = 50;
inline constexpr size_t kMaxNameLength = 64;
inline constexpr size_t kMaxBotNameLength = 24;
inline constexpr int kMaxFactionEntries = 64;

inline std::string Num(float v) { return fmt::format("{}", v); }

class Checker {
public:
    Checker(LoadResult& result, const std::string& dir) : result_(result), dir_(dir) {}

    void Error(ContentFileIndex f, const std::string& field, std::string message) {
        result_.errors.push_back({ContentPath(dir_, f), field, std::move(message)});
    }
    void Warning(ContentFileIndex f, const std::string& field, std::string message) {
        result_.warnings.push_back({ContentPath(dir_, f), field, std::move(message)});
    }
    bool Range(ContentFileIndex f, const std::string& field, int v, int lo, int hi) {
        if (v >= lo && v <= hi) return true;
        Error(f, field, fmt::format("must be between {} and {}, got {}", lo, hi, v));
        return false;
    }
    bool Range(ContentFileIndex f, const std::string& field, float v, float lo, float hi) {
        if (v >= lo && v <= hi) return true;  // also false for NaN
        Error(f, field, "must be between " + Num(lo) + " and " + Num(hi) + ", got " + Num(v));
        return false;
    }
    void Color(ContentFileIndex f, const std::string& field, const glm::vec4& c) {
        for (int i = 0; i < 4; ++i)
            if (!(c[i] >= 0.f && c[i] <= 1.f)) {
                Error(f, field, "colour channels must be between 0 and 1");
                return;
            }
    }
    void Vec(ContentFileIndex f, const std::string& field, const float* v, int n, float lo, float hi) {
        for (int i = 0; i < n; ++i) Range(f, JsonReader::Element(field, static_cast<size_t>(i)), v[i], lo, hi);
    }
    void Size(ContentFileIndex f, const std::string& field, size_t n, size_t lo, size_t hi, const std::string& why) {
        if (n < lo) Error(f, field, fmt::format("has {} entries; needs at least {}{}", n, lo, why));
        else if (n > hi) Error(f, field, fmt::format("has {} entries; at most {} allowed", n, hi));
    }
    // Unique, non-empty names of at most maxLength characters; markup excluded where shown as rich text.
    template <class T, class F>
    void Names(ContentFileIndex f, const std::string& list, const std::vector<T>& items, F&& nameOf,
               const char* key, size_t maxLength, bool plainText) {
        std::set<std::string> seen;
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string& name = nameOf(items[i]);
            std::string field = JsonReader::Element(list, i);
            if (key) field = JsonReader::Member(field, key);
            if (name.empty()) Error(f, field, "must not be empty");
            else if (name.size() > maxLength)
                Error(f, field, fmt::format("is longer than {} characters", maxLength));
            else if (plainText && name.find_first_of("<>") != std::string::npos)
                Error(f, field, "must not contain '<' or '>' (the UI reads them as markup)");
            else if (!seen.insert(name).second) Error(f, field, "\"" + name + "\" is used twice");
        }
    }

private:
    LoadResult& result_;
    const std::string& dir_;
};

// Proportions closer than this do not tell two ants apart at play distance.
inline constexpr float kVisibleProportion = 0.15f;

inline bool LooksAlike(const SkinModel& a, const SkinModel& b) {
    auto near = [](float x, float y) { return std::fabs(x - y) < kVisibleProportion; };
    return a.stripes == b.stripes && a.antennae == b.antennae && a.bigEyes == b.bigEyes && near(a.length, b.length) &&
           near(a.headSize, b.headSize) && near(a.abdomenSize, b.abdomenSize) && near(a.legLength, b.legLength);
}

inline int TeamsOf(const std::vector<BotNumData>& bots) {
    int n = 0;
    for (const auto& b : bots) n += std::max(b.num, 0);
    return n;
}

// Whether file f read cleanly; limits are checked only on what was read.
inline bool WasRead(unsigned readFiles, ContentFileIndex f) { return (readFiles >> f) & 1u; }

// The nest level table (nest_levels.json).
void ValidateNestLevels(const Catalogue& cat, Checker& c, unsigned readFiles);
// The bot templates (bots.json).
void ValidateBots(const Catalogue& cat, Checker& c, unsigned readFiles);
// The level line-ups (levels.json).
void ValidateLevels(const Catalogue& cat, Checker& c, unsigned readFiles);
// Skins and hats (skins.json).
void ValidateSkins(const Catalogue& cat, Checker& c, unsigned readFiles);
// Team colours and markers (factions.json).
void ValidateFactions(const Catalogue& cat, Checker& c, unsigned readFiles);
// The sugar cube templates (sugar.json).
void ValidateSugar(const Catalogue& cat, Checker& c, unsigned readFiles);
// The bot teams' names (bot_names.json).
void ValidateBotNames(const Catalogue& cat, Checker& c, unsigned readFiles);
// The ant and nest templates (templates.json).
void ValidateTemplates(const Catalogue& cat, Checker& c, unsigned readFiles);
// The scene values (scene.json).
void ValidateScene(const Catalogue& cat, Checker& c, unsigned readFiles);
// The ants' animator controller (ant_animator.json).
void ValidateAnimator(const Catalogue& cat, Checker& c, unsigned readFiles);
}  // namespace CatalogueChecks
