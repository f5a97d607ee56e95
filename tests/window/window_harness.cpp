/*
 * Runs the real program under a private X server and measures the screenshots it writes. A run
 * prepares its output folder, starts Xvfb on a free display, then starts the program with a list
 * of timed screenshots and a frame limit. Finishing waits for the program within a wall-time
 * limit, records how it ended and stops the server. Pictures are then loaded from the folder and
 * questioned in window units, whatever their pixel size. Start comes before Finish, and the
 * destructor ends whatever is still running.
 */
#include "window_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Plain C decoding: its SSE paths do not compile unoptimised (sanitizer builds).
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace {
// The window units in which boxes and points are given. A picture of 1080 by 1920 pixels has a
// scale of 2 on both axes.
constexpr float kWindowW = 540.f, kWindowH = 960.f;

// Seconds on the steady clock, so a change of the system's time cannot stretch or cut a wait. Only
// differences mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Needed because execve takes a path and does not search for a name. Returns the first executable
// match in PATH order, or an empty string; empty PATH entries are skipped.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path && *path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// Starts `argv` with stdin from /dev/null and stdout and stderr into `log`. The child gets SIGTERM
// should the test die first, so no server or window outlives a killed test.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
    // The pointer arrays are built before the fork, so the child need not allocate memory, which
    // could hang on a lock another thread held. They point into the caller's strings, which
    // outlive the call.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork, for the child to compare with.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;  // the parent, or -1
    // The death signal covers only a parent that dies after this call. The check below catches one
    // that died earlier, when the child already has another parent.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    // Output and errors share one open file, and so one write position: neither overwrites the
    // other.
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execve(args[0], args.data(), envp.data());
    // Reached only if execve failed. _exit skips the exit handlers and buffered output copied from
    // the test.
    _exit(127);
}

// The test's environment for a child on display `display`: the X driver, no sound device.
std::vector<std::string> ChildEnvironment(int display) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        // Dropped rather than overridden, so that none appears twice and the child cannot reach
        // the desktop the test runs on.
        if (key == "DISPLAY" || key == "WAYLAND_DISPLAY" || key == "SDL_VIDEODRIVER" || key == "SDL_AUDIODRIVER") continue;
        env.push_back(kv);
    }
    // A negative display is for the X server itself, which gets none of these.
    if (display >= 0) {
        env.push_back("DISPLAY=:" + std::to_string(display));
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("SDL_AUDIODRIVER=dummy");
        // Mesa's software rasteriser starts a thread per core by default; two draw these small frames as
        // fast, and the runs of parallel tests leave the other tests their cores.
        if (!std::getenv("LP_NUM_THREADS")) env.push_back("LP_NUM_THREADS=2");
    }
    return env;
}

// Waits up to `seconds` for `pid` to end; its status, or nullopt while it still runs.
std::optional<int> WaitFor(pid_t pid, double seconds) {
    // The child is asked before the clock is looked at, so zero seconds makes one check without
    // waiting. A child that ended is reaped here, and its pid must not be used again. A failed
    // waitpid gives -1, which also counts as ended.
    double end = Now() + seconds;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return status;
        if (r < 0) return -1;
        if (Now() >= end) return std::nullopt;
        Sleep(0.02);
    }
}

void Stop(pid_t pid, double grace) {
    // kill treats zero and negative pids as groups of processes, so a pid that was never set must
    // not reach it.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // A child that ignores SIGTERM for the grace period is killed, then waited for so that it
    // leaves no zombie.
    if (!WaitFor(pid, grace)) {
        kill(pid, SIGKILL);
        WaitFor(pid, 5);
    }
}

// A file that cannot be opened reads as empty, so a log can be asked for before it exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

// The leading # is optional. "#009E73" gives 0, 158, 115.
Rgb Hex(const char* hex) {
    unsigned v = static_cast<unsigned>(std::strtoul(hex + (hex[0] == '#' ? 1 : 0), nullptr, 16));
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::optional<Picture> Picture::Load(const fs::path& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // Asks for three channels whatever the file holds, so the pixels are packed as RGB without
    // alpha.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) {
        // Tells a screenshot the program never wrote from one that cannot be decoded.
        if (error) *error = path.string() + ": " + (fs::exists(path) ? stbi_failure_reason() : "not written");
        return std::nullopt;
    }
    Picture p;
    p.width_ = w;
    p.height_ = h;
    p.scaleX_ = static_cast<float>(w) / kWindowW;
    p.scaleY_ = static_cast<float>(h) / kWindowH;
    p.rgb_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    stbi_image_free(data);
    return p;
}

// Turns window units into a half-open range of pixels, cut to the picture. Edges are rounded
// alike, so boxes that share an edge share no pixel. At scale 2, x from 10 to 20.2 becomes pixels
// 20 up to but not including 40. A box outside the picture comes out empty.
Picture::Span Picture::Pixels(const Box& b) const {
    auto cx = [&](float x) { return std::clamp(static_cast<int>(std::lround(x * scaleX_)), 0, width_); };
    auto cy = [&](float y) { return std::clamp(static_cast<int>(std::lround(y * scaleY_)), 0, height_); };
    return {cx(b.x0), cy(b.y0), cx(b.x1), cy(b.y1)};
}

// Does no range check: the caller must pass pixels inside the picture, as the clamped spans and At
// do.
Rgb Picture::Pixel(int x, int y) const {
    const uint8_t* p = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

// Takes the pixel that contains the point. The far edge, x = 540, would land one past the last
// column, hence the clamp to one less than the size.
Rgb Picture::At(float x, float y) const {
    int px = std::clamp(static_cast<int>(x * scaleX_), 0, width_ - 1);
    int py = std::clamp(static_cast<int>(y * scaleY_), 0, height_ - 1);
    return Pixel(px, py);
}

double Picture::Share(const Box& box, Rgb colour, int tolerance) const {
    return Share(box, [&](Rgb c) { return Near(c, colour, tolerance); });
}

// The share of the box's pixels that pass the test, from 0 to 1. An empty box gives 0, so a check
// for a small share also passes on a box outside the picture.
double Picture::Share(const Box& box, const std::function<bool(Rgb)>& test) const {
    Span s = Pixels(box);
    long hit = 0, all = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x, ++all)
            if (test(Pixel(x, y))) ++hit;
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0.0;
}

double Picture::WhiteShare(const Box& box, int level) const {
    return Share(box, [level](Rgb c) { return c.r >= level && c.g >= level && c.b >= level; });
}

// An empty box gives 0, the same as a black one.
double Picture::MeanLuma(const Box& box) const {
    Span s = Pixels(box);
    double sum = 0;
    long all = 0;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x, ++all) sum += Luma(Pixel(x, y));
    return all ? sum / static_cast<double>(all) : 0.0;
}

namespace {
// Runs of true rows, merged across gaps shorter than `gap` and kept from `minHeight` pixels; centres.
std::vector<float> Runs(const std::vector<bool>& rows, int y0, int gap, int minHeight, float scaleY) {
    // Each run is a first row and the row after its last. A blank stretch of exactly `gap` rows
    // still joins: with a gap of 1, rows 3 and 5 make one run from 3 to 6.
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (!rows[static_cast<size_t>(i)]) continue;
        if (!runs.empty() && i - runs.back().second <= gap) runs.back().second = i + 1;
        else runs.push_back({i, i + 1});
    }
    // The height is tested after merging, so the gaps inside a run count. With y0 at 100 and scale
    // 2, a run from 10 to 20 has its centre at 57.5 window units.
    std::vector<float> centres;
    for (auto [a, b] : runs)
        if (b - a >= minHeight) centres.push_back((static_cast<float>(y0) + static_cast<float>(a + b) * 0.5f) / scaleY);
    return centres;
}
}  // namespace

// Finds the heights of text lines by the rows that hold bright pixels. `gap` and `minHeight` are
// in window units and cut to whole pixels; a gap larger than the space between two lines joins
// them into one.
std::vector<float> Picture::WhiteTextLines(const Box& box, int level, float gap, float minHeight) const {
    Span s = Pixels(box);
    std::vector<bool> rows;
    for (int y = s.y0; y < s.y1; ++y) {
        int white = 0;
        for (int x = s.x0; x < s.x1; ++x) {
            Rgb c = Pixel(x, y);
            if (c.r >= level && c.g >= level && c.b >= level) ++white;
        }
        // Two pixels are asked for, so that a single stray one does not make a row of text.
        rows.push_back(white >= 2);
    }
    return Runs(rows, s.y0, static_cast<int>(gap * scaleY_), static_cast<int>(minHeight * scaleY_), scaleY_);
}

std::vector<float> Picture::Bands(const Box& box, Rgb colour, int tolerance, double rowShare, float minHeight) const {
    Span s = Pixels(box);
    std::vector<bool> rows;
    // At least one, so a box without width does not divide by zero; its rows then have a share of
    // 0.
    const int w = std::max(1, s.x1 - s.x0);
    for (int y = s.y0; y < s.y1; ++y) {
        int hit = 0;
        for (int x = s.x0; x < s.x1; ++x)
            if (Near(Pixel(x, y), colour, tolerance)) ++hit;
        rows.push_back(static_cast<double>(hit) / w >= rowShare);
    }
    // Bridges a single row that misses the share, so noise does not split a band.
    return Runs(rows, s.y0, 1, static_cast<int>(minHeight * scaleY_), scaleY_);
}

// The smallest box around the passing pixels, in window units, or nullopt if none passes. One
// stray pixel is enough to widen it.
std::optional<Box> Picture::Extent(const Box& box, const std::function<bool(Rgb)>& test) const {
    Span s = Pixels(box);
    int x0 = s.x1, y0 = s.y1, x1 = -1, y1 = -1;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            if (test(Pixel(x, y))) {
                // The far edges are one past the pixel, so a single pixel still has a width and a
                // height.
                x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            }
    if (x1 < 0) return std::nullopt;
    return Box{static_cast<float>(x0) / scaleX_, static_cast<float>(y0) / scaleY_, static_cast<float>(x1) / scaleX_,
               static_cast<float>(y1) / scaleY_};
}

double DifferingShare(const Picture& a, const Picture& b, const Box& box, int tolerance) {
    // Pictures of different sizes count as wholly different.
    if (a.width() != b.width() || a.height() != b.height()) return 1.0;
    // Walk in window units at pixel density; both pictures share the scale.
    const float stepX = 540.f / static_cast<float>(a.width()), stepY = 960.f / static_cast<float>(a.height());
    long diff = 0, all = 0;
    // Starts half a pixel in, so that each sample falls in the middle of a pixel and small
    // rounding errors in the sum do not move it to a neighbour.
    for (float y = box.y0 + stepY * 0.5f; y < box.y1; y += stepY)
        for (float x = box.x0 + stepX * 0.5f; x < box.x1; x += stepX, ++all)
            if (!Near(a.At(x, y), b.At(x, y), tolerance)) ++diff;
    return all ? static_cast<double>(diff) / static_cast<double>(all) : 0.0;
}

fs::path WindowOutputDir() { return fs::path(SC_TEST_OUTPUT) / "window"; }

// Found beside this source file, not through the working directory.
fs::path ScriptPath(const std::string& file) { return fs::path(__FILE__).parent_path() / "scripts" / file; }

// The folder's name is read from plan_, since the parameter has been moved from by then; plan_
// must therefore be declared before dir_.
WindowRun::WindowRun(RunPlan plan) : plan_(std::move(plan)), dir_(WindowOutputDir() / plan_.name) {}

WindowRun::~WindowRun() {
    // For a test that left before Finish: the program goes first, then the server it draws on.
    if (pid_ > 0 && !finished_) {
        kill(pid_, SIGKILL);
        WaitFor(pid_, 5);
    }
    StopXvfb();
}

bool WindowRun::StartXvfb(std::string* why) {
    std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
        *why = "Xvfb is not installed (Debian package xvfb): the window tests need an X server to run the program";
        return false;
    }
    // A display number of our own: free of lock and socket, spread by process so parallel runs rarely meet.
    const int base = static_cast<int>(getpid() % 800) * 2;
    std::string lastLog;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int n = 200 + (base + attempt * 17) % 1600;
        fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Only a first look: another process may still take the number, in which case the server
        // exits and the next number is tried.
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists(socket)) continue;
        fs::path log = dir_ / "xvfb.log";
        pid_t pid = Spawn({xvfb, ":" + std::to_string(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                          ChildEnvironment(-1), log);
        if (pid <= 0) {
            *why = "Xvfb (" + xvfb + ") could not be started";
            return false;
        }
        double end = Now() + 10;
        bool up = false, exited = false;
        while (Now() < end) {
            // The server's socket is the sign that it is up; the wait for it lasts at most ten
            // seconds.
            if (fs::exists(socket)) {
                up = true;
                break;
            }
            // This check also reaps a server that exited, so it must not be stopped again below:
            // its pid may belong to another process by then.
            if (WaitFor(pid, 0)) {
                exited = true;
                break;
            }
            Sleep(0.05);
        }
        if (up) {
            xvfb_ = pid;
            display_ = n;
            return true;
        }
        lastLog = ReadFile(log);
        if (!exited) Stop(pid, 2);  // neither up nor gone: give up on this number
    }
    *why = "Xvfb did not start on any free display; its last words: " + lastLog;
    return false;
}

void WindowRun::StopXvfb() {
    // Clearing the pid afterwards lets Finish and the destructor both call this.
    if (xvfb_ > 0) Stop(xvfb_, 5);
    xvfb_ = -1;
}

bool WindowRun::Start(std::string* why) {
    std::error_code ec;
    // Clears the last run's files, so that an old screenshot cannot pass for one of this run. The
    // folder must exist before the server starts, as its log goes there.
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_ / "data", ec);
    if (ec) {
        *why = "cannot create " + dir_.string() + ": " + ec.message();
        return false;
    }
    // Fills the data folder before the program starts and can read it.
    if (plan_.prepare) plan_.prepare(dir_ / "data");
    if (!StartXvfb(why)) return false;

    std::vector<std::string> argv = {SC_BINARY, "--data-dir", (dir_ / "data").string(), "--fixed-step"};
    argv.insert(argv.end(), plan_.args.begin(), plan_.args.end());
    double last = 0;
    // Each shot becomes a time and a path, such as 1.50:folder/file. The latest time is kept for
    // the frame limit, so the shots need not be in order.
    for (const auto& s : plan_.shots) {
        argv.push_back("--screenshot-at");
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", s.at);
        argv.push_back(std::string(at) + ":" + (dir_ / s.file).string());
        last = std::max(last, s.at);
    }
    // A frame lasts 1/60 s of the clock: the frame after the last screenshot's, or a cap for runs that end
    // by themselves.
    argv.push_back("--frames");
    // With the last shot at 2 s this gives 122 frames, or 722 for a run that ends by itself.
    argv.push_back(std::to_string(static_cast<int>(std::ceil((plan_.endAtLastShot ? last : last + 10) * 60)) + 2));
    {
        // Written before the start, one argument to a line, so the command is on record even if
        // the program fails to start.
        std::ofstream cmd(dir_ / "command.txt");
        for (const auto& a : argv) cmd << a << "\n";
    }
    // Taken after the server is up, so its start does not use up the program's wall time.
    startClock_ = Now();
    pid_ = Spawn(argv, ChildEnvironment(display_), dir_ / "program.log");
    if (pid_ <= 0) {
        *why = std::string("cannot start ") + SC_BINARY;
        StopXvfb();
        return false;
    }
    return true;
}

void WindowRun::Finish() {
    // A second call, or one without a started program, does nothing and keeps the first result.
    if (finished_ || pid_ <= 0) return;
    // Waits only for what is left of the limit since the start. With nothing left it still checks
    // once, so a program that has already ended is not reported as timed out.
    std::optional<int> status = WaitFor(pid_, std::max(0.0, plan_.wallLimit - (Now() - startClock_)));
    if (!status) {
        timedOut_ = true;
        // SIGTERM first, to give the program five seconds to end by itself.
        kill(pid_, SIGTERM);
        status = WaitFor(pid_, 5);
        if (!status) {
            kill(pid_, SIGKILL);
            status = WaitFor(pid_, 5);
        }
    }
    int st = status.value_or(-1);
    // Follows the shell's convention for signals: a program ended by SIGKILL, signal 9, gives 137.
    // If no status could be had, the exit code stays as it was.
    if (st >= 0 && WIFEXITED(st)) exitCode_ = WEXITSTATUS(st);
    else if (st >= 0 && WIFSIGNALED(st)) exitCode_ = 128 + WTERMSIG(st);
    wallSeconds_ = Now() - startClock_;
    finished_ = true;
    // The process has been waited for, so its number must not be signalled again.
    pid_ = -1;
    StopXvfb();
}

std::string WindowRun::Log() const { return ReadFile(dir_ / "program.log"); }

std::string WindowRun::Describe() const {
    std::string log = Log();
    // The tail holds the reason of a failed run; the service stand-ins' chatter comes first.
    if (log.size() > 3000) log = "..." + log.substr(log.size() - 3000);
    char head[160];
    std::snprintf(head, sizeof head, "run '%s': exit %d%s after %.1f s of wall time; output in %s\n", plan_.name.c_str(),
                  exitCode_, timedOut_ ? " (killed at the wall-time limit)" : "", wallSeconds_, dir_.c_str());
    return head + log;
}
