#include "app/save_controller.h"

#include "app/game_constant.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"

SaveData& SaveController::GetSaveData() {
    if (saveData) return *saveData;
    if (Prefs::HasKey(GameConstant::saveKey)) {
        std::string text = Prefs::GetString(GameConstant::saveKey);
        std::string why;
        if (auto loaded = SaveData::FromJson(text, &why)) {
            saveData = std::make_unique<SaveData>(std::move(*loaded));
            return *saveData;
        }
        // Unreadable: keep the text aside so nothing is lost, and start over.
        Prefs::SetString(corruptKey, text);
        Log::Error("[SaveController] stored save record is unreadable ({}); kept under \"{}\", starting fresh", why,
                   corruptKey);
    }
    saveData = std::make_unique<SaveData>();
    CheckData();
    return *saveData;
}

void SaveController::CheckData() {
    SaveData& d = *saveData;
    if (d.unlockedSkins && !d.unlockedSkins->empty()) return;
    std::string first = firstSkinName ? firstSkinName() : std::string();
    if (first.empty()) {
        Log::Error("[SaveController] the catalogue has no skin to start with");
        return;
    }
    d.unlockedSkins = std::vector<std::string>{first};
    d.usingSkin = first;
}

void SaveController::Save() {
    std::string text = GetSaveData().ToJson();
    if (!Prefs::SetString(GameConstant::saveKey, text)) Log::Error("[SaveController] the save record could not be written");
}

void SaveController::OnApplicationPause(bool /*paused*/) { Save(); }
void SaveController::OnApplicationQuit() { Save(); }
