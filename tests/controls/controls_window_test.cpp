// The real program in a window under Xvfb, played with keys that go through SDL's event queue, and the
// window's place, size and full-screen state kept in its data folder from one run to the next.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "app/save_data.h"
#include "platform/render/window.h"
#include "platform/storage/settings_store.h"
#include "window/window_harness.h"
#include "window/window_suite.h"

namespace fs = std::filesystem;

namespace {
// Xvfb's screen in the harness.
constexpr int kScreenW = 1280, kScreenH = 1024;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Stored settings written into a run's data folder before it starts.
std::function<void(const fs::path&)> Stored(WindowPlacement placement) {
    return [placement](const fs::path& data) {
        auto store = SettingsStore::OpenFile((data / SettingsStore::kFileName).string());
        store->SetString(WindowPlacement::kStoreKey, placement.ToJson());
    };
}

std::string StoredString(const WindowRun& run, const std::string& key) {
    auto store = SettingsStore::OpenFile((run.dir() / "data" / SettingsStore::kFileName).string());
    return store->GetString(key);
}

std::optional<WindowPlacement> StoredPlacement(const WindowRun& run) {
    return WindowPlacement::FromJson(StoredString(run, WindowPlacement::kStoreKey));
}

fs::path ScriptFile(const std::string& name, const std::string& json) {
    fs::path p = WindowOutputDir() / "scripts" / name;
    Write(p, json);
    return p;
}

std::optional<RunPlan> PlanFor(const std::string& test) {
    RunPlan p;
    p.name = "controls_" + test;
    if (test == "KeysConfirmPauseAndMuteAndTheRecordKeepsTheSwitches") {
        // The run's clock keeps going while the settings pause the game, so each key comes in order
        // after the one before, and the screenshot (on game time) after all of them.
        p.args = {"--seed", "3", "--level", "2", "--script",
                  ScriptFile("keys.json", R"({"events": [
                      {"t": 8.0, "type": "key_press", "key": "return"},
                      {"t": 9.0, "type": "key_press", "key": "escape"},
                      {"t": 9.5, "type": "key_press", "key": "m"},
                      {"t": 10.0, "type": "key_press", "key": "escape"}]})").string()};
        p.shots = {{5.0, "mission.png"}, {12.0, "playing.png"}};
        p.endAtLastShot = false;  // the pause holds game time back: the run ends at its frame cap
        p.prepare = Stored({60, 40, 360, 640, false});
        return p;
    }
    if (test == "APlacementOnADisplayThatIsGoneComesBackOnScreenAndF11GoesFull") {
        p.args = {"--seed", "1", "--level", "1", "--script",
                  ScriptFile("f11.json", R"({"events": [{"frame": 150, "type": "key_press", "key": "f11"}]})").string()};
        p.shots = {{1.0, "windowed.png"}, {6.0, "full.png"}};
        p.prepare = Stored({5000, 100, 360, 640, false});
        return p;
    }
    if (test == "AltEnterLeavesAStoredFullScreenForTheWindowedPlace") {
        p.args = {"--seed", "1", "--level", "1", "--script",
                  ScriptFile("alt_enter.json", R"({"events": [
                      {"frame": 120, "type": "key_down", "key": "left alt"},
                      {"frame": 125, "type": "key_press", "key": "return"},
                      {"frame": 130, "type": "key_up", "key": "left alt"}]})").string()};
        p.shots = {{6.0, "windowed.png"}};
        p.prepare = Stored({460, 192, 360, 640, true});
        return p;
    }
    if (test == "F12SavesTheFrameIntoTheDataFolderAndSaysSo") {
        p.args = {"--seed", "1", "--level", "1", "--script",
                  ScriptFile("f12.json", R"({"events": [{"frame": 200, "type": "key_press", "key": "f12"}]})").string()};
        p.shots = {{5.0, "after.png"}};
        return p;
    }
    return std::nullopt;
}
}  // namespace

class ControlsWindowTest : public WindowRunSuite<&PlanFor> {};

TEST_F(ControlsWindowTest, KeysConfirmPauseAndMuteAndTheRecordKeepsTheSwitches) {
    FINISH_RUN_OR_SKIP(run);
    // The window opened at its stored size...
    auto mission = Load(*run, "mission.png");
    ASSERT_TRUE(mission);
    EXPECT_EQ(mission->width(), 360);
    EXPECT_EQ(mission->height(), 640);
    const Box panel = Box::Around(270, 500, 300, 120);
    const Rgb kPanel = Hex("#FFF4E0");
    EXPECT_GT(mission->Share(panel, kPanel, 12), 0.3) << "the mission popup should show before Enter";

    // ...Enter confirmed the mission, Escape opened the settings through the pause button and closed them
    // through their close button.
    auto playing = Load(*run, "playing.png");
    ASSERT_TRUE(playing);
    EXPECT_LT(playing->Share(panel, kPanel, 12), 0.05) << "no popup should be left open";
    // What the keys pressed, in order, as the program's log tells it.
    std::ifstream logFile(run->dir() / "data" / "sugarcolony.log");
    std::string line, pressed;
    while (std::getline(logFile, line))
        if (auto at = line.find("[DesktopControls] "); at != std::string::npos) pressed += line.substr(at + 18) + "\n";
    EXPECT_EQ(pressed,
              "a key pressed ConfirmButton\n"
              "a key pressed PauseButton\n"
              "music and effects off\n"
              "a key pressed CloseButton\n");

    // M turned both switches off, and the quit (a save point) stored them.
    std::string why;
    auto save = SaveData::FromJson(StoredString(*run, "save"), &why);
    ASSERT_TRUE(save) << why;
    EXPECT_FALSE(save->GetSettingData().isBgmOn);
    EXPECT_FALSE(save->GetSettingData().isSfxOn);
    EXPECT_TRUE(save->GetSettingData().isVibrateOn) << "M leaves vibration alone";

    auto placement = StoredPlacement(*run);
    ASSERT_TRUE(placement);
    EXPECT_EQ(*placement, (WindowPlacement{60, 40, 360, 640, false})) << placement->ToJson();
}

TEST_F(ControlsWindowTest, APlacementOnADisplayThatIsGoneComesBackOnScreenAndF11GoesFull) {
    FINISH_RUN_OR_SKIP(run);
    auto windowed = Load(*run, "windowed.png");
    ASSERT_TRUE(windowed);
    EXPECT_EQ(windowed->width(), 360) << "the stored size fits the screen and is kept";
    EXPECT_EQ(windowed->height(), 640);
    auto full = Load(*run, "full.png");
    ASSERT_TRUE(full);
    // The game draws at the display's size. (Without a window manager Xvfb leaves the X window at its
    // old size, so the picture's content is not checked here.)
    EXPECT_EQ(full->width(), kScreenW);
    EXPECT_EQ(full->height(), kScreenH);

    // Moved onto the display there is, centred, and full screen from F11 on; the windowed place is the
    // one it comes back to.
    auto placement = StoredPlacement(*run);
    ASSERT_TRUE(placement);
    EXPECT_EQ(*placement, (WindowPlacement{(kScreenW - 360) / 2, (kScreenH - 640) / 2, 360, 640, true}))
        << placement->ToJson();
}

TEST_F(ControlsWindowTest, AltEnterLeavesAStoredFullScreenForTheWindowedPlace) {
    FINISH_RUN_OR_SKIP(run);
    auto windowed = Load(*run, "windowed.png");
    ASSERT_TRUE(windowed);
    EXPECT_EQ(windowed->width(), 360);
    EXPECT_EQ(windowed->height(), 640);
    auto placement = StoredPlacement(*run);
    ASSERT_TRUE(placement);
    EXPECT_EQ(*placement, (WindowPlacement{460, 192, 360, 640, false})) << placement->ToJson();
}

TEST_F(ControlsWindowTest, F12SavesTheFrameIntoTheDataFolderAndSaysSo) {
    FINISH_RUN_OR_SKIP(run);
    std::vector<fs::path> pngs;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(run->dir() / "data" / "screenshots", ec))
        if (e.path().extension() == ".png") pngs.push_back(e.path());
    ASSERT_EQ(pngs.size(), 1u) << "one F12, one file";
    std::string error;
    auto shot = Picture::Load(pngs[0], &error);
    ASSERT_TRUE(shot) << pngs[0] << ": " << error;
    auto after = Load(*run, "after.png");
    ASSERT_TRUE(after);
    EXPECT_EQ(shot->width(), after->width());
    EXPECT_EQ(shot->height(), after->height());
    EXPECT_EQ(pngs[0].filename().string().rfind("sugarcolony-", 0), 0u) << pngs[0];
    std::ifstream logFile(run->dir() / "data" / "sugarcolony.log");
    std::string line;
    bool told = false;
    while (std::getline(logFile, line)) told = told || line.find("[Screenshot] ") != std::string::npos;
    EXPECT_TRUE(told) << "the log names the file";
}
