/*
 * Turns a folder of JSON files into one ZombieContent, or into a list of errors when something is
 * wrong. Each JSON document is parsed and read through its own Reader, which appends problems to
 * an error list shared by the whole load and lets reading go on, so one run can report many
 * mistakes. Success is judged by comparing the error count before and after, which is why many
 * returned false values are ignored. Order matters where one value is checked against another:
 * ground and buildings come before the points placed among them, horde colours before the
 * player's. GenerateCity and CityLayoutToJson go the other way, building a layout and writing it
 * under the keys ReadCity looks up.
 */
#include "zombie/content/zombie_content.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/ui/ui_types.h"
#include "platform/core/content_dir.h"
#include "platform/core/log.h"
#include "zombie/misc/sound_resources.h"

namespace {

using json = nlohmann::json;
// 1u << 20 is 1,048,576 bytes, and a file of exactly that size still passes. The error texts in
// Parse spell out this limit and the depth limit by hand, so change them together.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr int kMaxDepth = 64;

// Reads fields of one file by type; every problem is reported with the file and the field's path.
class Reader {
public:
    // The error list is held by reference and must outlive the Reader; several Readers append to
    // the same one.
    Reader(std::string file, std::vector<ZombieContentError>& errors) : file_(std::move(file)), errors_(errors) {}

    // Returns true only when out holds a JSON object, so the readers that follow can look up keys
    // without checking the root again.
    bool Parse(json& out) {
        std::ifstream in(file_, std::ios::binary);
        if (!in) return Fail("", "cannot be read");
        std::ostringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        if (text.size() > kMaxFileBytes) return Fail("", "is larger than 1 MiB");
        bool tooDeep = false;
        // The parser calls this as it goes. Once the flag is set every later call answers false as
        // well, so the rest of the input is dropped instead of being built into a tree.
        json::parser_callback_t depthCheck = [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth > kMaxDepth) tooDeep = true;
            return !tooDeep;
        };
        // With exceptions off, a syntax error comes back as a discarded value, which is tested
        // below.
        out = json::parse(text, depthCheck, /*allow_exceptions=*/false);
        // Tested first, because a parse cut short by the callback leaves no usable document and
        // would otherwise be reported under one of the less exact messages below.
        if (tooDeep) return Fail("", "nests deeper than 64 levels");
        if (out.is_discarded()) return Fail("", "is not valid JSON");
        if (!out.is_object()) return Fail("", "must be a JSON object");
        return true;
    }

    // Always returns false, so a check can report and leave in one statement. An empty field means
    // the problem concerns the whole file.
    bool Fail(const std::string& field, const std::string& message) {
        errors_.push_back({file_, field, message});
        return false;
    }

    // An explicit null counts as missing. The pointer returned points into the parsed document and
    // is valid only while that document lives unchanged.
    const json* Find(const json& obj, const std::string& path, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) {
            Fail(Join(path, key), "is missing");
            return nullptr;
        }
        return &*it;
    }
    // Join and At build the paths shown in errors: At("zombies", 2) gives "zombies[2]", and Join
    // of that with "HP" gives "zombies[2].HP". At the root the path is empty and no dot is
    // written.
    static std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
    static std::string At(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

    // Find has already reported a missing key, so the null pointer only ends the && chain here and
    // no second error is added.
    bool Float(const json& obj, const std::string& path, const char* key, float& out, float lo, float hi) {
        const json* v = Find(obj, path, key);
        return v && FloatValue(*v, Join(path, key), out, lo, hi);
    }
    // On failure out is left alone, so a struct field keeps its default and later checks on it
    // still have a defined value to work with.
    bool FloatValue(const json& v, const std::string& field, float& out, float lo, float hi) {
        if (!v.is_number()) return Fail(field, "must be a number");
        // The range is tested on the double, before narrowing, so a number too large for a float
        // is refused rather than converted.
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            return Fail(field, "must be between " + Num(lo) + " and " + Num(hi) + " (is " + Num(d) + ")");
        out = static_cast<float>(d);
        return true;
    }
    bool Int(const json& obj, const std::string& path, const char* key, int& out, int lo, int hi) {
        const json* v = Find(obj, path, key);
        return v && IntValue(*v, Join(path, key), out, lo, hi);
    }
    bool IntValue(const json& v, const std::string& field, int& out, int lo, int hi) {
        // The JSON type decides, not the value: 5.0 is stored as a floating-point number and is
        // refused, while 5 passes.
        if (!v.is_number_integer()) return Fail(field, "must be a whole number");
        // Compared as 64 bits before the cast to int. 4294967301 is therefore reported as out of
        // range, where a direct narrowing would have turned it into 5.
        const auto i = v.get<int64_t>();
        if (i < lo || i > hi)
            return Fail(field, "must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " (is " +
                                   std::to_string(i) + ")");
        out = static_cast<int>(i);
        return true;
    }
    bool String(const json& obj, const std::string& path, const char* key, std::string& out, bool allowEmpty) {
        const json* v = Find(obj, path, key);
        if (!v) return false;
        if (!v->is_string()) return Fail(Join(path, key), "must be a string");
        // Assigned before the emptiness test, so a refused empty string still replaces what out
        // held.
        out = v->get<std::string>();
        if (!allowEmpty && out.empty()) return Fail(Join(path, key), "must not be empty");
        return true;
    }
    const json* Array(const json& obj, const std::string& path, const char* key, size_t minSize) {
        const json* v = Find(obj, path, key);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(Join(path, key), "must be an array");
            return nullptr;
        }
        // Too few entries yields null just like a wrong type, so callers skip the whole list and
        // none of its entries are checked.
        if (v->size() < minSize) {
            Fail(Join(path, key), "needs at least " + std::to_string(minSize) + " entries (has " +
                                      std::to_string(v->size()) + ")");
            return nullptr;
        }
        return v;
    }
    const json* Object(const json& obj, const std::string& path, const char* key) {
        const json* v = Find(obj, path, key);
        if (v && !v->is_object()) {
            Fail(Join(path, key), "must be an object");
            return nullptr;
        }
        return v;
    }
    // out must have room for n floats. Components are written one by one, so after a failure out
    // can hold a mix of new and old values.
    bool VecValue(const json& v, const std::string& field, float* out, size_t n, float lo, float hi) {
        if (!v.is_array() || v.size() != n) return Fail(field, "must be an array of " + std::to_string(n) + " numbers");
        bool ok = true;
        // FloatValue stands to the left of && so that it runs for each component even after one
        // has failed; the other way round, only the first bad component would be reported.
        for (size_t i = 0; i < n; ++i) ok = FloatValue(v[i], At(field, i), out[i], lo, hi) && ok;
        return ok;
    }
    // Passes the address of x and relies on x, y and z lying next to each other in the glm vector.
    bool Vec3(const json& obj, const std::string& path, const char* key, glm::vec3& out) {
        const json* v = Find(obj, path, key);
        return v && VecValue(*v, Join(path, key), &out.x, 3, -1e5f, 1e5f);
    }
    // "#RRGGBB" or "#RRGGBBAA".
    bool ColorValue(const json& v, const std::string& field, glm::vec4& out) {
        if (!v.is_string()) return Fail(field, "must be a colour string \"#RRGGBB\"");
        const std::string s = v.get<std::string>();
        glm::vec4 parsed;
        // The length is tested before s[0] is read, so an empty string is refused without looking
        // at a character. Parsing goes into a local, which keeps out unchanged on failure.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || !ParseHexColor(s, parsed))
            return Fail(field, "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\" (is \"" + s + "\")");
        out = parsed;
        return true;
    }
    const std::string& file() const { return file_; }

private:
    // Uses %g to keep messages short: 0.05 prints as 0.05 where std::to_string would give
    // 0.050000. At six significant digits the longest result fits well within the buffer.
    static std::string Num(double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    std::string file_;
    std::vector<ZombieContentError>& errors_;
};

// Adds a slash only when dir lacks one: "a" and "a/" both give "a/city.json", and an empty dir
// gives the bare file name.
std::string PathIn(const std::string& dir, const char* name) {
    return dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
}

// Names accepted for a type's atkObj and as keys under "lifetimes". ReadRules demands a lifetime
// for each of them except FX/kuangbao, so a name added here also needs an entry in
// zombie_rules.json.
const char* const kTemplates[] = {"FX/Birth_fx", "FX/people_hit", "FX/Corpse_hit", "FX/FX_getCoin", "FX/kuangbao",
                                  "FX/heal", "FX/boom", "bullet", "peoplePoint"};

bool KnownTemplate(const std::string& s) {
    for (const char* t : kTemplates)
        if (s == t) return true;
    return false;
}

// Appends one entry per JSON object, even when some of its fields failed. Such a list never
// reaches the game, because Load returns null after any error.
void ReadTypes(Reader& r, const json& doc, ZombieContent& c) {
    // Five is the least that gives types 1, 2 and 4, which have rules of their own below, a place
    // in the list.
    const json* types = r.Array(doc, "", "zombies", 5);
    if (types) {
        for (size_t i = 0; i < types->size(); ++i) {
            const json& t = (*types)[i];
            const std::string p = Reader::At("zombies", i);
            if (!t.is_object()) {
                r.Fail(p, "must be an object");
                continue;
            }
            ZombieTypeData z;
            r.Int(t, p, "zombieNum", z.zombieNum, 0, 99);
            // If the read above failed, zombieNum is still 0, so for entries past the first this
            // adds a second error to the first one.
            if (z.zombieNum != static_cast<int>(i))
                r.Fail(p + ".zombieNum", "must equal its place in the list (" + std::to_string(i) +
                                             "): the stored upgrade keys are named by it");
            r.String(t, p, "title", z.title, false);
            r.Float(t, p, "HP", z.HP, 1, 100000);
            r.Float(t, p, "atkCount", z.atkCount, 0, 100000);
            r.Float(t, p, "atkDistLong", z.atkDistLong, 0, 200);
            r.Float(t, p, "atkCdlong", z.atkCdlong, 0.05f, 600);
            r.Float(t, p, "kuangbaoCD", z.kuangbaoCD, 0, 600);
            r.Float(t, p, "atkDistCircle", z.atkDistCircle, 0, 100);
            // How many types it converts into: never more than there are.
            r.Int(t, p, "level", z.level, 1, static_cast<int>(types->size()));
            r.String(t, p, "atkObj", z.atkObj, true);
            if (!z.atkObj.empty() && !KnownTemplate(z.atkObj))
                r.Fail(p + ".atkObj", "names no template (\"" + z.atkObj + "\")");
            r.Float(t, p, "speed", z.speed, 0.5f, 30);
            r.Float(t, p, "bodyRadius", z.bodyRadius, 0.1f, 3);
            r.Float(t, p, "scale", z.scale, 0.2f, 5);
            // The general range for atkDistLong starts at 0 because other types may leave it
            // there; these three checks tighten the limits for the types that depend on the value.
            if (z.zombieNum == 1 && (z.atkDistLong <= 0 || z.atkObj != "bullet"))
                r.Fail(p + ".atkDistLong", "the ranged type needs a range above 0 and the atkObj \"bullet\"");
            if (z.zombieNum == 2 && z.kuangbaoCD <= 0) r.Fail(p + ".kuangbaoCD", "the berserk type needs a phase above 0 s");
            if (z.zombieNum == 4 && z.atkDistCircle <= 0) r.Fail(p + ".atkDistCircle", "the area type needs a radius above 0");
            c.zombies.push_back(z);
        }
    }
    if (const json* b = r.Object(doc, "", "bullet")) {
        r.Float(*b, "bullet", "speed", c.bullet.speed, 0.1f, 200);
        r.Float(*b, "bullet", "radius", c.bullet.radius, 0.05f, 3);
    }
}

// Each section is looked up on its own, so a missing one costs one error and the others are still
// read.
void ReadRules(Reader& r, const json& doc, ZombieContent& c) {
    if (const json* e = r.Object(doc, "", "enemy")) {
        r.Float(*e, "enemy", "speed", c.enemy.speed, 0.1f, 50);
        r.Float(*e, "enemy", "turnCD", c.enemy.turnCD, 0.1f, 600);
        r.Float(*e, "enemy", "checkCD", c.enemy.checkCD, 0.1f, 600);
        // Held as a squared distance: the default of 400 means 20 units, and the cap of 1e6 means
        // 1000 units, the same reach as the cap on checkPlayerDist below.
        r.Float(*e, "enemy", "checkDist", c.enemy.checkDist, 0, 1e6f);
        r.Float(*e, "enemy", "checkPlayerDist", c.enemy.checkPlayerDist, 0, 1000);
    }
    if (const json* ps = r.Array(doc, "", "people", 1)) {
        for (size_t i = 0; i < ps->size(); ++i) {
            const json& t = (*ps)[i];
            const std::string p = Reader::At("people", i);
            if (!t.is_object()) {
                r.Fail(p, "must be an object");
                continue;
            }
            PeopleData d;
            r.String(t, p, "name", d.name, false);
            r.Float(t, p, "afraidDist", d.afraidDist, 0, 100);
            r.Float(t, p, "runDist", d.runDist, 3, 100);  // the flight draws runDist - 3 to runDist + 3
            r.Float(t, p, "turnCD", d.turnCD, 0.1f, 600);
            r.Float(t, p, "speed", d.speed, 0.1f, 30);
            r.Float(t, p, "bodyRadius", d.bodyRadius, 0.1f, 3);
            c.people.push_back(d);
        }
    }
    if (const json* s = r.Object(doc, "", "create")) r.Float(*s, "create", "createCD", c.createCD, 0.1f, 600);
    if (const json* p = r.Object(doc, "", "player")) {
        r.Int(*p, "player", "zombieCount", c.player.zombieCount, 1, 1000);
        r.Float(*p, "player", "btnRecoverCD", c.player.btnRecoverCD, 0.1f, 600);
        r.Float(*p, "player", "btnAddZombieCD", c.player.btnAddZombieCD, 0.1f, 600);
        r.Float(*p, "player", "smoothTime", c.player.smoothTime, 0.01f, 10);
        r.Vec3(*p, "player", "cameraOffset", c.player.cameraOffset);
        r.Float(*p, "player", "agentRadius", c.player.agentRadius, 0.1f, 3);
    }
    if (const json* z = r.Array(doc, "", "zombieCountLevel", 3)) {
        // An entry that fails is left out rather than padded, which would shift the later ones to
        // lower levels. The error it leaves makes Load refuse the content, so a shifted list is
        // not handed out.
        for (size_t i = 0; i < z->size(); ++i) {
            int v = 0;
            // From level 2 on a rival draws z - 2 to z + 1 zombies: below 3 it may start empty and never end.
            if (r.IntValue((*z)[i], Reader::At("zombieCountLevel", i), v, i >= 2 ? 3 : 0, 1000))
                c.zombieCountLevel.push_back(v);
        }
    }
    if (const json* h = r.Array(doc, "", "hordeColors", 7)) {
        for (size_t i = 0; i < h->size(); ++i) {
            glm::vec4 col;
            if (r.ColorValue((*h)[i], Reader::At("hordeColors", i), col)) c.hordeColors.push_back(col);
        }
    }
    // Plain Find is enough, since ColorValue checks the type itself. This has to follow the
    // hordeColors block, whose result it compares against.
    if (const json* pc = r.Find(doc, "", "playerColor")) {
        if (r.ColorValue(*pc, "playerColor", c.playerColor)) {
            for (size_t i = 0; i < c.hordeColors.size(); ++i)
                if (glm::length(c.hordeColors[i] - c.playerColor) < 0.05f)
                    r.Fail("playerColor", "must differ from hordeColors[" + std::to_string(i) + "]");
        }
    }
    if (const json* n = r.Array(doc, "", "nameColors", 1)) {
        for (size_t i = 0; i < n->size(); ++i) {
            glm::vec4 col;
            if (r.ColorValue((*n)[i], Reader::At("nameColors", i), col)) c.nameColors.push_back(col);
        }
    }
    if (const json* l = r.Object(doc, "", "lifetimes")) {
        for (const char* t : kTemplates) {
            if (std::string(t) == "FX/kuangbao") continue;  // ended by the berserk routine
            // Read into a local so that a refused value leaves no entry in the map.
            float v = 0;
            if (r.Float(*l, "lifetimes", t, v, 0.05f, 600)) c.lifetimes[t] = v;
        }
        // The loop above finds missing names; this one goes over the keys present and catches
        // misspelled or extra ones, which would otherwise be ignored.
        for (auto it = l->begin(); it != l->end(); ++it)
            if (!KnownTemplate(it.key()) || it.key() == "FX/kuangbao")
                r.Fail(Reader::Join("lifetimes", it.key().c_str()), "names no template with a lifetime");
    }
}

// Fills city in place and reports through r alone; it has no result of its own, so callers compare
// error counts.
void ReadCity(Reader& r, const json& doc, CityLayout& city) {
    r.String(doc, "", "name", city.name, false);
    // The ground corners are two-dimensional: their y is the world's z, here and in the checks
    // below.
    if (const json* g = r.Find(doc, "", "groundMin")) r.VecValue(*g, "groundMin", &city.groundMin.x, 2, -1e4f, 1e4f);
    if (const json* g = r.Find(doc, "", "groundMax")) r.VecValue(*g, "groundMax", &city.groundMax.x, 2, -1e4f, 1e4f);
    // Also runs when a corner could not be read, using the value city already held. A ground from
    // -5 to 4 is 9 units wide and is refused.
    if (city.groundMax.x - city.groundMin.x < 10 || city.groundMax.y - city.groundMin.y < 10)
        r.Fail("groundMax", "the ground must be at least 10 x 10 units");
    r.Float(doc, "", "cellSize", city.cellSize, 0.1f, 2);
    if (const json* b = r.Array(doc, "", "buildings", 0)) {
        for (size_t i = 0; i < b->size(); ++i) {
            const std::string p = Reader::At("buildings", i);
            if (!(*b)[i].is_object()) {
                r.Fail(p, "must be an object");
                continue;
            }
            CityBlock blk;
            // A single & evaluates both sides, so a building with a bad center and a bad size gets
            // both reported; && would stop at the first.
            bool ok = r.Vec3((*b)[i], p, "center", blk.center) & r.Vec3((*b)[i], p, "size", blk.size);
            if (ok && (blk.size.x <= 0 || blk.size.y <= 0 || blk.size.z <= 0)) r.Fail(p + ".size", "must be above 0 on every axis");
            city.buildings.push_back(blk);
        }
    }
    // Tests x and z only, with a margin of half a unit around the footprint. For a block 10 wide
    // centred at 0, x = 5.4 counts as inside and x = 5.5 does not. It reads city.buildings, so it
    // is of use only after the loop above.
    auto inside = [&](const glm::vec3& q) {
        for (const CityBlock& blk : city.buildings)
            if (std::abs(q.x - blk.center.x) < blk.size.x * 0.5f + 0.5f && std::abs(q.z - blk.center.z) < blk.size.z * 0.5f + 0.5f)
                return true;
        return false;
    };
    auto points = [&](const char* key, size_t minCount, std::vector<glm::vec3>& out) {
        const json* a = r.Array(doc, "", key, minCount);
        if (!a) return;
        for (size_t i = 0; i < a->size(); ++i) {
            glm::vec3 q(0.f);
            const std::string p = Reader::At(key, i);
            if (!r.VecValue((*a)[i], p, &q.x, 3, -1e4f, 1e4f)) continue;
            // A point exactly on the border counts as off the ground. Each point gets at most one
            // of the two errors.
            if (q.x <= city.groundMin.x || q.x >= city.groundMax.x || q.z <= city.groundMin.y || q.z >= city.groundMax.y)
                r.Fail(p, "lies off the ground");
            else if (inside(q))
                r.Fail(p, "lies inside a building");
            out.push_back(q);
        }
    };
    points("enemyWalkPoint", 7, city.enemyWalkPoints);
    points("createPeoplePoint", 8, city.createPeoplePoints);
    // The && skips the building test when the position could not be read, so a default position is
    // not blamed for standing in a building.
    if (r.Vec3(doc, "", "playerStart", city.playerStart) && inside(city.playerStart))
        r.Fail("playerStart", "lies inside a building");
}

}  // namespace

// On false, out may be partly filled. The list may already hold errors from elsewhere; only those
// added here decide the result.
bool LoadCityLayout(const std::string& path, CityLayout& out, std::vector<ZombieContentError>& errors) {
    const size_t before = errors.size();
    Reader r(path, errors);
    json doc;
    if (!r.Parse(doc)) return false;
    ReadCity(r, doc, out);
    return errors.size() == before;
}

// Reads all the files even when an early one fails, so that the errors of a whole folder come out
// together. The result is null if this call added any error.
std::shared_ptr<const ZombieContent> ZombieContent::Load(const std::string& dir, std::vector<ZombieContentError>& errors) {
    auto c = std::make_shared<ZombieContent>();
    c->dir = dir;
    const size_t before = errors.size();
    {
        Reader r(PathIn(dir, "zombie_types.json"), errors);
        json doc;
        if (r.Parse(doc)) ReadTypes(r, doc, *c);
    }
    {
        Reader r(PathIn(dir, "zombie_rules.json"), errors);
        json doc;
        if (r.Parse(doc)) ReadRules(r, doc, *c);
    }
    // The returned bool can be dropped because its errors go into the same list, which is counted
    // at the end.
    LoadCityLayout(PathIn(dir, "city.json"), c->city, errors);
    // Pairs each file with the address of the member it fills, so both animators go through the
    // same loading and checks.
    for (auto [file, slot] : {std::pair{"zombie_animator.json", &c->zombieAnimator},
                              std::pair{"people_animator.json", &c->peopleAnimator}}) {
        std::string error;
        const std::string path = PathIn(dir, file);
        *slot = AnimatorController::Load(path, error);
        if (!*slot) {
            errors.push_back({path, "", error});
            continue;
        }
        // Sound hooks name a clip of the game and a chance in percent.
        for (size_t i = 0; i < (*slot)->states.size(); ++i)
            for (size_t k = 0; k < (*slot)->states[i].behaviours.size(); ++k) {
                const StateBehaviourSpec& b = (*slot)->states[i].behaviours[k];
                const std::string field = "states[" + std::to_string(i) + "].behaviours[" + std::to_string(k) + "]";
                // An unknown hook type ends the checks for this hook, as str and gl have a meaning
                // only for sounds.
                if (b.type != "sound") {
                    errors.push_back({path, field + ".type", "unknown state hook \"" + b.type + "\""});
                    continue;
                }
                // str is required, while gl may be absent. The type is tested before get, which
                // throws on a value of another type.
                const auto str = b.params.find("str");
                if (str == b.params.end() || !str->is_string() || !IsZombieSound(str->get<std::string>()))
                    errors.push_back({path, field + ".str", "must name a clip under sounds/"});
                const auto gl = b.params.find("gl");
                if (gl != b.params.end() && (!gl->is_number() || gl->get<double>() < 0 || gl->get<double>() > 100))
                    errors.push_back({path, field + ".gl", "must be a chance between 0 and 100"});
            }
    }
    if (errors.size() != before) return nullptr;
    return c;
}

std::string ZombieContent::DefaultDir() {
    ContentLookup found = ContentDir::Folder("zombie");
    if (!found) Log::Error("[ZombieContent] {}", found.error);
    return found.path.string();
}

// The static is initialised on the first call, and C++ makes other threads wait for it. A failed
// load is kept too: later calls return the same null without reading again.
std::shared_ptr<const ZombieContent> ZombieContent::Default() {
    static std::shared_ptr<const ZombieContent> loaded = []() -> std::shared_ptr<const ZombieContent> {
        const std::string dir = DefaultDir();
        if (dir.empty()) return nullptr;  // no content folder; DefaultDir logged where it looked
        std::vector<ZombieContentError> errors;
        auto c = Load(dir, errors);
        for (const auto& e : errors) Log::Error("[ZombieContent] {}", e.ToString());
        return c;
    }();
    return loaded;
}

// With n = 4, block = 10 and street = 4 the pitch is 14, the ground runs from -32 to 32, and block
// centres lie at -21, -7, 7 and 21. ReadCity wants 7 walk and 8 spawn points: n = 3 yields 8 and
// only 6, n = 4 yields 13 and 10. Streets narrower than 1 would put the crossings within the
// margin ReadCity keeps around buildings.
CityLayout GenerateCity(int n, float block, float street, const std::string& name) {
    CityLayout city;
    city.name = name;
    const float pitch = block + street;
    const float half = n * pitch * 0.5f + street;
    city.groundMin = {-half, -half};
    city.groundMax = {half, half};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The centre height of 2 is half the block height of 4, so the blocks stand on y = 0.
            glm::vec3 c(-n * pitch * 0.5f + pitch * (i + 0.5f), 2.f, -n * pitch * 0.5f + pitch * (j + 0.5f));
            city.buildings.push_back({c, glm::vec3(block, 4.f, block)});
        }
    // Crossings between the blocks: walk points on the even ones, spawn points on street middles.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            glm::vec3 cross(-n * pitch * 0.5f + pitch * i, 0.f, -n * pitch * 0.5f + pitch * j);
            if ((i + j) % 2 == 0) city.enemyWalkPoints.push_back(cross);
            // i stops before n because the point lies half a pitch further along x, and past the
            // last crossing there is no next one to lie between.
            if (i < n && (i + j) % 2 == 1) city.createPeoplePoints.push_back(cross + glm::vec3(pitch * 0.5f, 0, 0));
        }
    city.playerStart = glm::vec3(-n * pitch * 0.5f + pitch * (n / 2), 0.f, -n * pitch * 0.5f + pitch * (n / 2));
    // The start crossing has i = j, so it is an even one and already a walk point. Half a pitch
    // along x moves the start off it: for n = 4 and a pitch of 14, from x = 0 to x = 7.
    if ((n / 2 + n / 2) % 2 == 0) city.playerStart.x += pitch * 0.5f;
    return city;
}

// The keys must match those in ReadCity, including the singular enemyWalkPoint and
// createPeoplePoint, or the written file cannot be loaded again.
std::string CityLayoutToJson(const CityLayout& city) {
    json j;
    auto v3 = [](const glm::vec3& v) { return json::array({v.x, v.y, v.z}); };
    j["name"] = city.name;
    j["groundMin"] = json::array({city.groundMin.x, city.groundMin.y});
    j["groundMax"] = json::array({city.groundMax.x, city.groundMax.y});
    j["cellSize"] = city.cellSize;
    // Set to an array first so that an empty list is written as [] and not as null, which Find
    // would report as missing.
    j["buildings"] = json::array();
    for (const CityBlock& b : city.buildings) j["buildings"].push_back({{"center", v3(b.center)}, {"size", v3(b.size)}});
    j["enemyWalkPoint"] = json::array();
    for (const auto& p : city.enemyWalkPoints) j["enemyWalkPoint"].push_back(v3(p));
    j["createPeoplePoint"] = json::array();
    for (const auto& p : city.createPeoplePoints) j["createPeoplePoint"].push_back(v3(p));
    j["playerStart"] = v3(city.playerStart);
    return j.dump(1);
}
