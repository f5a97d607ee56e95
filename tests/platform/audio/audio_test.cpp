/*
 * Checks audio sources, clips, the mixer and the synth without needing sound hardware. With no
 * device, stepping the world moves sources and voices along. MixWorld also mirrors the commands to
 * the mixer and renders it by hand; a command reaches the mixer at the end of a frame, hence the
 * Step between changing a source and calling Render. Clips hold samples given at once or made
 * later, on a thread or on demand, and a source told to play an unfinished clip waits at time 0.
 * One test runs a real SDL device that writes to a file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <SDL2/SDL.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/synth.h"
#include "support/test_world.h"

namespace {

// Every sample has the same value, so a rendered sample shows the gain applied to it whatever the
// playback position.
std::shared_ptr<const AudioClip> Constant(float seconds, float value = 0.5f, const char* name = "dc") {
    return AudioClip::Create(name, std::vector<float>(static_cast<size_t>(Synth::Frames(seconds)), value));
}

struct AudioWorld : TestWorld {
    AudioSource& source = Spawn<AudioSource>("speaker");
    AudioSystem& audio = AudioSystem::Get();
};

TEST(AudioSource, PlayPauseResumeStopOnTheSilentDevice) {
    AudioWorld w;
    EXPECT_FALSE(w.audio.hasDevice());
    w.source.clip = Constant(1.f);
    w.source.Play();
    EXPECT_TRUE(w.source.isPlaying()) << "playing from the call on";
    w.Advance(0.5);
    EXPECT_NEAR(w.source.time(), 0.5f, 0.02f);

    w.source.Pause();
    EXPECT_FALSE(w.source.isPlaying());
    EXPECT_TRUE(w.source.isPaused());
    w.Advance(1.0);
    EXPECT_NEAR(w.source.time(), 0.5f, 0.02f) << "held in place";

    w.source.UnPause();
    w.Advance(0.25);
    EXPECT_NEAR(w.source.time(), 0.75f, 0.02f);

    w.source.Stop();
    EXPECT_FALSE(w.source.isPlaying());
    EXPECT_EQ(w.source.time(), 0.f);

    // Play always starts from the beginning; a clip without loop ends by itself.
    w.source.Play();
    w.Advance(0.4);
    // Played again at 0.4 s: had it not gone back to the start, the 0.9 s that follow would pass
    // the clip's one-second end.
    w.source.Play();
    EXPECT_EQ(w.source.time(), 0.f);
    w.Advance(0.9);
    EXPECT_TRUE(w.source.isPlaying());
    w.Advance(0.2);
    EXPECT_FALSE(w.source.isPlaying());
    EXPECT_EQ(w.audio.activeVoiceCount(), 0);

    w.source.loop = true;
    w.source.Play();
    w.Advance(2.25);
    EXPECT_TRUE(w.source.isPlaying());
    EXPECT_NEAR(w.source.time(), 0.25f, 0.02f);
}

TEST(AudioSource, PlaysInRealTimeWhileTheGameIsPaused) {
    AudioWorld w;
    w.source.clip = Constant(1.f);
    w.SetTimeScale(0);
    w.source.Play();
    w.Advance(0.5);
    EXPECT_NEAR(w.source.time(), 0.5f, 0.02f);
}

TEST(AudioSource, OneShotsLayerOverTheClipAndEnd) {
    AudioWorld w;
    w.source.clip = Constant(1.f);
    auto blip = Constant(0.2f, 0.3f, "blip");
    w.source.PlayOneShot(blip, 0.5f);
    EXPECT_TRUE(w.source.isPlaying()) << "a one-shot counts as playing";
    EXPECT_EQ(w.source.time(), 0.f) << "and leaves the source's own clip alone";
    w.source.PlayOneShot(blip);
    EXPECT_EQ(w.audio.activeVoiceCount(), 2);
    w.Advance(0.25);
    EXPECT_FALSE(w.source.isPlaying());
    EXPECT_EQ(w.audio.activeVoiceCount(), 0);

    w.source.Play();
    w.source.PlayOneShot(blip);
    w.Advance(0.1);
    w.source.Stop();
    EXPECT_EQ(w.audio.activeVoiceCount(), 0) << "Stop takes the one-shots too";

    w.source.PlayOneShot(nullptr);
    EXPECT_EQ(w.log.Count("PlayOneShot on 'speaker' without a clip"), 1);
}

TEST(AudioSource, PitchChangesThePlaybackRate) {
    AudioWorld w;
    w.source.clip = Constant(1.f);
    w.source.pitch = 2.f;
    w.source.Play();
    w.Advance(0.25);
    EXPECT_NEAR(w.source.time(), 0.5f, 0.03f);
    w.Advance(0.3);
    EXPECT_FALSE(w.source.isPlaying()) << "a one-second clip at pitch 2 lasts half a second";

    // One-shots follow the source's pitch too: half a second of clip at 0.5 lasts one second, so
    // it still plays at 0.9 and is over at 1.1.
    w.source.pitch = 0.5f;
    w.source.PlayOneShot(Constant(0.5f));
    w.Advance(0.9);
    EXPECT_TRUE(w.source.isPlaying());
    w.Advance(0.2);
    EXPECT_FALSE(w.source.isPlaying());
}

TEST(AudioSource, FadesReachTheirTargetInScaledOrRealTime) {
    AudioWorld w;
    w.source.volume = 0.f;
    int completed = 0;
    w.source.FadeVolume(1.f, 1.f, false, [&] { ++completed; });
    w.Advance(0.5);
    EXPECT_NEAR(w.source.volume, 0.5f, 0.02f);
    EXPECT_TRUE(w.source.isFading());
    w.Advance(0.6);
    EXPECT_EQ(w.source.volume, 1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(w.source.isFading());

    w.SetTimeScale(0);
    // Left out, the third argument means scaled time, so at time scale 0 this fade makes no
    // progress. The next call replaces it while it is still waiting.
    w.source.FadeVolume(0.f, 0.5f);
    w.Advance(1.0);
    EXPECT_EQ(w.source.volume, 1.f) << "a scaled fade waits while paused";
    w.source.FadeVolume(0.25f, 0.5f, true, [&] { ++completed; });
    w.Advance(0.6);
    EXPECT_EQ(w.source.volume, 0.25f) << "a real-time fade runs on";
    EXPECT_EQ(completed, 2);

    // A new fade replaces the running one; a callback may start the next.
    w.source.FadeVolume(1.f, 0.2f, true, [&] { w.source.FadeVolume(0.f, 0.2f, true, [&] { ++completed; }); });
    w.Advance(0.5);
    EXPECT_EQ(w.source.volume, 0.f);
    EXPECT_EQ(completed, 3);
}

TEST(AudioSource, InactiveSourcesStayQuietAndPlayOnAwakeStartsOnActivation) {
    AudioWorld w;
    w.source.clip = Constant(1.f);
    w.source.Play();
    w.source.gameObject().SetActive(false);
    EXPECT_FALSE(w.source.isPlaying()) << "deactivating stops it";
    w.source.Play();
    EXPECT_FALSE(w.source.isPlaying());
    EXPECT_EQ(w.log.Count("which is inactive or disabled"), 1);
    w.source.playOnAwake = true;
    w.source.gameObject().SetActive(true);
    EXPECT_TRUE(w.source.isPlaying());

    Destroy(w.source.gameObject());
    w.Step();
    EXPECT_EQ(w.audio.activeVoiceCount(), 0);
}

TEST(AudioSystem, TheOldestOneShotGivesWayWhenEveryVoiceIsTaken) {
    AudioWorld w;
    auto first = Constant(5.f, 0.1f, "first");
    auto later = Constant(5.f, 0.1f, "later");
    w.source.PlayOneShot(first);
    // With the first one-shot that makes kVoices + 6 plays of five-second clips, and no frame
    // passes in between, so none can end by itself: six have to be pushed out.
    for (int i = 0; i < AudioSystem::kVoices + 5; ++i) w.source.PlayOneShot(later);
    EXPECT_EQ(w.audio.activeVoiceCount(), AudioSystem::kVoices);
    EXPECT_EQ(first.use_count(), 1) << "the first one-shot was let go";
}

// The mixer the device runs, fed the same commands, rendered by hand.
struct MixWorld : AudioWorld {
    std::vector<float> buffer;
    MixWorld() { audio.SetMirrorWithoutDevice(true); }
    // The returned reference is to the one shared buffer, so a later Render overwrites what an
    // earlier result showed. Samples are interleaved left and right: frame f is at 2 * f and 2 * f
    // + 1.
    const std::vector<float>& Render(int frames) {
        buffer.assign(static_cast<size_t>(frames) * 2, 0.f);
        audio.mixer().Render(buffer.data(), frames);
        return buffer;
    }
};

TEST(AudioMixer, RendersVolumeAndPitchAndFadesOutOnStop) {
    MixWorld w;
    auto clip = Constant(1.f, 0.5f);
    w.source.clip = clip;
    w.source.volume = 0.5f;
    w.source.Play();
    w.Step();  // commands reach the mixer at the end of the frame
    const auto& out = w.Render(256);
    // Sample 0.5 at volume 0.5 is 0.25; index 511 is the right channel of the last of the 256
    // frames.
    EXPECT_NEAR(out[0], 0.25f, 1e-6f);
    EXPECT_NEAR(out[511], 0.25f, 1e-6f);

    w.source.volume = 1.f;
    w.Step();
    w.Render(256);
    EXPECT_NEAR(w.buffer[1], 0.25f, 0.01f) << "volume changes ramp over a buffer";
    EXPECT_NEAR(w.buffer[511], 0.5f, 1e-6f);

    w.source.Stop();
    w.Step();
    w.Render(256);
    EXPECT_NEAR(w.buffer[0], 0.5f, 0.01f) << "a stop fades out instead of clicking";
    EXPECT_NEAR(w.buffer[511], 0.f, 0.01f);
    w.Render(16);
    EXPECT_EQ(w.buffer[0], 0.f);
    w.Step();
    EXPECT_EQ(clip.use_count(), 2) << "the mixer's hold on the clip is released (the test and the source remain)";

    // Pitch 2 reads the clip twice as fast: 1000 frames are done after 500 output frames.
    w.source.clip = Constant(1000.f / 44100.f, 0.5f);
    w.source.pitch = 2.f;
    w.source.volume = 1.f;
    w.source.Play();
    w.Step();
    // Frame 400 reads clip frame 800, still inside the 1000; frame 550 would read 1100, past the
    // end, so it is silent.
    w.Render(600);
    EXPECT_NEAR(w.buffer[2 * 400], 0.5f, 1e-6f);
    EXPECT_EQ(w.buffer[2 * 550], 0.f);
}

TEST(AudioMixer, MonoAndStereoAndTheMasterVolume) {
    MixWorld w;
    w.source.PlayOneShot(AudioClip::Create("lr", {0.2f, -0.4f, 0.2f, -0.4f}, 2));
    auto& other = Engine::Get().CreateObject("other").AddComponent<AudioSource>();
    other.PlayOneShot(Constant(1.f, 0.1f));
    w.audio.masterVolume = 0.5f;
    w.Step();
    // One frame is enough: left is (0.2 + 0.1) * 0.5 = 0.15, right (-0.4 + 0.1) * 0.5 = -0.15. The
    // mono clip goes to both sides, and the master volume applies to the sum.
    w.Render(1);
    EXPECT_NEAR(w.buffer[0], (0.2f + 0.1f) * 0.5f, 1e-6f);
    EXPECT_NEAR(w.buffer[1], (-0.4f + 0.1f) * 0.5f, 1e-6f);
}

TEST(AudioClip, RejectsBadLayoutsAndCleansSamples) {
    TestWorld w;
    // Three refusals: three channels, three samples that do not fill two channels, and a sample
    // rate of 100. Each adds one log line.
    EXPECT_EQ(AudioClip::Create("x", {0.f, 0.f, 0.f}, 3), nullptr);
    EXPECT_EQ(AudioClip::Create("x", {0.f, 0.f, 0.f}, 2), nullptr);
    EXPECT_EQ(AudioClip::Create("x", {0.f}, 1, 100), nullptr);
    EXPECT_EQ(w.log.Count("[AudioClip] x:"), 3);
    // The leading NaN becomes 0 instead of failing the clip; left in, it would turn every sum it
    // enters into NaN. Four samples in two channels make two frames.
    auto c = AudioClip::Create("nan", {NAN, 0.5f, INFINITY, -0.5f}, 2, 22050);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->samples()[0], 0.f);
    EXPECT_EQ(c->frames(), 2);
    EXPECT_FLOAT_EQ(c->length(), 2.f / 22050.f);
}

int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0.f) != (s[i] < 0.f);
    return n;
}

TEST(Synth, TonesHaveTheirPitchAndEnvelopesTheirShape) {
    auto a = Synth::Tone(440.f, 1.f, Synth::Wave::Sine, 0.5f, {0.01f, 0.1f, 0.5f, 0.2f});
    // The release is added after the one-second note: 1 + 0.2 = 1.2 s.
    EXPECT_EQ(a.size(), static_cast<size_t>(Synth::Frames(1.2f)));
    // A sine crosses zero twice a cycle, so 440 Hz gives 880 in the first 44100 samples, one
    // second.
    EXPECT_NEAR(ZeroCrossings(a, 0, 44100), 880, 2);
    float peak = 0;
    for (size_t i = 0; i < 4410; ++i) peak = std::max(peak, std::fabs(a[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    float held = 0;
    // Starts at 0.5 s, well after the 0.11 s of attack and decay, and spans about one cycle (44100
    // / 440 is about 100), so a crest is in it. Volume 0.5 * sustain 0.5 = 0.25.
    for (size_t i = 22050; i < 22150; ++i) held = std::max(held, std::fabs(a[i]));
    EXPECT_NEAR(held, 0.25f, 0.01f) << "sustain level";
    EXPECT_NEAR(a.back(), 0.f, 1e-3f);

    EXPECT_NEAR(Synth::MidiToFrequency(69), 440.f, 1e-3f);
    EXPECT_NEAR(Synth::MidiToFrequency(60), 261.626f, 1e-2f);

    auto up = Synth::Sweep(200.f, 800.f, 1.f);
    EXPECT_LT(ZeroCrossings(up, 0, 4410), ZeroCrossings(up, 39690, 44100));

    EXPECT_EQ(Synth::Noise(0.1f, 0.5f, {}, 3), Synth::Noise(0.1f, 0.5f, {}, 3)) << "seeded";
    EXPECT_NE(Synth::Noise(0.1f, 0.5f, {}, 3), Synth::Noise(0.1f, 0.5f, {}, 4));
}

TEST(Synth, SequencesLastTheirBeatsAndLoopSeamlessly) {
    // -1 is a rest. Four beats at 120 a minute are 2 s. The second note sounds from 0.5 to 1.0 s
    // and releases until 1.3 s, so 1.4 s lies in silence before the last note at 1.5 s.
    const std::vector<Synth::Note> notes = {{-1, 1}, {64, 1}, {-1, 1}, {67, 1}};
    auto wrapped = Synth::Sequence(notes, 120.f, Synth::Wave::Triangle, 0.5f, {0.01f, 0.05f, 0.6f, 0.3f}, true);
    EXPECT_EQ(wrapped.size(), static_cast<size_t>(Synth::Frames(2.f)));
    EXPECT_GT(std::fabs(wrapped[100]), 0.f) << "the last note's tail wraps into the start";
    auto open = Synth::Sequence(notes, 120.f, Synth::Wave::Triangle, 0.5f, {0.01f, 0.05f, 0.6f, 0.3f}, false);
    EXPECT_GT(open.size(), wrapped.size());
    // The rest is silent once the second note's release is over.
    EXPECT_EQ(open[static_cast<size_t>(Synth::Frames(1.4f))], 0.f);
}

// A clip made on another thread: a source told to play it holds at the start (playing, at time 0, not
// yet with the mixer) and starts from there once the samples are in; its length waits for them.
TEST(AudioClip, AClipMadeLaterPlaysFromItsStartOnceItIsReady) {
    MixWorld w;
    std::promise<void> go;
    std::shared_future<void> release = go.get_future().share();
    // The maker blocks until the test lets it go, so the clip is surely unfinished in the checks
    // before that and not just slow by luck.
    auto clip = AudioClip::CreateLater("later", [release] {
        release.wait();
        return std::vector<float>(static_cast<size_t>(Synth::Frames(1.f)), 0.5f);
    });
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->ready());
    w.source.clip = clip;
    w.source.Play();
    w.Advance(0.3);
    EXPECT_TRUE(w.source.isPlaying());
    EXPECT_EQ(w.source.time(), 0.f) << "held at the start";
    w.Render(64);
    EXPECT_EQ(w.buffer[0], 0.f) << "nothing reaches the mixer yet";

    go.set_value();
    // Must come after set_value: length waits for the maker, and the maker waits for the release,
    // so asking earlier would hang the test.
    EXPECT_NEAR(clip->length(), 1.f, 1e-3f) << "the length waits for the samples";
    EXPECT_TRUE(clip->ready());
    w.Step(2);
    w.Render(64);
    EXPECT_NEAR(w.buffer[2 * 32], 0.5f, 1e-6f);
    w.Advance(0.5);
    EXPECT_NEAR(w.source.time(), 0.5f, 0.05f);

    // A maker that leaves the channels ragged gives an empty clip, which plays nothing.
    auto ragged = AudioClip::CreateLater("ragged", [] { return std::vector<float>(3, 0.1f); }, 2);
    ASSERT_TRUE(ragged);
    // The channel count is valid when the clip is created and the odd sample count shows only once
    // the maker has run, so the result is an empty clip; a count of 3 channels is refused up front
    // with null.
    EXPECT_EQ(ragged->frames(), 0);
    EXPECT_EQ(w.log.Count("do not fill 2 channels evenly"), 1);
    EXPECT_EQ(AudioClip::CreateLater("bad", [] { return std::vector<float>{}; }, 3), nullptr);
}

// Without threads a clip is made on demand: nothing when created, one clip a call after, the one a
// playing source waits for before the others; the source holds at its start until then.
TEST(AudioClip, MadeOnDemandOneAtATimeTheAwaitedOneFirst) {
    MixWorld w;
    // The switch is static; a destructor puts it back even when an ASSERT leaves the test early,
    // so later tests get their threads again.
    struct Restore { ~Restore() { AudioClip::SetMakeOnDemand(false); } } restore;
    AudioClip::SetMakeOnDemand(true);
    while (AudioClip::MakeNextLater()) {}  // none left over from elsewhere
    std::vector<std::string> made;
    auto maker = [&made](const char* name, float value) {
        return AudioClip::CreateLater(name, [&made, name, value] {
            made.emplace_back(name);
            return std::vector<float>(static_cast<size_t>(Synth::Frames(1.f)), value);
        });
    };
    auto first = maker("first", 0.25f), second = maker("second", 0.5f), third = maker("third", 0.75f);
    EXPECT_TRUE(made.empty()) << "nothing is made when created";
    EXPECT_FALSE(second->ready());

    w.source.clip = second;
    w.source.Play();
    w.Advance(0.3);
    EXPECT_EQ(w.source.time(), 0.f) << "held at the start";
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(AudioClip::MakeNextLater(/*wantedOnly=*/true));
    EXPECT_EQ(made, std::vector<std::string>{"second"}) << "the awaited one first";
    EXPECT_FALSE(AudioClip::MakeNextLater(/*wantedOnly=*/true)) << "no other is awaited";
    w.Step(2);
    w.Render(64);
    EXPECT_NEAR(w.buffer[2 * 32], 0.5f, 1e-6f);

    EXPECT_TRUE(AudioClip::MakeNextLater());
    EXPECT_EQ(made, (std::vector<std::string>{"second", "first"}));
    // samples() makes the third clip outright, which also takes it off the list, so the next call
    // finds nothing to do.
    EXPECT_NEAR(third->samples()[10], 0.75f, 1e-6f) << "asking for the samples makes them at once";
    EXPECT_FALSE(AudioClip::MakeNextLater());
    EXPECT_EQ(made, (std::vector<std::string>{"second", "first", "third"}));
    EXPECT_TRUE(first->ready());
}

TEST(AudioSystem, PlaysThroughARealSdlDevice) {
    const auto file = std::filesystem::temp_directory_path() / ("sc_audio_disk_" + std::to_string(getpid()) + ".raw");
    std::filesystem::remove(file);
    // Set before OpenDevice, since SDL reads the driver choice when audio is started. The disk
    // driver writes raw samples to the file instead of playing them.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        AudioWorld w;
        if (!w.audio.OpenDevice()) {
            unsetenv("SDL_AUDIODRIVER");
            GTEST_SKIP() << "SDL's disk audio driver is not available here";
        }
        w.source.clip = AudioClip::Create("tone", Synth::Tone(440.f, 1.f, Synth::Wave::Triangle, 0.5f, {0.01f, 0.1f, 0.6f, 0.1f}));
        w.source.loop = true;
        w.source.Play();
        w.source.PlayOneShot(AudioClip::Create("tick", Synth::Tone(1600.f, 0.02f, Synth::Wave::Sine, 0.6f, {0.001f, 0.01f, 0.2f, 0.01f})));
        // The device pulls audio on its own thread in real time, so the loop sleeps; stepping
        // alone would leave it little time to write.
        for (int i = 0; i < 20; ++i) {
            w.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        w.source.volume = 0.3f;
        w.source.pitch = 1.5f;
        w.Step(3);
        w.source.Stop();
        w.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        w.audio.CloseDevice();
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float f;
    while (in.read(reinterpret_cast<char*>(&f), sizeof f)) samples.push_back(f);
    ASSERT_GT(samples.size(), 1000u) << "the device callback wrote audio";
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    // The tone at 0.5 and the tick at 0.6 could add up to 1.1, so the upper bound below checks
    // that the output is kept within 1.
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.f);
    std::filesystem::remove(file);
}

}  // namespace

// A clip made in slices: made on demand, a MakeNextLater call runs one slice (of the awaited clip
// first), a budget lets one call run several, and asking for the samples runs the rest at once; on a
// thread the same slices give the same samples.
TEST(AudioClip, MadeInSlicesASliceACallTheAwaitedOneFirst) {
    MixWorld w;
    struct Restore { ~Restore() { AudioClip::SetMakeOnDemand(false); } } restore;
    // Four slices of a quarter second each; `log` says which clip ran a slice.
    std::vector<std::string> log;
    auto sliced = [&log](std::string name, float value) {
        // Every maker has its own counter n, and mutable lets it change between calls. A call
        // appends a quarter second and returns true on the fourth, which ends the clip; slices
        // rise by 0.01, so their order shows in the samples.
        return [&log, name, value, n = 0](std::vector<float>& out) mutable {
            log.push_back(name);
            out.resize(out.size() + static_cast<size_t>(Synth::Frames(0.25f)), value + 0.01f * static_cast<float>(n));
            return ++n == 4;
        };
    };
    AudioClip::SetMakeOnDemand(true);
    while (AudioClip::MakeNextLater()) {}  // none left over from elsewhere
    auto a = AudioClip::CreateInSlices("a", sliced("a", 0.25f));
    auto b = AudioClip::CreateInSlices("b", sliced("b", 0.5f));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(log.empty()) << "nothing is made when created";

    w.source.clip = b;
    w.source.Play();
    w.Advance(0.1);
    EXPECT_TRUE(AudioClip::MakeNextLater(/*wantedOnly=*/true));
    EXPECT_EQ(log, std::vector<std::string>{"b"}) << "one slice, of the awaited clip";
    EXPECT_FALSE(b->ready());
    EXPECT_EQ(w.source.time(), 0.f) << "held at the start while its slices run";
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(AudioClip::MakeNextLater(/*wantedOnly=*/true));
    EXPECT_TRUE(b->ready());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b", "b", "b"}));
    EXPECT_FALSE(AudioClip::MakeNextLater(/*wantedOnly=*/true)) << "no other is awaited";
    EXPECT_NEAR(b->length(), 1.f, 1e-3f);
    w.Step(2);
    w.Render(64);
    EXPECT_NEAR(w.buffer[2 * 32], 0.5f, 1e-6f);

    EXPECT_TRUE(AudioClip::MakeNextLater());
    EXPECT_EQ(log.size(), 5u);
    EXPECT_FALSE(a->ready());
    // Slice values for a are 0.25, 0.26, 0.27 and 0.28; one slice was made above, so three more
    // run here and the log grows from 5 to 8.
    EXPECT_NEAR(a->samples().back(), 0.28f, 1e-6f) << "asking for the samples runs the rest at once";
    EXPECT_EQ(log.size(), 8u);
    EXPECT_FALSE(AudioClip::MakeNextLater());

    // A budget: one call goes on through the slices while its time lasts (a long one here: all of them).
    log.clear();
    auto c = AudioClip::CreateInSlices("c", sliced("c", 0.1f));
    EXPECT_TRUE(AudioClip::MakeNextLater(false, 60.0));
    EXPECT_TRUE(c->ready());
    EXPECT_EQ(log.size(), 4u);

    // On a thread: the same samples.
    AudioClip::SetMakeOnDemand(false);
    auto onThread = AudioClip::CreateInSlices("a", sliced("a", 0.25f));
    ASSERT_TRUE(onThread);
    // The worker writes to log, so the test no longer reads it here; samples() waits for the
    // slices to finish before log goes out of scope.
    EXPECT_EQ(onThread->samples(), a->samples());
    EXPECT_EQ(AudioClip::CreateInSlices("bad", sliced("bad", 0.f), 3), nullptr);
}
