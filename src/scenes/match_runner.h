#pragma once
// Plays match scenes headless on the simulated clock: the long-lived controllers a match needs
// (save record, catalogue), a level and a seed, then frames of 1/60 s. The balance lab, the
// benchmarks and the scenario tests drive matches through it.
#include <cstdint>
#include <functional>
#include <string>

struct MatchRunOptions {
    int level = 1;
    uint64_t seed = 1;
    bool autopilot = true;          // the scripted player steers and presses the buttons
    std::string scene = "Game";
};

class MatchRunner {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Creates the save controller and the catalogue once (they survive scene loads); false when the
    // catalogue cannot be loaded.
    static bool EnsurePersistent();

    // Resets the generator with the seed, writes the level into the save record and loads the scene;
    // returns once its objects exist. The navmesh bake runs on the loading worker within that frame.
    bool Load(const MatchRunOptions& options);

    void Step(int frames = 1);
    // Frames until stop() holds or maxSeconds of game time have passed; true when stop() held.
    bool RunUntil(const std::function<bool()>& stop, double maxSeconds);
    // Plays the loaded match to its end (the autopilot presses the mission's confirm button).
    bool PlayToEnd(double maxSeconds);
    // Presses the buttons a person would press now: the mission's confirm button when it shows.
    void PressVisibleButtons();

    double gameSeconds() const;
    const MatchRunOptions& options() const { return options_; }

private:
    MatchRunOptions options_;
    double startTime_ = 0;
};
