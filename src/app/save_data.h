#pragma once
// The one persisted record of the player's progress and switches, and its stored JSON form.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SettingData {
    bool isBgmOn = true;
    bool isSfxOn = true;
    bool isVibrateOn = true;
};

struct SaveData {
    // Sound ranges: a level far beyond any player's reach, so a win can never overflow it, and a
    // first-open time no later than the last second of the year 9999.
    static constexpr int32_t kMaxLevel = 1000000;
    static constexpr int64_t kMaxDay0 = 253402300799;

    int64_t day0 = -1;
    int32_t level = 1;
    std::optional<std::vector<std::string>> unlockedSkins;
    std::optional<std::vector<std::string>> unlockedHats;
    std::optional<std::string> usingSkin;
    std::optional<std::string> usingHat;
    bool completeTutorial = false;
    bool askedRating = false;
    std::shared_ptr<SettingData> settingData;

    // The switches; created on first read when the record has none.
    SettingData& GetSettingData();

    // The stored form: keys in declaration order, absent values as null, no indentation, and the
    // read-only GetSettingData written after settingData.
    std::string ToJson();
    // Parses the stored form onto a fresh record; nullopt (with the reason) when the text is not a record.
    // Numbers out of their sound range are set to the nearest sound value, each noted in repairs.
    static std::optional<SaveData> FromJson(const std::string& text, std::string* error = nullptr,
                                            std::vector<std::string>* repairs = nullptr);
};
