/*
 * Turns a profiles document into checked PlayerProfile values and supplies the random generator
 * that goes with them. LoadPlayerProfiles finds and parses the file, then hands the document to
 * ReadPlayerProfiles, which goes on past a bad entry to gather further errors and returns the list
 * only if the result holds none. The LoadResult passed in is shared by both steps and carries the
 * messages back to the caller. Lookup and name listing work on the finished list.
 */
#include "ants/player_profile.h"

#include <algorithm>

#include "platform/core/content_dir.h"
#include "platform/storage/json_reader.h"

std::optional<PlayerProfile> PlayerProfile::selected;

namespace {
// Advances x in place, so repeated calls on the same variable walk through a sequence. The mixing
// steps are all reversible, so different x values give different results.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Maps the words allowed for "view" to the value of seesWholeMap.
const std::pair<const char*, bool> kViews[] = {{"map", true}, {"camera", false}};
}  // namespace

void ProfileRandom::Seed(uint64_t seed) {
    // A salt of its own: a profile seeded with the match's seed must not replay the match's numbers.
    uint64_t x = seed ^ 0x5EED0F9A7E5ull;
    // The two calls mix different x values, so at most one word can come out zero. That matters
    // because xorshift128+ started from two zero words would return zero forever.
    s_[0] = SplitMix(x);
    s_[1] = SplitMix(x);
}

uint64_t ProfileRandom::Next() {  // xorshift128+
    uint64_t a = s_[0];
    const uint64_t b = s_[1];
    s_[0] = b;
    a ^= a << 23;
    s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
    // The sum wraps modulo 2^64, which is well defined for unsigned integers.
    return s_[1] + b;
}

float ProfileRandom::Range(float minInclusive, float maxInclusive) {
    // The top 53 bits fit a double exactly, and dividing by 2^53 - 1 lets u reach both 0 and 1, so
    // both ends can occur. With u = 0.25, a range of 2 to 4 gives 2.5.
    double u = static_cast<double>(Next() >> 11) / static_cast<double>((1ull << 53) - 1);
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * u);
}

int ProfileRandom::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns before Next, so it uses up no random number.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widening to 64 bits first keeps the subtraction from overflowing when the bounds lie far
    // apart, such as a large negative minimum with a large positive maximum.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // For the range 3 to 6 the span is 3; a draw of 10 leaves remainder 1 and gives 4.
    return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

std::optional<std::vector<PlayerProfile>> ReadPlayerProfiles(const std::string& source, const nlohmann::json& doc,
                                                             LoadResult& result) {
    JsonReader r(
        source, [&](const std::string& f, const std::string& m) { result.errors.push_back({source, f, m}); },
        [&](const std::string& f, const std::string& m) { result.warnings.push_back({source, f, m}); });
    std::vector<PlayerProfile> out;
    if (!r.Object(doc, "", {"profiles"})) return std::nullopt;
    const nlohmann::json* list = r.Array(doc, "", "profiles");
    if (!list) return std::nullopt;
    if (!list->is_array()) {
        r.Error("profiles", "must be an array");
        return std::nullopt;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& e = (*list)[i];
        const std::string f = JsonReader::Element("profiles", i);
        // Starts from the struct's defaults, so an optional field left out keeps its default.
        PlayerProfile p;
        // A malformed entry is skipped rather than ending the loop, so problems in later entries
        // are reported in the same run.
        if (!r.Object(e, f,
                      {"name", "view", "viewMargin", "reactionSeconds", "steerNoiseDegrees", "steerNoiseSeconds",
                       "turnDegreesPerSecond", "chooseAmong", "stickChance", "planAhead", "deliverShare"}))
            continue;
        double d = 0;
        r.String(e, f, "name", p.name, true, 32);
        if (p.name.empty()) r.Error(JsonReader::Member(f, "name"), "must not be empty");
        r.Enum(e, f, "view", p.seesWholeMap, kViews, "view (map or camera)", false);
        // Number works on a double, so d starts at the field's default and is copied back only on
        // success. The limit of 0.45 per edge leaves at least a tenth of the screen noticed
        // between two opposite margins.
        if (d = p.viewMargin; r.Number(e, f, "viewMargin", d, 0.0, 0.45, false)) p.viewMargin = static_cast<float>(d);
        // Both bounds are read before either is stored, so one bad number leaves the default pair
        // intact. Equal bounds are allowed and give a fixed delay: [0.3, 0.3] is 0.3 seconds each
        // time.
        if (const nlohmann::json* rs = r.Find(e, f, "reactionSeconds", false)) {
            const std::string rf = JsonReader::Member(f, "reactionSeconds");
            double lo = 0, hi = 0;
            if (!rs->is_array() || rs->size() != 2) {
                r.Error(rf, "must be [min, max] in seconds");
            } else if (r.NumberValue((*rs)[0], JsonReader::Element(rf, 0), lo, 0.0, 5.0) &&
                       r.NumberValue((*rs)[1], JsonReader::Element(rf, 1), hi, 0.0, 5.0)) {
                // The reversed pair is still stored below, but the error keeps the list from being
                // returned.
                if (lo > hi) r.Error(rf, "min is larger than max");
                p.reactionMin = static_cast<float>(lo);
                p.reactionMax = static_cast<float>(hi);
            }
        }
        if (d = p.steerNoiseDegrees; r.Number(e, f, "steerNoiseDegrees", d, 0.0, 90.0, false))
            p.steerNoiseDegrees = static_cast<float>(d);
        if (d = p.steerNoiseSeconds; r.Number(e, f, "steerNoiseSeconds", d, 0.05, 10.0, false))
            p.steerNoiseSeconds = static_cast<float>(d);
        if (d = p.turnDegreesPerSecond; r.Number(e, f, "turnDegreesPerSecond", d, 0.0, 7200.0, false))
            p.turnDegreesPerSecond = static_cast<float>(d);
        r.Int(e, f, "chooseAmong", p.chooseAmong, 1, 10, false);
        if (d = p.stickChance; r.Number(e, f, "stickChance", d, 0.0, 1.0, false)) p.stickChance = static_cast<float>(d);
        if (d = p.planAhead; r.Number(e, f, "planAhead", d, 0.0, 1.0, false)) p.planAhead = static_cast<float>(d);
        // The minimum above zero matters: at a share of 0 a team carrying nothing would already
        // count as ready to head home.
        if (d = p.deliverShare; r.Number(e, f, "deliverShare", d, 0.05, 1.0, false))
            p.deliverShare = static_cast<float>(d);
        // Runs before the push, so a profile is compared with earlier ones and not with itself.
        if (std::any_of(out.begin(), out.end(), [&](const PlayerProfile& o) { return o.name == p.name; }))
            r.Error(JsonReader::Member(f, "name"), "names a profile given before");
        out.push_back(std::move(p));
    }
    // Checked only while there are no errors: a skipped entry might have been the expert, and
    // reporting it missing would mislead.
    if (result.ok() && !FindPlayerProfile(out, "expert"))
        r.Error("profiles", "has no \"expert\", the profile a run without --profile plays");
    // One faulty profile rejects the whole list, so callers do not get a partial set.
    if (!result.ok()) return std::nullopt;
    return out;
}

std::optional<std::vector<PlayerProfile>> LoadPlayerProfiles(const std::string& dir, LoadResult& result) {
    std::string folder = dir;
    if (folder.empty()) {
        // Only an empty dir triggers the lookup; a given directory is used as it stands, with no
        // fallback.
        ContentLookup found = ContentDir::Folder("content");
        if (!found) {
            result.errors.push_back({kPlayerProfilesFile, "", found.error});
            return std::nullopt;
        }
        folder = found.path.string();
    }
    std::string path = (std::filesystem::path(folder) / kPlayerProfilesFile).string();
    JsonReader r(path, [&](const std::string& f, const std::string& m) { result.errors.push_back({path, f, m}); });
    JsonInput::Limits limits;
    // 1 << 16 is 65536 bytes, the size limit handed to the parser.
    limits.maxBytes = 1u << 16;
    limits.uniqueKeys = true;
    std::optional<nlohmann::json> doc = r.ParseFile(limits);
    if (!doc) return std::nullopt;
    return ReadPlayerProfiles(path, *doc, result);
}

// Names must match exactly, case included. The pointer refers into the caller's vector, so it
// dangles once that vector is destroyed or reallocates; copy the profile to keep it.
const PlayerProfile* FindPlayerProfile(const std::vector<PlayerProfile>& profiles, const std::string& name) {
    for (const auto& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

std::string PlayerProfileNames(const std::vector<PlayerProfile>& profiles) {
    std::string s;
    // The separator goes in front of a name once s has text, so none trails at the end, and an
    // empty list gives an empty string.
    for (const auto& p : profiles) s += (s.empty() ? "" : ", ") + p.name;
    return s;
}
