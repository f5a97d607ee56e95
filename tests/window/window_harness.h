#pragma once
// Runs the real program under its own Xvfb server and reads the screenshots it writes.
//   WindowRun run(plan);
//   if (!run.Start(&why)) GTEST_SKIP() << why;     // no Xvfb here
//   run.Finish();                                   // waits for the program, stops Xvfb
//   auto pic = Picture::Load(run.Shot("mission.png"), &error);
// Boxes and points are in the units of the default 540 x 960 window, top-left origin, so the checks
// hold at any drawable size.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Box {
    float x0 = 0, y0 = 0, x1 = 540, y1 = 960;
    // A box of the given size centred on a point.
    static Box Around(float cx, float cy, float w, float h) { return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb Hex(const char* hex);  // "#RRGGBB"
bool Near(Rgb a, Rgb b, int tolerance);
inline int Luma(Rgb c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

class Picture {
public:
    static std::optional<Picture> Load(const std::filesystem::path& path, std::string* error);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel under a point in window units.
    Rgb At(float x, float y) const;

    // Share of the box's pixels that are within `tolerance` of `colour` on every channel.
    double Share(const Box& box, Rgb colour, int tolerance) const;
    double Share(const Box& box, const std::function<bool(Rgb)>& test) const;
    // Share of the box's pixels whose every channel is at least `level` (white text on darker ground).
    double WhiteShare(const Box& box, int level = 240) const;
    double MeanLuma(const Box& box) const;
    // Lines of white text inside the box: runs of pixel rows holding pixels with every channel at least
    // `level`, runs closer than `gap` window units merged, runs thinner than `minHeight` dropped.
    // Returns the runs' centres.
    std::vector<float> WhiteTextLines(const Box& box, int level = 240, float gap = 3.f, float minHeight = 5.f) const;
    // Runs of pixel rows where most of the box's width is near `colour` (bands such as table rows).
    std::vector<float> Bands(const Box& box, Rgb colour, int tolerance, double rowShare, float minHeight) const;
    // The smallest box around the box's pixels that pass `test` (how far a text spreads); nullopt if none do.
    std::optional<Box> Extent(const Box& box, const std::function<bool(Rgb)>& test) const;

private:
    struct Span {
        int x0, y0, x1, y1;
    };
    Span Pixels(const Box& box) const;
    Rgb Pixel(int x, int y) const;

    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;  // pixels per window unit
    std::vector<uint8_t> rgb_;
};

// Share of the box's pixels that differ between two pictures of the same size by more than
// `tolerance` on some channel.
double DifferingShare(const Picture& a, const Picture& b, const Box& box, int tolerance);

// The program runs with --fixed-step: its clock advances 1/60 s per frame and scene loads finish within
// their frame, so the scripted input (timed on that clock), the game and the screenshots (taken at game
// times) line up frame for frame however slow the machine or the build is.
struct RunPlan {
    std::string name;               // output subfolder and log name
    std::vector<std::string> args;  // besides --data-dir, --fixed-step, --screenshot-at and --frames
    struct Shot {
        double at;
        std::string file;
    };
    std::vector<Shot> shots;
    // The run ends on its own at the frame that takes the last screenshot; false: it ends by itself
    // (--until-end), with a frame cap 10 s past the last screenshot.
    bool endAtLastShot = true;
    // Seconds of wall time before the run is killed and counted as failed: a guard against a hung
    // program, far beyond what a sanitizer build needs.
    double wallLimit = 480;
    // Called with the fresh data folder before the program starts (stored settings to begin with).
    std::function<void(const std::filesystem::path& dataDir)> prepare = nullptr;
};

class WindowRun {
public:
    explicit WindowRun(RunPlan plan);
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Starts Xvfb on a free display and the program on it; false with the reason where Xvfb is not
    // installed or does not start (the caller skips).
    bool Start(std::string* why);
    // Waits for the program to end, then stops Xvfb. Idempotent.
    void Finish();

    bool started() const { return pid_ > 0 || finished_; }
    bool finished() const { return finished_; }
    bool timedOut() const { return timedOut_; }
    // The exit code, or 128 + signal where a signal other than the requested SIGTERM ended it.
    int exitCode() const { return exitCode_; }
    double wallSeconds() const { return wallSeconds_; }
    std::filesystem::path Shot(const std::string& file) const { return dir_ / file; }
    const std::filesystem::path& dir() const { return dir_; }
    // The program's console output (stdout and stderr), for failure messages.
    std::string Log() const;
    // A short account for failure messages: exit, wall time, the log's tail.
    std::string Describe() const;

private:
    bool StartXvfb(std::string* why);
    void StopXvfb();

    RunPlan plan_;
    std::filesystem::path dir_;
    pid_t xvfb_ = -1;
    int display_ = -1;
    pid_t pid_ = -1;
    bool finished_ = false;
    bool timedOut_ = false;
    int exitCode_ = -1;
    double wallSeconds_ = 0;
    double startClock_ = 0;
};

// Where the window tests' runs live: SC_TEST_OUTPUT/window.
std::filesystem::path WindowOutputDir();
// The tests' script files (tests/window/scripts).
std::filesystem::path ScriptPath(const std::string& file);
