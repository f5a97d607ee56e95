// The game's five synthesised sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sound/synth_library.h"

TEST(SynthLibrary, HoldsTheFiveGameSoundsCleanAndReady) {
    ASSERT_EQ(SynthLibrary::Names(), (std::vector<std::string>{"click", "level_up", "win", "lose", "tune"}));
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

    auto tune = SynthLibrary::Tune();
    const float bars = SynthLibrary::kTuneBars * 4 * 60.f / SynthLibrary::kTuneBpm;
    EXPECT_NEAR(tune->length(), bars, 1e-3f);
    const auto& s = tune->samples();
    EXPECT_LT(std::fabs(s.back() - s.front()), 0.05f) << "the loop point does not jump";
}
