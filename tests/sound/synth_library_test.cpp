// The game's synthesised sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <utility>

#include <unistd.h>
#include <string>
#include <vector>

#include "sound/synth_library.h"

TEST(SynthLibrary, HoldsTheGameSoundsCleanAndReady) {
    ASSERT_EQ(SynthLibrary::Names(), (std::vector<std::string>{"click", "level_up", "win", "lose", "tune", "pick_up",
                                                               "delivery", "team_full", "recruit", "theft"}));
    for (const auto& name : SynthLibrary::Names()) {
        auto c = SynthLibrary::Get(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name(), name);
        EXPECT_EQ(c->frequency(), 44100);
        float peak = 0;
        for (float s : c->samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LE(peak, 0.81f) << name << " leaves headroom for layering";
        if (name == "tune") continue;  // a loop: its seam is checked below
        EXPECT_LT(std::fabs(c->samples().front()), 0.01f) << name << " starts without a click";
        EXPECT_LT(std::fabs(c->samples().back()), 0.01f) << name << " ends without a click";
    }
    EXPECT_EQ(SynthLibrary::Get("click"), SynthLibrary::Click()) << "made once, shared";
    EXPECT_EQ(SynthLibrary::Get("bang"), nullptr);
    EXPECT_LT(SynthLibrary::Click()->length(), 0.1f);
    // Feedback of play comes often: each is short, so that a run of them never smears into a drone.
    for (auto clip : {SynthLibrary::PickUp(), SynthLibrary::TeamFull()}) EXPECT_LT(clip->length(), 0.3f) << clip->name();
    for (auto clip : {SynthLibrary::Delivery(), SynthLibrary::Recruit(), SynthLibrary::Theft()})
        EXPECT_LT(clip->length(), 0.8f) << clip->name();

    auto tune = SynthLibrary::Tune();
    const float bars = SynthLibrary::kTuneBars * 4 * 60.f / SynthLibrary::kTuneBpm;
    EXPECT_NEAR(tune->length(), bars, 1e-3f);
    const auto& s = tune->samples();
    EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f) << "the loop point does not jump";
}

// Made on demand (the build without threads) or on threads, each sound is the same to the last bit.
TEST(SynthLibrary, SoundsMadeOnDemandAreTheSameSamples) {
    struct Restore { ~Restore() { AudioClip::SetMakeOnDemand(false); } } restore;
    AudioClip::SetMakeOnDemand(true);
    for (const auto& name : SynthLibrary::Names()) {
        const std::vector<float> fresh = SynthLibrary::Make(name);
        ASSERT_FALSE(fresh.empty()) << name;
        const auto& clip = SynthLibrary::Get(name)->samples();
        ASSERT_EQ(clip.size(), fresh.size()) << name;
        EXPECT_EQ(std::memcmp(clip.data(), fresh.data(), fresh.size() * sizeof(float)), 0) << name;
    }
    EXPECT_TRUE(SynthLibrary::Make("bang").empty());
}

namespace {
int g_makes = 0;
std::vector<float> MakeRamp() {
    ++g_makes;
    std::vector<float> v(1000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) / 1000.f;
    return v;
}
}  // namespace

// Made once, then read back from the data folder; a damaged or foreign file is made again and replaced.
TEST(SynthLibrary, CachedSoundsAreReadBackAndADamagedFileIsMadeAgain) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("sc_synth_cache_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::vector<float> want = [] { int keep = g_makes; auto v = MakeRamp(); g_makes = keep; return v; }();
    g_makes = 0;

    EXPECT_EQ(SynthLibrary::CachedSamples(dir.string(), "ramp", MakeRamp), want);
    EXPECT_EQ(g_makes, 1);
    fs::path file = dir / "sounds" / "ramp.pcm";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(SynthLibrary::CachedSamples(dir.string(), "ramp", MakeRamp), want);
    EXPECT_EQ(g_makes, 1) << "the second start reads the file";

    const std::vector<std::pair<const char*, std::function<void()>>> damages = {
        {"one sample flipped", [&] { std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary); f.seekp(100); f.put('\x7f'); }},
        {"cut short", [&] { fs::resize_file(file, fs::file_size(file) - 8); }},
        {"not a sound file", [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << "hello"; }},
        {"empty", [&] { std::ofstream(file, std::ios::binary | std::ios::trunc); }},
    };
    for (const auto& [what, damage] : damages) {
        damage();
        g_makes = 0;
        EXPECT_EQ(SynthLibrary::CachedSamples(dir.string(), "ramp", MakeRamp), want) << what;
        EXPECT_EQ(g_makes, 1) << what;
        EXPECT_EQ(SynthLibrary::CachedSamples(dir.string(), "ramp", MakeRamp), want) << what;
        EXPECT_EQ(g_makes, 1) << what << ": the file was replaced by a good one";
    }
    fs::remove_all(dir);

    // No folder, or one that cannot be made: the sound is still made.
    g_makes = 0;
    EXPECT_EQ(SynthLibrary::CachedSamples("", "ramp", MakeRamp), want);
    EXPECT_EQ(SynthLibrary::CachedSamples("/proc/no_such_folder", "ramp", MakeRamp), want);
    EXPECT_EQ(g_makes, 2);
}

namespace {
// Runs a maker's slices to the end; the number of slices it took.
int RunSlices(const AudioClip::MakeSlice& slice, std::vector<float>& out) {
    int n = 1;
    while (!slice(out)) ++n;
    return n;
}
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
}  // namespace

// Made a slice at a time (the browser build spreads the long tune across frames), every sound is the
// fresh synthesis to the last bit; the tune takes many small slices, the short ones one each.
TEST(SynthLibrary, SoundsMadeInSlicesAreTheSameSamples) {
    for (const auto& name : SynthLibrary::Names()) {
        auto slice = SynthLibrary::MakeInSlices(name);
        ASSERT_TRUE(slice) << name;
        std::vector<float> out;
        const int slices = RunSlices(slice, out);
        EXPECT_TRUE(SameBits(out, SynthLibrary::Make(name))) << name;
        if (name == "tune") EXPECT_GT(slices, 50) << "a slice a note at most";
        else EXPECT_EQ(slices, 1) << name;
    }
    EXPECT_FALSE(SynthLibrary::MakeInSlices("bang"));

    // Through the data folder's cache: made in slices and written by the last; the next start reads it
    // in a single slice; a damaged file is made again in slices.
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("sc_synth_slices_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::vector<float> fresh = SynthLibrary::Make("tune");
    auto start = [] { return SynthLibrary::MakeInSlices("tune"); };
    for (const auto& [what, slicesAtMost, slicesAtLeast] :
         {std::tuple{"no file yet", 1000, 50}, std::tuple{"the file", 1, 1}}) {
        std::vector<float> out;
        const int slices = RunSlices(SynthLibrary::CachedSlices(dir.string(), "tune", +start), out);
        EXPECT_TRUE(SameBits(out, fresh)) << what;
        EXPECT_LE(slices, slicesAtMost) << what;
        EXPECT_GE(slices, slicesAtLeast) << what;
    }
    fs::resize_file(dir / "sounds" / "tune.pcm", 100);
    std::vector<float> again;
    EXPECT_GT(RunSlices(SynthLibrary::CachedSlices(dir.string(), "tune", +start), again), 50) << "a damaged file";
    EXPECT_TRUE(SameBits(again, fresh));
    fs::remove_all(dir);
}
