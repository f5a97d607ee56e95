#include "app/save_data.h"

#include <algorithm>

#include "app/game_constant.h"
#include "platform/storage/json_input.h"

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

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
    return v ? ordered_json(*v) : ordered_json(nullptr);
}

bool ReadSettings(const json& j, SettingData& s, const char* key, std::string& why) {
    if (!j.is_object()) {
        why = std::string("\"") + key + "\" is not an object";
        return false;
    }
    for (auto [name, field] : {std::pair{"isBgmOn", &s.isBgmOn}, {"isSfxOn", &s.isSfxOn}, {"isVibrateOn", &s.isVibrateOn}}) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        if (!it->is_boolean()) {
            why = std::string("\"") + key + "." + name + "\" is not true or false";
            return false;
        }
        *field = it->get<bool>();
    }
    return true;
}

bool ReadStringList(const json& j, const char* key, std::optional<std::vector<std::string>>& out, std::string& why) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_array()) {
        why = std::string("\"") + key + "\" is not an array";
        return false;
    }
    std::vector<std::string> v;
    for (auto& e : j) {
        if (!e.is_string()) {
            why = std::string("\"") + key + "\" holds a non-string";
            return false;
        }
        v.push_back(e.get<std::string>());
    }
    out = std::move(v);
    return true;
}

bool ReadOptString(const json& j, const char* key, std::optional<std::string>& out, std::string& why) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) {
        why = std::string("\"") + key + "\" is not a string";
        return false;
    }
    out = j.get<std::string>();
    return true;
}
}  // namespace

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
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi)) {
            n = hi;
            shown = std::to_string(v.get<uint64_t>());
        } else {
            int64_t raw = v.get<int64_t>();
            n = std::clamp(raw, lo, hi);
            shown = std::to_string(raw);
        }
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
    SaveData d;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "day0") {
            if (!v.is_number_integer()) return fail("\"day0\" is not an integer");
            d.day0 = bounded(v, "day0", -1, kMaxDay0);
        } else if (key == "level") {
            if (!v.is_number_integer()) return fail("\"level\" is not an integer");
            d.level = static_cast<int32_t>(bounded(v, "level", 1, kMaxLevel));
        } else if (key == "unlockedSkins") {
            if (!ReadStringList(v, "unlockedSkins", d.unlockedSkins, why)) return fail(why);
        } else if (key == "unlockedHats") {
            if (!ReadStringList(v, "unlockedHats", d.unlockedHats, why)) return fail(why);
        } else if (key == "usingSkin") {
            if (!ReadOptString(v, "usingSkin", d.usingSkin, why)) return fail(why);
        } else if (key == "usingHat") {
            if (!ReadOptString(v, "usingHat", d.usingHat, why)) return fail(why);
        } else if (key == "completeTutorial" || key == "askedRating") {
            if (!v.is_boolean()) return fail("\"" + key + "\" is not true or false");
            (key == "completeTutorial" ? d.completeTutorial : d.askedRating) = v.get<bool>();
        }
    }
    // The settings object, then the property's copy of it, whose values win.
    if (auto it = j.find("settingData"); it != j.end() && !it->is_null()) {
        auto s = std::make_shared<SettingData>();
        if (!ReadSettings(*it, *s, "settingData", why)) return fail(why);
        d.settingData = s;
    }
    if (auto it = j.find("GetSettingData"); it != j.end() && !it->is_null()) {
        if (!ReadSettings(*it, d.GetSettingData(), "GetSettingData", why)) return fail(why);
    }
    return d;
}
