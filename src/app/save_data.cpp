/*
 * Turns the save record into JSON text and back. ToJson writes the fields in a fixed order, null
 * for an optional one that is unset, and the switches under two keys. FromJson begins with a fresh
 * SaveData and overwrites only what the text holds. An out-of-range number is clamped and noted in
 * repairs, while a field of the wrong type is reported through JsonReader and makes the whole load
 * fail at the end. SaveController uses FromJson to load and also to test a text before storing it.
 */
#include "app/save_data.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "app/game_constant.h"
#include "platform/storage/json_input.h"
#include "platform/storage/json_reader.h"

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// The first call creates the switches, so merely asking for them changes a record that had none.
SettingData& SaveData::GetSettingData() {
    if (!settingData) settingData = std::make_shared<SettingData>();
    return *settingData;
}

namespace {
ordered_json SettingsJson(const SettingData& s) {
    ordered_json j;
    j["isBgmOn"] = s.isBgmOn;
    j["isSfxOn"] = s.isSfxOn;
    j["isVibrateOn"] = s.isVibrateOn;
    return j;
}

template <class T>
ordered_json OrNull(const std::optional<T>& v) {
    // An unset list becomes null and a set but empty one becomes [], so the two stay distinct in
    // the text.
    return v ? ordered_json(*v) : ordered_json(nullptr);
}

}  // namespace

// Not const, since the GetSettingData call below may create the switches: a second call then
// writes them under both keys.
std::string SaveData::ToJson() {
    ordered_json j;
    j["day0"] = day0;
    j["level"] = level;
    j["unlockedSkins"] = OrNull(unlockedSkins);
    j["unlockedHats"] = OrNull(unlockedHats);
    j["usingSkin"] = OrNull(usingSkin);
    j["usingHat"] = OrNull(usingHat);
    j["completeTutorial"] = completeTutorial;
    j["askedRating"] = askedRating;
    // Written before the property below creates the switches, so a record without them stores null here.
    j["settingData"] = settingData ? SettingsJson(*settingData) : ordered_json(nullptr);
    j["GetSettingData"] = SettingsJson(GetSettingData());
    return j.dump();
}

std::optional<SaveData> SaveData::FromJson(const std::string& text, std::string* error,
                                           std::vector<std::string>* repairs) {
    std::string why;
    // A whole number of the record brought into [lo, hi]; unsigned values past INT64_MAX count as too big.
    auto bounded = [&](const json& v, const char* key, int64_t lo, int64_t hi) {
        int64_t n = 0;
        std::string shown;
        // Tested before the signed read, in which 18446744073709551615 would become -1 and be
        // raised to lo instead of cut to hi.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)) {
            n = hi;
            shown = std::to_string(v.get<uint64_t>());
        } else {
            int64_t raw = v.get<int64_t>();
            n = std::clamp(raw, lo, hi);
            shown = std::to_string(raw);
        }
        // A difference between the number read and the number kept shows up as text: a level of 0
        // gives "0" against "1" and is reported.
        if (repairs && shown != std::to_string(n))
            repairs->push_back(std::string("\"") + key + "\" " + shown + " is out of range; repaired to " + std::to_string(n));
        return n;
    };
    auto fail = [&](const std::string& w) -> std::optional<SaveData> {
        if (error) *error = w;
        return std::nullopt;
    };
    auto parsed = JsonInput::Parse(text, GameConstant::saveKey);
    if (!parsed.ok) return fail(parsed.error);
    const json& j = parsed.value;
    if (!j.is_object()) return fail(j.is_null() ? "the record is null" : "the record is not an object");
    // The first problem is the reason; a null counts as absent, which for every optional field is its fresh value.
    JsonReader r(GameConstant::saveKey, [&](const std::string& field, const std::string& message) {
        if (why.empty()) why = field + ": " + message;
    });
    SaveData d;
    for (auto [key, lo, hi] : {std::tuple{"day0", int64_t{-1}, kMaxDay0}, {"level", int64_t{1}, int64_t{kMaxLevel}}}) {
        const json* v = r.Find(j, "", key, false);
        if (!v) continue;
        int64_t n = 0;
        if (!v->is_number_integer()) r.Int64Value(*v, key, n);  // reports the wrong type
        else if (std::string_view(key) == "day0") d.day0 = bounded(*v, key, lo, hi);
        else d.level = static_cast<int32_t>(bounded(*v, key, lo, hi));
    }
    for (auto [key, list] : {std::pair{"unlockedSkins", &d.unlockedSkins}, {"unlockedHats", &d.unlockedHats}}) {
        std::vector<std::string> names;
        // names is a local, so a list that fails partway never reaches d.
        if (r.Find(j, "", key, false) && r.StringList(j, "", key, names, false, SIZE_MAX)) *list = std::move(names);
    }
    for (auto [key, name] : {std::pair{"usingSkin", &d.usingSkin}, {"usingHat", &d.usingHat}}) {
        std::string value;
        if (r.Find(j, "", key, false) && r.String(j, "", key, value, false)) *name = std::move(value);
    }
    r.Bool(j, "", "completeTutorial", d.completeTutorial, false);
    r.Bool(j, "", "askedRating", d.askedRating, false);
    // The settings object, then the property's copy of it, whose values win.
    auto readSettings = [&](const json& s, const char* key, SettingData& out) {
        r.Bool(s, key, "isBgmOn", out.isBgmOn, false);
        r.Bool(s, key, "isSfxOn", out.isSfxOn, false);
        r.Bool(s, key, "isVibrateOn", out.isVibrateOn, false);
    };
    if (const json* s = r.Nested(j, "", "settingData", false)) {
        auto settings = std::make_shared<SettingData>();
        readSettings(*s, "settingData", *settings);
        d.settingData = settings;
    }
    // GetSettingData() runs only when this key is present, so with neither key the switches stay
    // unset; with settingData null, this copy alone supplies them.
    if (const json* s = r.Nested(j, "", "GetSettingData", false)) readSettings(*s, "GetSettingData", d.GetSettingData());
    // Checked after all fields, so repairs may already hold entries when the load fails.
    if (r.errors() > 0) return fail(why);
    return d;
}
