// The limits the game relies on, checked on a whole catalogue.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <spdlog/fmt/fmt.h>

#include "content/catalogue.h"
#include "content/content_files.h"
#include "content/json_reader.h"

namespace {
constexpr int kMaxNestLevels = 1000;
constexpr int kMaxLevels = 10000;
constexpr int kMaxSugarNeed = kNoNextLevelSugarNeed - 1;  // the top level's sentinel stays distinct
constexpr int kMaxAntCreate = 50;
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxBotNameLength = 24;
constexpr int kMaxFactionEntries = 64;

std::string Num(float v) { return fmt::format("{}", v); }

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
constexpr float kVisibleProportion = 0.15f;

bool LooksAlike(const SkinModel& a, const SkinModel& b) {
    auto near = [](float x, float y) { return std::fabs(x - y) < kVisibleProportion; };
    return a.stripes == b.stripes && a.antennae == b.antennae && a.bigEyes == b.bigEyes && near(a.length, b.length) &&
           near(a.headSize, b.headSize) && near(a.abdomenSize, b.abdomenSize) && near(a.legLength, b.legLength);
}

int TeamsOf(const std::vector<BotNumData>& bots) {
    int n = 0;
    for (const auto& b : bots) n += std::max(b.num, 0);
    return n;
}
}  // namespace

void Catalogue::Validate(LoadResult& result, const std::string& dir) const {
    Validate(result, dir, ~0u);
}

void Catalogue::Validate(LoadResult& result, const std::string& dir, unsigned readFiles) const {
    Checker c(result, dir);
    auto read = [readFiles](ContentFileIndex f) { return (readFiles >> f) & 1u; };

    if (read(NEST_LEVELS_FILE)) {
        const auto F = NEST_LEVELS_FILE;
        c.Size(F, "nestLevelDatas", nestLevelDatas.size(), kGeneratedWinNestLevel, kMaxNestLevels,
               " (generated levels are won at nest level 10)");
        for (size_t i = 0; i < nestLevelDatas.size(); ++i) {
            const std::string p = JsonReader::Element("nestLevelDatas", i);
            // Entry 0 only counts in the winning total; a later 0 would level a nest up for nothing.
            c.Range(F, p + ".sugarNeed", nestLevelDatas[i].sugarNeed, i == 0 ? 0 : 1, kMaxSugarNeed);
            c.Range(F, p + ".antCreate", nestLevelDatas[i].antCreate, 0, kMaxAntCreate);
        }
    }

    if (read(BOTS_FILE)) {
        const auto F = BOTS_FILE;
        std::set<BotAntType> seen;
        for (size_t i = 0; i < antBotPrefabs.size(); ++i) {
            const auto& b = antBotPrefabs[i];
            const std::string p = JsonReader::Element("antBotPrefabs", i);
            if (b.type == BotAntType::NONE || ParseBotAntType(BotAntTypeName(b.type)) != b.type) {
                c.Error(F, p + ".type", "unknown bot type \"" + BotAntTypeName(b.type) + "\"");
                continue;
            }
            if (!seen.insert(b.type).second) {
                c.Error(F, p + ".type", "a second template for " + BotAntTypeName(b.type));
                continue;
            }
            const std::string m = p + ".prefab";
            c.Range(F, m + ".timeToBack", b.prefab.timeToBack, 0.f, 600.f);
            c.Range(F, m + ".changeSugarTime", b.prefab.changeSugarTime, 0.1f, 600.f);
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

    if (read(LEVELS_FILE)) {
        const auto F = LEVELS_FILE;
        c.Size(F, "levelDatas", levelDatas.size(), 1, kMaxLevels, "");
        auto checkBots = [&](const std::vector<BotNumData>& bots, const std::string& path) {
            for (size_t k = 0; k < bots.size(); ++k) {
                const std::string p = JsonReader::Element(path, k);
                const BotAntType t = bots[k].type;
                if (t == BotAntType::NONE || ParseBotAntType(BotAntTypeName(t)) != t)
                    c.Error(F, p + ".type", "unknown bot type \"" + BotAntTypeName(t) + "\"");
                else if (read(BOTS_FILE) && !GetBotAntPrefab(t))
                    c.Error(F, p + ".type", "no bot template for " + BotAntTypeName(t) + " in bots.json");
                c.Range(F, p + ".num", bots[k].num, 1, kMaxAuthoredBotTeams);
            }
        };
        for (size_t i = 0; i < levelDatas.size(); ++i) {
            const LevelData& l = levelDatas[i];
            const std::string p = JsonReader::Element("levelDatas", i);
            checkBots(l.bots, p + ".bots");
            if (l.randomBots.size() == 1)
                c.Error(F, p + ".randomBots", "holds one alternative; needs none or at least two");
            else if (l.randomBots.size() > 2)
                c.Warning(F, p + ".randomBots", "only the first two alternatives are ever played");
            int largestAlternative = 0;
            for (size_t a = 0; a < l.randomBots.size(); ++a) {
                const std::string ap = JsonReader::Element(p + ".randomBots", a);
                c.Range(F, ap + ".percent", l.randomBots[a].percent, 0.f, 100.f);
                checkBots(l.randomBots[a].bots, ap + ".bots");
                if (a < 2) largestAlternative = std::max(largestAlternative, TeamsOf(l.randomBots[a].bots));
            }
            const int teams = TeamsOf(l.bots) + largestAlternative;
            if (teams > kMaxAuthoredBotTeams)
                c.Error(F, p, fmt::format("lines up {} bot teams; at most {} (factions 2 to 10)", teams,
                                          kMaxAuthoredBotTeams));
            const std::string wp = p + ".winNestLevelRequire";
            if (l.winNestLevelRequire < 1) {
                c.Error(F, wp, fmt::format("must be at least 1, got {}", l.winNestLevelRequire));
            } else if (read(NEST_LEVELS_FILE)) {
                if (static_cast<size_t>(l.winNestLevelRequire) > nestLevelDatas.size())
                    c.Error(F, wp, fmt::format("is {}, but the nest level table in nest_levels.json has only {} entries",
                                               l.winNestLevelRequire, nestLevelDatas.size()));
                // Every entry past the first needs sugar, so only a win at the first level can cost nothing.
                else if (l.winNestLevelRequire == 1 && !nestLevelDatas.empty() && nestLevelDatas[0].sugarNeed <= 0)
                    c.Error(F, wp, "the winning sugar total would be 0");
            }
        }
    }

    if (read(SKINS_FILE)) {
        const auto F = SKINS_FILE;
        c.Size(F, "antSkins", antSkins.size(), 2, 1000, " (the bots' pool leaves out the player's skin)");
        c.Size(F, "hatSkins", hatSkins.size(), 1, 1000, " (every bot team wears one)");
        c.Names(F, "antSkins", antSkins, [](const SkinData& s) -> const std::string& { return s.skinName; },
                "skinName", kMaxNameLength, false);
        c.Names(F, "hatSkins", hatSkins, [](const HatData& h) -> const std::string& { return h.hatName; },
                "hatName", kMaxNameLength, false);
        for (size_t i = 0; i < antSkins.size(); ++i) {
            const SkinModel& m = antSkins[i].prefab;
            const std::string p = JsonReader::Element("antSkins", i) + ".prefab";
            for (auto [key, col] : {std::pair{"bodyColor", m.bodyColor}, {"legColor", m.legColor},
                                    {"stripeColor", m.stripeColor}, {"eyeColor", m.eyeColor}})
                c.Color(F, p + "." + key, col);
            c.Range(F, p + ".stripes", m.stripes, 0, 4);
            c.Range(F, p + ".length", m.length, 0.6f, 1.5f);
            c.Range(F, p + ".headSize", m.headSize, 0.6f, 1.5f);
            c.Range(F, p + ".abdomenSize", m.abdomenSize, 0.6f, 1.5f);
            c.Range(F, p + ".legLength", m.legLength, 0.6f, 1.5f);
            for (size_t j = 0; j < i; ++j)
                if (LooksAlike(m, antSkins[j].prefab)) {
                    c.Error(F, p, fmt::format("looks like antSkins[{}] but for its colours; skins must also differ "
                                              "by stripes, eyes, antennae or proportions", j));
                    break;
                }
        }
        if (antSkins.size() < static_cast<size_t>(kGeneratedBotTeams + 1))
            c.Warning(F, "antSkins", fmt::format("has {} skins; the ten bots of a generated level will share some",
                                                 antSkins.size()));
        for (size_t i = 0; i < hatSkins.size(); ++i) {
            if (!hatSkins[i].prefab) continue;
            const HatModel& m = *hatSkins[i].prefab;
            const std::string p = JsonReader::Element("hatSkins", i) + ".prefab";
            c.Color(F, p + ".color", m.color);
            c.Color(F, p + ".accentColor", m.accentColor);
            c.Range(F, p + ".size", m.size, 0.1f, 1.5f);
            for (size_t j = 0; j < i; ++j)
                if (hatSkins[j].prefab && hatSkins[j].prefab->shape == m.shape) {
                    c.Error(F, p + ".shape", fmt::format("\"{}\" is also the shape of hatSkins[{}]; hats must differ "
                                                         "by shape", HatShapeName(m.shape), j));
                    break;
                }
        }
    }

    if (read(FACTIONS_FILE)) {
        const auto F = FACTIONS_FILE;
        c.Size(F, "antColors", antColors.size(), kMaxFactionValue + 1, kMaxFactionEntries,
               " (faction 0 and eleven teams: a generated level numbers its bots 2 to 11)");
        if (factionMarkers.size() != antColors.size() || antMaterials.size() != antColors.size())
            c.Error(F, "antColors", "colours, markers and materials differ in number");
        for (size_t i = 0; i < antColors.size(); ++i) {
            const std::string p = JsonReader::Element("antColors", i);
            c.Color(F, p + ".color", antColors[i]);
            if (i == 0 || i >= factionMarkers.size()) continue;
            if (factionMarkers[i] == MarkerShape::NONE) c.Error(F, p + ".marker", "a team needs a marker shape");
            for (size_t j = 1; j < i; ++j) {
                if (antColors[j] == antColors[i])
                    c.Error(F, p + ".color", fmt::format("same colour as faction {}", j));
                if (factionMarkers[i] != MarkerShape::NONE && factionMarkers[j] == factionMarkers[i])
                    c.Error(F, p + ".marker", fmt::format("same marker as faction {}", j));
            }
        }
    }

    if (read(SUGAR_FILE)) {
        const auto F = SUGAR_FILE;
        std::set<int> sizes;
        for (size_t i = 0; i < sugarPrefabDatas.size(); ++i) {
            const auto& s = sugarPrefabDatas[i];
            const std::string p = JsonReader::Element("sugarPrefabDatas", i);
            if (c.Range(F, p + ".size", s.size, 1, 100) && !sizes.insert(s.size).second)
                c.Error(F, p + ".size", fmt::format("a second template of size {}", s.size));
            if (s.prefab.score != s.size)
                c.Error(F, p + ".prefab.score", fmt::format("must equal the size {}, got {}", s.size, s.prefab.score));
            c.Range(F, p + ".prefab.height", s.prefab.height, 0.001f, 5.f);
            c.Range(F, p + ".prefab.cubeSize", s.prefab.cubeSize, 0.01f, 5.f);
            c.Range(F, p + ".prefab.despawnDelay", s.prefab.despawnDelay, 0.f, 60.f);
            c.Range(F, p + ".prefab.shadowSize", s.prefab.shadowSize, 0.f, 10.f);
            c.Color(F, p + ".prefab.color", s.prefab.color);
        }
        if (!sizes.count(1)) c.Error(F, "sugarPrefabDatas", "no template of size 1 (the sugar field is made of them)");
    }

    if (read(BOT_NAMES_FILE)) {
        const auto F = BOT_NAMES_FILE;
        c.Size(F, "botNames", botNames.size(), kGeneratedBotTeams, 1000, " (a generated level has ten bot teams)");
        c.Names(F, "botNames", botNames, [](const std::string& s) -> const std::string& { return s; }, nullptr,
                kMaxBotNameLength, true);
    }

    if (read(TEMPLATES_FILE)) {
        const auto F = TEMPLATES_FILE;
        const AntChildTemplate& a = followerTemplate;
        c.Range(F, "antChild.speed", a.speed, 0.1f, 50.f);
        c.Range(F, "antChild.acceleration", a.acceleration, 0.1f, 1000.f);
        c.Range(F, "antChild.angularSpeed", a.angularSpeed, 1.f, 10000.f);
        c.Range(F, "antChild.agentRadius", a.agentRadius, 0.01f, 5.f);
        c.Range(F, "antChild.agentHeight", a.agentHeight, 0.01f, 5.f);
        c.Range(F, "antChild.bodyRadius", a.bodyRadius, 0.01f, 5.f);
        c.Range(F, "antChild.modelScale", a.modelScale, 0.05f, 10.f);
        c.Range(F, "antChild.sugarHolderHeight", a.sugarHolderHeight, 0.f, 10.f);
        c.Range(F, "antChild.arrowHeight", a.arrowHeight, 0.f, 10.f);
        const MainAntTemplate& m = leaderTemplate;
        c.Range(F, "mainAnt.speed", m.speed, 0.1f, 50.f);
        c.Range(F, "mainAnt.heavySpeed", m.heavySpeed, 0.1f, 50.f);
        c.Range(F, "mainAnt.acceleration", m.acceleration, 0.1f, 1000.f);
        c.Range(F, "mainAnt.angularSpeed", m.angularSpeed, 1.f, 10000.f);
        c.Range(F, "mainAnt.agentRadius", m.agentRadius, 0.01f, 5.f);
        c.Range(F, "mainAnt.agentHeight", m.agentHeight, 0.01f, 5.f);
        c.Range(F, "mainAnt.distanceStop", m.distanceStop, 0.1f, 10.f);
        c.Range(F, "mainAnt.distanceStopNest", m.distanceStopNest, 0.1f, 10.f);
        c.Range(F, "mainAnt.bodyRadius", m.bodyRadius, 0.01f, 5.f);
        c.Range(F, "mainAnt.modelScale", m.modelScale, 0.05f, 10.f);
        c.Range(F, "mainAnt.sugarHolderHeight", m.sugarHolderHeight, 0.f, 10.f);
        c.Range(F, "mainAnt.labelHeight", m.labelHeight, 0.f, 10.f);
        c.Range(F, "mainAnt.teamColliderRadius", m.teamColliderRadius, 0.1f, 20.f);
        c.Range(F, "mainAnt.takeTimeIter", m.takeTimeIter, 0.01f, 60.f);
        c.Range(F, "mainAnt.lineWidth", m.lineWidth, 0.f, 5.f);
        c.Color(F, "mainAnt.lineColor", m.lineColor);
        c.Size(F, "mainAnt.childTargets", m.childTargets.size(), 1, 64, " (followers walk to these slots)");
        for (size_t i = 0; i < m.childTargets.size(); ++i)
            c.Vec(F, JsonReader::Element("mainAnt.childTargets", i), &m.childTargets[i].x, 3, -10.f, 10.f);
        if (a.speed < m.speed)
            c.Warning(F, "antChild.speed", "slower than mainAnt.speed: followers will fall behind their leader");
        const NestTemplate& n = nestTemplate;
        c.Range(F, "nest.sugarCapacity", n.sugarCapacity, 1, 1000);
        c.Range(F, "nest.triggerRadius", n.triggerRadius, 0.1f, 20.f);
        c.Range(F, "nest.moundRadius", n.moundRadius, 0.1f, 20.f);
        c.Range(F, "nest.moundHeight", n.moundHeight, 0.f, 20.f);
        c.Range(F, "nest.markerSize", n.markerSize, 0.01f, 20.f);
        c.Color(F, "nest.moundColor", n.moundColor);
        c.Color(F, "scoreItem.myColor", scoreItemTemplate.myColor);
    }

    if (read(SCENE_FILE)) {
        const auto F = SCENE_FILE;
        const SceneValues& s = sceneValues;
        c.Vec(F, "groundSize", &s.groundSize.x, 2, 1.f, 1000.f);
        if (s.mapScale.size() != 3)
            c.Error(F, "mapScale", fmt::format("has {} entries; needs 3 (levels 1-3, 4-6, 7 on)", s.mapScale.size()));
        for (size_t i = 0; i < s.mapScale.size(); ++i)
            c.Vec(F, JsonReader::Element("mapScale", i), &s.mapScale[i].x, 2, 0.1f, 10.f);
        c.Range(F, "sugarRegenTime", s.sugarRegenTime, 0.1f, 600.f);
        const CameraFollowValues& cam = s.cameraFollow;
        c.Vec(F, "cameraFollow.initialRotation", &cam.initialRotation.x, 3, -360.f, 360.f);
        c.Range(F, "cameraFollow.initialFieldOfView", cam.initialFieldOfView, 1.f, 179.f);
        c.Vec(F, "cameraFollow.startPositionMoveCam", &cam.startPositionMoveCam.x, 3, -1000.f, 1000.f);
        c.Vec(F, "cameraFollow.endPositionMoveCam", &cam.endPositionMoveCam.x, 3, -1000.f, 1000.f);
        c.Vec(F, "cameraFollow.startPosition", &cam.startPosition.x, 3, -1000.f, 1000.f);
        c.Vec(F, "cameraFollow.startRotation", &cam.startRotation.x, 3, -360.f, 360.f);
        c.Range(F, "cameraFollow.startSize", cam.startSize, 1.f, 179.f);
    }

    if (read(ANIMATOR_FILE)) {
        const auto F = ANIMATOR_FILE;
        if (!antAnimController) {
            c.Error(F, "", "no controller");
        } else {
            const int run = antAnimController->FindParameter("Run");
            if (run < 0 || antAnimController->parameters[static_cast<size_t>(run)].type != AnimatorParameterType::Bool)
                c.Error(F, "parameters", "needs the bool parameter \"Run\" (set while an ant walks)");
            if (antAnimController->FindState("Win") < 0)
                c.Error(F, "states", "needs the state \"Win\" (played when a colony wins)");
        }
    }
}
