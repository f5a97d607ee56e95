#include "app/save_controller.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/game_constant.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_rect.h"

namespace {
// Earlier set-aside records kept under time-stamped keys; the oldest go first.
constexpr size_t kKeptAside = 8;

// Keeps the stored record, whatever its kind, under corruptKey (the latest) and a time-stamped key of its own.
void KeepAside(const std::string& corruptKey) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Several in one second are numbered after the highest number of that second, so name order stays age order
    // even after the oldest were dropped.
    const std::string base = corruptKey + "." + stamp;
    int n = 0;
    for (const auto& k : Prefs::Store().KeysWithPrefix(base + "-"))
        n = std::max(n, std::atoi(k.c_str() + base.size() + 1));
    std::string key = fmt::format("{}-{:04}", base, n + 1);
    Prefs::Store().CopyKey(GameConstant::saveKey, key);
    Prefs::Store().CopyKey(GameConstant::saveKey, corruptKey);
    auto kept = Prefs::Store().KeysWithPrefix(corruptKey + ".");
    for (size_t i = 0; i + kKeptAside < kept.size(); ++i) Prefs::DeleteKey(kept[i]);
}
}  // namespace

SaveData& SaveController::GetSaveData() {
    if (saveData) return *saveData;
    if (Prefs::HasKey(GameConstant::saveKey)) {
        std::string text = Prefs::GetString(GameConstant::saveKey);
        std::string why;
        std::vector<std::string> repairs;
        if (auto loaded = SaveData::FromJson(text, &why, &repairs)) {
            if (!repairs.empty()) {
                KeepAside(corruptKey);
                for (const auto& r : repairs)
                    Log::Error("[SaveController] stored save record: {}; the record as it was is kept under \"{}\"", r,
                               corruptKey);
            }
            saveData = std::make_unique<SaveData>(std::move(*loaded));
            return *saveData;
        }
        // Unreadable: keep the stored value aside so nothing is lost, and start over.
        KeepAside(corruptKey);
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
    SaveData& d = GetSaveData();
    // Whatever the run did to them, the numbers stored stay in the range a load accepts.
    d.level = std::clamp(d.level, 1, SaveData::kMaxLevel);
    d.day0 = std::clamp<int64_t>(d.day0, -1, SaveData::kMaxDay0);
    std::string text = d.ToJson();
    // A record the next start could not read would replace the last good one: keep that one instead.
    std::string why;
    if (!SaveData::FromJson(text, &why)) {
        Log::Error("[SaveController] the save record would not read back ({}); the last one saved is kept", why);
        return;
    }
    if (!Prefs::SetString(GameConstant::saveKey, text)) Log::Error("[SaveController] the save record could not be written");
}

void SaveController::OnApplicationPause(bool /*paused*/) { Save(); }
void SaveController::OnApplicationQuit() { Save(); }

void SaveController::OnGUI() {
    const std::string problem = Prefs::SaveProblem();
    if (problem.empty()) return;
    // Sized like the HUD's small print on the reference canvas, scaled to this screen.
    const float scale = static_cast<float>(Screen::height) / 1920.f;
    const float size = Em(0.6f) * scale;
    const Rect band{0, static_cast<float>(Screen::height) - 2.2f * size, static_cast<float>(Screen::width), 2.2f * size};
    GUI::DrawTexture(band, Color{0.f, 0.f, 0.f, 0.7f});
    GUI::Label(band, problem, size, Colors::white, TextAnchor::MiddleCenter);
}
