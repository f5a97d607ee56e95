// Reading the content files into a Catalogue: shapes and types here, limits in Validate.
#include <string>

#include "content/catalogue.h"
#include "content/content_reader.h"
#include "content/content_files.h"

namespace {
using json = nlohmann::json;

// NONE has no row, so this table offers content files no spelling for it.
constexpr std::pair<const char*, BotAntType> kBotTypes[] = {
    {"DUMB", BotAntType::DUMB},
    {"HARRASER", BotAntType::HARRASER},
    {"HALF_BUILDER", BotAntType::HALF_BUILDER},
    {"FULL_BUILDER", BotAntType::FULL_BUILDER},
    {"RANDOM_BUILDER", BotAntType::RANDOM_BUILDER},
    {"OPTIMIZER", BotAntType::OPTIMIZER},
};
constexpr std::pair<const char*, HatShape> kHatShapes[] = {
    {"top_hat", HatShape::TOP_HAT}, {"cap", HatShape::CAP},       {"crown", HatShape::CROWN},
    {"party_cone", HatShape::PARTY_CONE}, {"beanie", HatShape::BEANIE}, {"helmet", HatShape::HELMET},
    {"bow", HatShape::BOW},
};
// Unlike the bot types, NONE is listed here, so a faction entry can state outright that it has no
// marker.
constexpr std::pair<const char*, MarkerShape> kMarkers[] = {
    {"none", MarkerShape::NONE},         {"circle", MarkerShape::CIRCLE},   {"square", MarkerShape::SQUARE},
    {"triangle", MarkerShape::TRIANGLE}, {"diamond", MarkerShape::DIAMOND}, {"star", MarkerShape::STAR},
    {"cross", MarkerShape::CROSS},       {"hexagon", MarkerShape::HEXAGON}, {"ring", MarkerShape::RING},
    {"pentagon", MarkerShape::PENTAGON}, {"plus", MarkerShape::PLUS},       {"triangle_down", MarkerShape::TRIANGLE_DOWN},
};


// Reads each element of root[key] (an array) with read(element, path); false when any failed.
template <class T, class F>
bool ReadList(JsonReader& r, const json& root, const char* key, std::vector<T>& out, F&& read) {
    // The key sits at the top of the file, so the parent path is empty and element paths start
    // with the key itself. Without an array the list stays as it was and the read fails.
    const json* arr = r.Array(root, "", key);
    if (!arr) return false;
    bool ok = true;
    for (size_t i = 0; i < arr->size(); ++i) {
        T item{};
        // A bad element is left out but the loop goes on, so one load can report problems in
        // several elements. If element 1 of three fails, out holds two items and element 2 sits at
        // index 1; the false result then keeps this file out of the limit checks.
        if (read((*arr)[i], JsonReader::Element(key, i), item)) out.push_back(std::move(item));
        else ok = false;
    }
    return ok;
}

bool ReadBotNums(JsonReader& r, const json& obj, const std::string& field, const char* key,
                 std::vector<BotNumData>& out, bool required) {
    const json* arr = r.Array(obj, field, key, required);
    // Array gives null both for a missing key and for a value that is not an array. When the list
    // is optional, Find tells the two apart: a missing key passes, a value of the wrong type
    // fails. When it is required, either case fails.
    if (!arr) return !required && !r.Find(obj, field, key, false);
    const std::string path = JsonReader::Member(field, key);
    bool ok = true;
    for (size_t i = 0; i < arr->size(); ++i) {
        const json& e = (*arr)[i];
        const std::string p = JsonReader::Element(path, i);
        BotNumData b;
        bool good = r.Object(e, p, {"type", "num"});
        if (good) {
            // The read stands to the left of && so that it runs even when an earlier field has
            // failed. With the operands swapped, a bad type would hide a bad num until the next
            // load. The other readers keep the same order for the same reason.
            good = r.Enum(e, p, "type", b.type, kBotTypes, "bot type") && good;
            good = r.Int(e, p, "num", b.num) && good;
        }
        // A pair enters the list only when both its type and its number were read, so no
        // half-filled entry is stored.
        if (good) out.push_back(b);
        ok = ok && good;
    }
    return ok;
}

// Fills levelDatas in file order, which matters because GetLevelData finds a level by its
// position: entry 0 is level 1. Limits on the numbers are not tested here.
bool ReadLevels(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"levelDatas"})) return false;
    return ReadList(r, root, "levelDatas", c.levelDatas, [&r](const json& e, const std::string& p, LevelData& l) {
        if (!r.Object(e, p, {"bots", "randomBots", "winNestLevelRequire"})) return false;
        bool ok = r.Int(e, p, "winNestLevelRequire", l.winNestLevelRequire);
        ok = ReadBotNums(r, e, p, "bots", l.bots, true) && ok;
        // The alternatives are optional, and a level without them keeps an empty list. A null
        // result may also mean a value of the wrong type, which the else branch catches.
        if (const json* alts = r.Array(e, p, "randomBots", false)) {
            const std::string ap = JsonReader::Member(p, "randomBots");
            for (size_t i = 0; i < alts->size(); ++i) {
                const json& a = (*alts)[i];
                const std::string aip = JsonReader::Element(ap, i);
                RandomBotPercent alt;
                bool good = r.Object(a, aip, {"percent", "bots"});
                if (good) {
                    good = r.Float(a, aip, "percent", alt.percent) && good;
                    good = ReadBotNums(r, a, aip, "bots", alt.bots, true) && good;
                }
                // An alternative is kept only when its percent and its whole bot list were read. A
                // bad one fails the level but does not stop the alternatives after it from being
                // read.
                if (good) l.randomBots.push_back(std::move(alt));
                ok = ok && good;
            }
        } else if (r.Find(e, p, "randomBots", false)) {
            ok = false;  // present but not an array: already reported
        }
        return ok;
    });
}

bool ReadNestLevels(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"nestLevelDatas"})) return false;
    // Entries are stored in file order, and the size of this table later caps the winning nest
    // level in IncreaseWinLevel.
    return ReadList(r, root, "nestLevelDatas", c.nestLevelDatas,
                    [&r](const json& e, const std::string& p, NestLevelData& n) {
                        if (!r.Object(e, p, {"sugarNeed", "antCreate"})) return false;
                        bool ok = r.Int(e, p, "sugarNeed", n.sugarNeed);
                        return r.Int(e, p, "antCreate", n.antCreate) && ok;
                    });
}

// Each of the eleven keys appears twice, once in the list given to Object and once in a read call,
// so a new field belongs in both places. The model is filled in place, and after a failure it may
// be partly read; the caller then drops the whole skin.
bool ReadSkinModel(JsonReader& r, const json& e, const std::string& p, SkinModel& m) {
    if (!r.Object(e, p, {"bodyColor", "legColor", "stripeColor", "eyeColor", "stripes", "length", "headSize",
                         "abdomenSize", "legLength", "antennae", "bigEyes"}))
        return false;
    bool ok = r.Color(e, p, "bodyColor", m.bodyColor);
    ok = r.Color(e, p, "legColor", m.legColor) && ok;
    ok = r.Color(e, p, "stripeColor", m.stripeColor) && ok;
    ok = r.Color(e, p, "eyeColor", m.eyeColor) && ok;
    ok = r.Int(e, p, "stripes", m.stripes) && ok;
    ok = r.Float(e, p, "length", m.length) && ok;
    ok = r.Float(e, p, "headSize", m.headSize) && ok;
    ok = r.Float(e, p, "abdomenSize", m.abdomenSize) && ok;
    ok = r.Float(e, p, "legLength", m.legLength) && ok;
    ok = r.Bool(e, p, "antennae", m.antennae) && ok;
    return r.Bool(e, p, "bigEyes", m.bigEyes) && ok;
}

bool ReadHatModel(JsonReader& r, const json& e, const std::string& p, HatModel& m) {
    if (!r.Object(e, p, {"shape", "color", "accentColor", "size"})) return false;
    bool ok = r.Enum(e, p, "shape", m.shape, kHatShapes, "hat shape");
    ok = r.Color(e, p, "color", m.color) && ok;
    ok = r.Color(e, p, "accentColor", m.accentColor) && ok;
    return r.Float(e, p, "size", m.size) && ok;
}

bool ReadSkins(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"antSkins", "hatSkins"})) return false;
    bool ok = ReadList(r, root, "antSkins", c.antSkins, [&r](const json& e, const std::string& p, SkinData& s) {
        if (!r.Object(e, p, {"skinName", "prefab"})) return false;
        bool good = r.String(e, p, "skinName", s.skinName);
        const json* m = r.Find(e, p, "prefab");
        // The name has already been read by now, so a bad name does not hide errors in the model.
        // The null test must come first, because m is dereferenced in the call.
        return (m && ReadSkinModel(r, *m, JsonReader::Member(p, "prefab"), s.prefab)) && good;
    });
    // The hats are read even when the skin list failed, since ok is tested only after the call.
    ok = ReadList(r, root, "hatSkins", c.hatSkins, [&r](const json& e, const std::string& p, HatData& h) {
        if (!r.Object(e, p, {"hatName", "prefab"})) return false;
        bool good = r.String(e, p, "hatName", h.hatName);
        const json* m = r.Find(e, p, "prefab");
        // The hat model is read into a local and handed to h only once it is complete, so h never
        // holds a half-read one.
        HatModel model;
        if (!m || !ReadHatModel(r, *m, JsonReader::Member(p, "prefab"), model)) return false;
        h.prefab = model;
        return good;
    }) && ok;
    return ok;
}

// Fills three lists that Catalogue indexes by faction value, so entry i has to describe faction i.
// It runs its own loop instead of ReadList because one element feeds all three lists and its
// number is compared with its position.
bool ReadFactions(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"antColors"})) return false;
    const json* arr = r.Array(root, "", "antColors");
    if (!arr) return false;
    bool ok = true;
    for (size_t i = 0; i < arr->size(); ++i) {
        const json& e = (*arr)[i];
        const std::string p = JsonReader::Element("antColors", i);
        int32_t faction = -1;
        glm::vec4 color{1.f};
        MarkerShape marker = MarkerShape::NONE;
        bool good = r.Object(e, p, {"faction", "color", "marker"});
        if (good) {
            good = r.Int(e, p, "faction", faction) && good;
            good = r.Color(e, p, "color", color) && good;
            good = r.Enum(e, p, "marker", marker, kMarkers, "marker shape") && good;
        }
        // The position is checked only when the entry was read properly, so a faulty number does
        // not bring a second, misleading error. An entry at position 1 that says faction 2 is
        // reported as "entry 1 must be faction 1, got 2".
        if (good && faction != static_cast<int32_t>(i)) {
            r.Error(JsonReader::Member(p, "faction"),
                    "entry " + std::to_string(i) + " must be faction " + std::to_string(i) + ", got " +
                        std::to_string(faction));
            good = false;
        }
        if (good) {
            // The three lists grow together, so one index fits all of them. A rejected entry is
            // left out of all three, and the material takes the same colour as the faction.
            c.antColors.push_back(color);
            c.factionMarkers.push_back(marker);
            c.antMaterials.push_back(AntMaterial{color});
        }
        ok = ok && good;
    }
    return ok;
}

bool ReadBots(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"antBotPrefabs"})) return false;
    return ReadList(r, root, "antBotPrefabs", c.antBotPrefabs,
                    [&r](const json& e, const std::string& p, BotAntPrefabData& b) {
        if (!r.Object(e, p, {"type", "prefab"})) return false;
        // The type is read first and a failure ends the entry at once, because the type decides
        // which of the values below are required.
        if (!r.Enum(e, p, "type", b.type, kBotTypes, "bot type")) return false;
        const json* m = r.Find(e, p, "prefab");
        const std::string mp = JsonReader::Member(p, "prefab");
        if (!m || !r.Object(*m, mp, {"timeToBack", "changeSugarTime", "percentToBack", "delayWhenIdle", "speed",
                                     "distanceStop"}))
            return false;
        // Each strategy reads its own values; the others would be silently ignored.
        const bool builder = b.type == BotAntType::HALF_BUILDER || b.type == BotAntType::FULL_BUILDER;
        // DUMB and OPTIMIZER are timed only, the half and full builders are both timed and
        // builder, and HARRASER and RANDOM_BUILDER are neither.
        const bool timed = b.type != BotAntType::HARRASER && b.type != BotAntType::RANDOM_BUILDER;
        const std::string name = BotAntTypeName(b.type);
        // A value that the type does not use brings a warning and leaves ok alone. A DUMB bot with
        // percentToBack is warned about, for example, but not turned away on that account.
        auto unused = [&](const char* key, bool used) {
            if (!used && r.Find(*m, mp, key, false))
                r.Warning(JsonReader::Member(mp, key), std::string("not used by ") + name);
        };
        unused("timeToBack", timed);
        unused("percentToBack", builder);
        unused("delayWhenIdle", b.type == BotAntType::DUMB);
        BotTemplate& t = b.prefab;
        // The last argument says whether the key is required, and it is the same flag that decides
        // the warning above. So timeToBack must be given for an OPTIMIZER and may be left out for
        // a HARRASER.
        bool ok = r.Float(*m, mp, "timeToBack", t.timeToBack, timed);
        ok = r.Float(*m, mp, "changeSugarTime", t.changeSugarTime) && ok;
        ok = r.Float(*m, mp, "percentToBack", t.percentToBack, builder) && ok;
        // This one is not required for any type, not even DUMB, the only type for which it brings
        // no warning.
        ok = r.Float(*m, mp, "delayWhenIdle", t.delayWhenIdle, false) && ok;
        ok = r.Float(*m, mp, "speed", t.speed) && ok;
        return r.Float(*m, mp, "distanceStop", t.distanceStop) && ok;
    });
}

bool ReadSugar(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"sugarPrefabDatas"})) return false;
    return ReadList(r, root, "sugarPrefabDatas", c.sugarPrefabDatas,
                    [&r](const json& e, const std::string& p, SugarPrefabData& s) {
        if (!r.Object(e, p, {"size", "prefab"})) return false;
        // The size is the key that GetSugarPrefab compares with, and it is stored apart from the
        // template. Its result is carried in ok, so a bad size still lets the template's fields be
        // read and reported.
        bool ok = r.Int(e, p, "size", s.size);
        const json* m = r.Find(e, p, "prefab");
        const std::string mp = JsonReader::Member(p, "prefab");
        if (!m || !r.Object(*m, mp, {"score", "height", "cubeSize", "despawnDelay", "color", "shadowSize"}))
            return false;
        // A reference into the element itself, so the values land in the item that ReadList moves
        // into the catalogue.
        SugarTemplate& t = s.prefab;
        ok = r.Int(*m, mp, "score", t.score) && ok;
        ok = r.Float(*m, mp, "height", t.height) && ok;
        ok = r.Float(*m, mp, "cubeSize", t.cubeSize) && ok;
        ok = r.Float(*m, mp, "despawnDelay", t.despawnDelay) && ok;
        ok = r.Color(*m, mp, "color", t.color) && ok;
        return r.Float(*m, mp, "shadowSize", t.shadowSize) && ok;
    });
}

bool ReadBotNames(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"botNames"})) return false;
    // The elements are bare strings, not objects, so the value itself is read instead of a key
    // inside it.
    return ReadList(r, root, "botNames", c.botNames,
                    [&r](const json& e, const std::string& p, std::string& s) { return r.StringValue(e, p, s); });
}

// Reads four sections, one after the other, straight into the catalogue's templates. A section
// that is missing or malformed clears ok and the next is still read, so one load can report errors
// in several of them. After a failure the templates may hold a mix of new and starting values,
// which is harmless only because LoadFromDirectory works on a local catalogue.
bool ReadTemplates(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"antChild", "mainAnt", "nest", "scoreItem"})) return false;
    bool ok = true;
    if (const json* e = r.Find(root, "", "antChild")) {
        const std::string p = "antChild";
        AntChildTemplate& t = c.followerTemplate;
        if (r.Object(*e, p, {"speed", "acceleration", "angularSpeed", "agentRadius", "agentHeight", "bodyRadius",
                             "modelScale", "sugarHolderHeight", "arrowHeight"})) {
            // Each read is combined with the ok of the sections and fields before it, so a later
            // success cannot cancel an earlier failure.
            ok = r.Float(*e, p, "speed", t.speed) && ok;
            ok = r.Float(*e, p, "acceleration", t.acceleration) && ok;
            ok = r.Float(*e, p, "angularSpeed", t.angularSpeed) && ok;
            ok = r.Float(*e, p, "agentRadius", t.agentRadius) && ok;
            ok = r.Float(*e, p, "agentHeight", t.agentHeight) && ok;
            ok = r.Float(*e, p, "bodyRadius", t.bodyRadius) && ok;
            ok = r.Float(*e, p, "modelScale", t.modelScale) && ok;
            ok = r.Float(*e, p, "sugarHolderHeight", t.sugarHolderHeight) && ok;
            ok = r.Float(*e, p, "arrowHeight", t.arrowHeight) && ok;
        } else ok = false;
    } else ok = false;
    if (const json* e = r.Find(root, "", "mainAnt")) {
        const std::string p = "mainAnt";
        MainAntTemplate& t = c.leaderTemplate;
        if (r.Object(*e, p, {"speed", "heavySpeed", "acceleration", "angularSpeed", "agentRadius", "agentHeight",
                             "distanceStop", "distanceStopNest", "bodyRadius", "modelScale", "sugarHolderHeight",
                             "labelHeight", "teamColliderRadius", "takeTimeIter", "lineWidth", "lineColor",
                             "childTargets"})) {
            ok = r.Float(*e, p, "speed", t.speed) && ok;
            ok = r.Float(*e, p, "heavySpeed", t.heavySpeed) && ok;
            ok = r.Float(*e, p, "acceleration", t.acceleration) && ok;
            ok = r.Float(*e, p, "angularSpeed", t.angularSpeed) && ok;
            ok = r.Float(*e, p, "agentRadius", t.agentRadius) && ok;
            ok = r.Float(*e, p, "agentHeight", t.agentHeight) && ok;
            ok = r.Float(*e, p, "distanceStop", t.distanceStop) && ok;
            ok = r.Float(*e, p, "distanceStopNest", t.distanceStopNest) && ok;
            ok = r.Float(*e, p, "bodyRadius", t.bodyRadius) && ok;
            ok = r.Float(*e, p, "modelScale", t.modelScale) && ok;
            ok = r.Float(*e, p, "sugarHolderHeight", t.sugarHolderHeight) && ok;
            ok = r.Float(*e, p, "labelHeight", t.labelHeight) && ok;
            ok = r.Float(*e, p, "teamColliderRadius", t.teamColliderRadius) && ok;
            ok = r.Float(*e, p, "takeTimeIter", t.takeTimeIter) && ok;
            ok = r.Float(*e, p, "lineWidth", t.lineWidth) && ok;
            ok = r.Color(*e, p, "lineColor", t.lineColor) && ok;
            // The slots are required. Each is a list of three numbers, and a faulty one is skipped
            // and fails the file while those after it are still read.
            if (const json* slots = r.Array(*e, p, "childTargets")) {
                for (size_t i = 0; i < slots->size(); ++i) {
                    // The array starts out uninitialised, so its values may be used only after
                    // VecValue has returned true.
                    float v[3];
                    // The path is written out here instead of being built from p, so a renamed
                    // section has to be changed in this string too.
                    if (r.VecValue((*slots)[i], JsonReader::Element("mainAnt.childTargets", i), v, 3))
                        t.childTargets.emplace_back(v[0], v[1], v[2]);
                    else ok = false;
                }
            } else ok = false;
        } else ok = false;
    } else ok = false;
    // The nest section does not depend on the two ant sections above and is read whatever became
    // of them.
    if (const json* e = r.Find(root, "", "nest")) {
        const std::string p = "nest";
        NestTemplate& t = c.nestTemplate;
        if (r.Object(*e, p, {"sugarCapacity", "triggerRadius", "moundRadius", "moundHeight", "moundColor",
                             "markerSize"})) {
            ok = r.Int(*e, p, "sugarCapacity", t.sugarCapacity) && ok;
            ok = r.Float(*e, p, "triggerRadius", t.triggerRadius) && ok;
            ok = r.Float(*e, p, "moundRadius", t.moundRadius) && ok;
            ok = r.Float(*e, p, "moundHeight", t.moundHeight) && ok;
            ok = r.Color(*e, p, "moundColor", t.moundColor) && ok;
            ok = r.Float(*e, p, "markerSize", t.markerSize) && ok;
        } else ok = false;
    } else ok = false;
    if (const json* e = r.Find(root, "", "scoreItem")) {
        // With a single key the check and the read fit on one line, but the rule is the same: a
        // missing section, a wrong shape or a bad colour each fail the file.
        if (r.Object(*e, "scoreItem", {"myColor"})) ok = r.Color(*e, "scoreItem", "myColor", c.scoreItemTemplate.myColor) && ok;
        else ok = false;
    } else ok = false;
    return ok;
}

// Reads the ground, the sugar timing and the camera into sceneValues. The first values lie at the
// top of the file, so they are read with an empty parent path; the camera's lie one object deeper.
bool ReadScene(JsonReader& r, const json& root, Catalogue& c) {
    if (!r.Object(root, "", {"groundSize", "mapScale", "sugarRegenTime", "cameraFollow"})) return false;
    SceneValues& s = c.sceneValues;
    bool ok = r.Vec2(root, "", "groundSize", s.groundSize);
    ok = r.Float(root, "", "sugarRegenTime", s.sugarRegenTime) && ok;
    if (const json* arr = r.Array(root, "", "mapScale")) {
        // Clearing first makes the file's list replace anything SceneValues started with, instead
        // of adding to it. A bad pair is skipped and fails the file.
        s.mapScale.clear();
        for (size_t i = 0; i < arr->size(); ++i) {
            float v[2];
            if (r.VecValue((*arr)[i], JsonReader::Element("mapScale", i), v, 2)) s.mapScale.emplace_back(v[0], v[1]);
            else ok = false;
        }
    } else ok = false;
    if (const json* e = r.Find(root, "", "cameraFollow")) {
        const std::string p = "cameraFollow";
        CameraFollowValues& cam = s.cameraFollow;
        if (r.Object(*e, p, {"initialRotation", "initialFieldOfView", "startPositionMoveCam", "endPositionMoveCam",
                             "startPosition", "startRotation", "startSize"})) {
            ok = r.Vec3(*e, p, "initialRotation", cam.initialRotation) && ok;
            ok = r.Float(*e, p, "initialFieldOfView", cam.initialFieldOfView) && ok;
            ok = r.Vec3(*e, p, "startPositionMoveCam", cam.startPositionMoveCam) && ok;
            ok = r.Vec3(*e, p, "endPositionMoveCam", cam.endPositionMoveCam) && ok;
            ok = r.Vec3(*e, p, "startPosition", cam.startPosition) && ok;
            ok = r.Vec3(*e, p, "startRotation", cam.startRotation) && ok;
            ok = r.Float(*e, p, "startSize", cam.startSize) && ok;
        } else ok = false;
    } else ok = false;
    return ok;
}

bool ReadAnimator(JsonReader& r, const json& root, Catalogue& c) {
    std::string error;
    // The whole document goes to the controller's own reader, which returns a null pointer on
    // failure and puts the reason in error. The field-by-field pattern of the other readers
    // therefore does not apply here.
    c.antAnimController = AnimatorController::FromJson(root, r.source(), error);
    if (c.antAnimController) return true;
    // The controller's reader names the file itself.
    if (error.rfind(r.source() + ": ", 0) == 0) error.erase(0, r.source().size() + 2);
    // An error is printed with its file in front, so the leading name was cut off to avoid showing
    // it twice. With source "a.json", the text "a.json: bad state" loses 8 characters and leaves
    // "bad state". The empty field marks an error about the file as a whole.
    r.Error("", error);
    return false;
}

}  // namespace

// The order has to match kReaders below, because LoadFromDirectory uses one index for the file,
// its reader and its bit. Moving a name without moving its reader would hand the file to the wrong
// function.
const char* const kContentFileNames[CONTENT_FILE_COUNT] = {
    "levels.json", "nest_levels.json", "skins.json", "factions.json", "bots.json",
    "sugar.json", "bot_names.json", "templates.json", "scene.json", "ant_animator.json",
};

namespace {
using FileReader = bool (*)(JsonReader&, const json&, Catalogue&);
// One reader for each file, in the order of kContentFileNames. If the count grew without a new
// entry here, the last pointer would be null and the load would call it.
constexpr FileReader kReaders[CONTENT_FILE_COUNT] = {
    ReadLevels, ReadNestLevels, ReadSkins,    ReadFactions, ReadBots,
    ReadSugar,  ReadBotNames,   ReadTemplates, ReadScene,    ReadAnimator,
};
}  // namespace

// Goes through all the files even after one has failed, then checks limits, and only then decides
// whether there is a catalogue to return. The content is gathered in a local, so a caller never
// sees a partly filled one.
CatalogueLoad Catalogue::LoadFromDirectory(const std::string& dir) {
    CatalogueLoad load;
    Catalogue c;
    unsigned readFiles = 0;
    for (unsigned i = 0; i < CONTENT_FILE_COUNT; ++i) {
        // Each file gets its own reader, but they all report into the same result, so errors line
        // up in file order.
        JsonReader r = ContentReader(ContentPath(dir, static_cast<ContentFileIndex>(i)), load.result);
        // The count is remembered because the result already holds the errors of earlier files,
        // and those must not count against this one.
        const size_t before = load.result.errors.size();
        auto root = r.ParseFile(kContentFileLimits);
        // A file's bit is set only if it parsed, its reader returned true and no error was added
        // meanwhile; the last test also catches an error that the reader did not pass on in its
        // return value. The order matters, since root is dereferenced only after it has been
        // tested. If only levels.json (index 0) and skins.json (index 2) read cleanly, the mask is
        // 1 + 4 = 5.
        if (root && kReaders[i](r, *root, c) && load.result.errors.size() == before) readFiles |= 1u << i;
    }
    // Limits are checked only where the files read cleanly, so a broken list does not also show
    // up as a string of follow-on limit errors.
    c.Validate(load.result, dir, readFiles);
    // This test has to follow Validate, which adds its limit errors to the same result. The local
    // is not used again, so it can be moved instead of copied.
    if (load.result.ok()) load.catalogue = std::move(c);
    return load;
}
