#pragma once
// Owns the save record: read lazily from the stored settings, written whole at pause, resume and quit.
#include <functional>
#include <memory>
#include <string>

#include "app/save_data.h"
#include "app/singleton.h"

class SaveController : public Singleton<SaveController> {
public:
    static inline const std::string corruptKey = "save.corrupt";

    // The record; on first use loaded from "save", or a fresh one (with its first skin) held until the next Save.
    SaveData& GetSaveData();
    // Gives a fresh record the catalogue's first skin.
    void CheckData();
    void Save();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // While the stored settings cannot be written, a line at the foot of the screen says so.
    void OnGUI() override;

    // Where the first skin's name comes from (the catalogue sets it; tests may too).
    static inline std::function<std::string()> firstSkinName;

private:
    std::unique_ptr<SaveData> saveData;
};
