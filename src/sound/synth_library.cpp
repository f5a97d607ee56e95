#include "sound/synth_library.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

using namespace Synth;

std::vector<float> MakeClick() {
    // A short woody tick: a high sine blip over a burst of filtered noise.
    auto s = Tone(1600.f, 0.012f, Wave::Sine, 0.6f, {0.001f, 0.01f, 0.2f, 0.02f});
    auto n = Noise(0.006f, 0.5f, {0.0005f, 0.004f, 0.1f, 0.01f}, 7);
    LowPass(n, 5000.f);
    MixInto(s, n, 0.6f);
    Normalize(s, 0.7f);
    return s;
}

std::vector<float> MakeLevelUp() {
    // A quick rising major arpeggio (C E G C) with a sparkle on the top note.
    const int notes[] = {72, 76, 79, 84};
    std::vector<float> out;
    const Envelope env{0.004f, 0.06f, 0.5f, 0.12f};
    for (int i = 0; i < 4; ++i) {
        auto t = Tone(MidiToFrequency(static_cast<float>(notes[i])), i == 3 ? 0.22f : 0.07f, Wave::Square, 0.3f, env);
        LowPass(t, 3500.f);
        MixInto(out, t, 1.f, static_cast<size_t>(Frames(0.07f * static_cast<float>(i))));
    }
    auto sparkle = Tone(MidiToFrequency(96.f), 0.15f, Wave::Sine, 0.15f, {0.002f, 0.05f, 0.3f, 0.15f});
    MixInto(out, sparkle, 1.f, static_cast<size_t>(Frames(0.21f)));
    Normalize(out, 0.75f);
    FadeOut(out, 0.02f);
    return out;
}

std::vector<float> MakeWin() {
    // A fanfare: G C E, then a held C major chord.
    std::vector<float> out;
    const Envelope lead{0.01f, 0.08f, 0.7f, 0.1f};
    const int pickup[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i) {
        auto t = Tone(MidiToFrequency(static_cast<float>(pickup[i])), 0.12f, Wave::Triangle, 0.35f, lead);
        MixInto(out, t, 1.f, static_cast<size_t>(Frames(0.14f * static_cast<float>(i))));
    }
    const int chord[] = {72, 76, 79, 84};
    const Envelope held{0.02f, 0.2f, 0.6f, 0.5f};
    for (int midi : chord) {
        auto t = Tone(MidiToFrequency(static_cast<float>(midi)), 0.6f, Wave::Triangle, 0.22f, held);
        MixInto(out, t, 1.f, static_cast<size_t>(Frames(0.42f)));
    }
    auto bass = Tone(MidiToFrequency(48.f), 0.6f, Wave::Sine, 0.35f, held);
    MixInto(out, bass, 1.f, static_cast<size_t>(Frames(0.42f)));
    Normalize(out, 0.8f);
    FadeOut(out, 0.05f);
    return out;
}

std::vector<float> MakeLose() {
    // Three falling steps and a long sagging note: the classic "aww".
    std::vector<float> out;
    const Envelope env{0.015f, 0.1f, 0.7f, 0.12f};
    const float steps[] = {67.f, 66.f, 65.f};
    for (int i = 0; i < 3; ++i) {
        auto t = Tone(MidiToFrequency(steps[i]), 0.22f, Wave::Saw, 0.3f, env);
        LowPass(t, 1400.f);
        MixInto(out, t, 1.f, static_cast<size_t>(Frames(0.28f * static_cast<float>(i))));
    }
    auto last = Sweep(MidiToFrequency(64.f), MidiToFrequency(62.f), 0.7f, Wave::Saw, 0.3f, {0.015f, 0.2f, 0.6f, 0.3f});
    LowPass(last, 1200.f);
    MixInto(out, last, 1.f, static_cast<size_t>(Frames(0.84f)));
    Normalize(out, 0.75f);
    FadeOut(out, 0.05f);
    return out;
}

// The tune's three lines: eight bars in C major, I V vi IV I IV V I, a triangle lead over a round bass
// and a soft tick.
struct TuneLines {
    std::vector<Note> melody, bass, ticks;
    static constexpr Envelope kLead{0.01f, 0.12f, 0.55f, 0.18f};
    static constexpr Envelope kBass{0.01f, 0.3f, 0.6f, 0.2f};
    static constexpr Envelope kTick{0.001f, 0.03f, 0.0f, 0.02f};
};
TuneLines MakeTuneLines() {
    TuneLines t;
    t.melody = {
        {64, 1},    {67, 1},    {72, 1.5f}, {71, 0.5f},              // C
        {74, 1},    {71, 1},    {67, 2},                             // G
        {72, 1},    {69, 0.5f}, {71, 0.5f}, {72, 1},    {76, 1},     // Am
        {77, 1.5f}, {76, 0.5f}, {74, 1},    {72, 1},                 // F
        {76, 1},    {79, 1},    {76, 1},    {72, 1},                 // C
        {69, 1},    {72, 1},    {77, 1},    {76, 0.5f}, {74, 0.5f},  // F
        {74, 1},    {71, 1},    {67, 1},    {71, 1},                 // G
        {72, 3},    {-1, 1},                                         // C
    };
    t.bass = {
        {48, 2}, {43, 2}, {43, 2}, {50, 2}, {45, 2}, {52, 2}, {41, 2}, {48, 2},
        {48, 2}, {43, 2}, {41, 2}, {45, 2}, {43, 2}, {50, 2}, {48, 2}, {43, 2},
    };
    for (int i = 0; i < SynthLibrary::kTuneBars * 4; ++i) t.ticks.push_back({i % 2 ? 96 : -1, 1, 0.5f});
    return t;
}
constexpr float kTuneLeadAmp = 0.32f, kTuneBassAmp = 0.42f, kTuneTickAmp = 0.08f, kTuneLeadCutoff = 4000.f;

size_t TuneFrames() {
    return static_cast<size_t>(Frames(static_cast<float>(SynthLibrary::kTuneBars * 4) * 60.f / SynthLibrary::kTuneBpm));
}

std::vector<float> MakeTune() {
    const float bpm = SynthLibrary::kTuneBpm;
    const TuneLines t = MakeTuneLines();
    auto lead = Sequence(t.melody, bpm, Wave::Triangle, kTuneLeadAmp, TuneLines::kLead, true);
    auto low = Sequence(t.bass, bpm, Wave::Sine, kTuneBassAmp, TuneLines::kBass, true);
    auto hat = Sequence(t.ticks, bpm, Wave::Noise, kTuneTickAmp, TuneLines::kTick, true);
    LowPass(lead, kTuneLeadCutoff);
    std::vector<float> out = low;
    MixInto(out, lead, 1.f);
    MixInto(out, hat, 1.f);
    out.resize(TuneFrames(), 0.f);
    Normalize(out, 0.7f);
    return out;
}

// The tune in slices, a note of a line a slice and then a pass over the whole a slice, so that no slice
// carries more than a few milliseconds: the same samples as MakeTune, made across frames.
AudioClip::MakeSlice TuneInSlices() {
    struct State {
        SequenceMaker lead, low, hat;
        int pass = 0;
    };
    const float bpm = SynthLibrary::kTuneBpm;
    TuneLines t = MakeTuneLines();
    auto st = std::make_shared<State>(State{
        SequenceMaker(std::move(t.melody), bpm, Wave::Triangle, kTuneLeadAmp, TuneLines::kLead, true),
        SequenceMaker(std::move(t.bass), bpm, Wave::Sine, kTuneBassAmp, TuneLines::kBass, true),
        SequenceMaker(std::move(t.ticks), bpm, Wave::Noise, kTuneTickAmp, TuneLines::kTick, true)});
    return [st](std::vector<float>& out) {
        for (SequenceMaker* line : {&st->lead, &st->low, &st->hat})
            if (!line->done()) {
                line->Step();
                return false;
            }
        switch (st->pass++) {
            case 0: LowPass(st->lead.samples(), kTuneLeadCutoff); return false;
            case 1:
                out = st->low.samples();
                MixInto(out, st->lead.samples(), 1.f);
                return false;
            case 2:
                MixInto(out, st->hat.samples(), 1.f);
                out.resize(TuneFrames(), 0.f);
                return false;
            default: Normalize(out, 0.7f); return true;
        }
    };
}

std::vector<float> MakePickUp() {
    // A soft, round pop: a sine that drops an octave in a few milliseconds, over a breath of noise.
    auto s = Sweep(1400.f, 620.f, 0.03f, Wave::Sine, 0.5f, {0.002f, 0.03f, 0.3f, 0.04f});
    auto n = Noise(0.01f, 0.15f, {0.001f, 0.008f, 0.f, 0.01f}, 11);
    LowPass(n, 3000.f);
    MixInto(s, n, 1.f);
    Normalize(s, 0.5f);
    FadeOut(s, 0.01f);
    return s;
}

std::vector<float> MakeDelivery() {
    // A two-note bell chime (E6 then B6): sines with a quiet octave partial, ringing out.
    std::vector<float> out;
    const float notes[] = {88.f, 95.f};
    for (int i = 0; i < 2; ++i) {
        const float f = MidiToFrequency(notes[i]);
        const Envelope ring{0.003f, 0.35f, 0.f, 0.2f};
        auto t = Tone(f, 0.4f, Wave::Sine, 0.4f, ring);
        auto o = Tone(2.f * f, 0.25f, Wave::Sine, 0.1f, {0.002f, 0.2f, 0.f, 0.1f});
        MixInto(t, o, 1.f);
        MixInto(out, t, 1.f, static_cast<size_t>(Frames(0.11f * static_cast<float>(i))));
    }
    Normalize(out, 0.6f);
    FadeOut(out, 0.05f);
    return out;
}

std::vector<float> MakeTeamFull() {
    // A muffled double knock, low and short: the hands are full.
    std::vector<float> out;
    for (int i = 0; i < 2; ++i) {
        auto t = Sweep(330.f, 190.f, 0.05f, Wave::Triangle, 0.5f, {0.002f, 0.05f, 0.2f, 0.05f});
        LowPass(t, 1500.f);
        MixInto(out, t, i == 0 ? 1.f : 0.8f, static_cast<size_t>(Frames(0.12f * static_cast<float>(i))));
    }
    Normalize(out, 0.6f);
    FadeOut(out, 0.02f);
    return out;
}

std::vector<float> MakeRecruit() {
    // A cheerful upward chirp and a fifth above it: someone new joins.
    std::vector<float> out;
    auto chirp = Sweep(MidiToFrequency(72.f), MidiToFrequency(79.f), 0.08f, Wave::Square, 0.25f, {0.003f, 0.05f, 0.6f, 0.05f});
    LowPass(chirp, 3000.f);
    MixInto(out, chirp, 1.f);
    auto top = Tone(MidiToFrequency(84.f), 0.12f, Wave::Triangle, 0.35f, {0.004f, 0.08f, 0.5f, 0.12f});
    MixInto(out, top, 1.f, static_cast<size_t>(Frames(0.09f)));
    Normalize(out, 0.6f);
    FadeOut(out, 0.03f);
    return out;
}

std::vector<float> MakeTheft() {
    // A quick swish down: filtered noise under a falling tone.
    auto whoosh = Noise(0.16f, 0.4f, {0.02f, 0.12f, 0.2f, 0.06f}, 23);
    LowPass(whoosh, 2200.f);
    auto fall = Sweep(900.f, 300.f, 0.16f, Wave::Triangle, 0.35f, {0.01f, 0.1f, 0.5f, 0.06f});
    LowPass(fall, 2500.f);
    MixInto(whoosh, fall, 1.f);
    Normalize(whoosh, 0.55f);
    FadeOut(whoosh, 0.03f);
    return whoosh;
}

struct Entry {
    const char* name;
    std::vector<float> (*make)();
    AudioClip::MakeSlice (*inSlices)() = nullptr;  // for a long one: the same samples, a slice at a time
};
constexpr Entry kEntries[] = {
    {"click", MakeClick},           {"level_up", MakeLevelUp},   {"win", MakeWin},
    {"lose", MakeLose},             {"tune", MakeTune, TuneInSlices},
    {"pick_up", MakePickUp},        {"delivery", MakeDelivery},  {"team_full", MakeTeamFull},
    {"recruit", MakeRecruit},       {"theft", MakeTheft},
};
constexpr size_t kCount = sizeof(kEntries) / sizeof(kEntries[0]);

// A cache file: this header, then the samples as 32-bit floats. Raise kMake whenever a sound's
// recipe changes, so that files of the old recipe are made again.
constexpr char kMagic[8] = {'S', 'C', 'S', 'Y', 'N', 'T', 'H', '1'};
constexpr uint32_t kMake = 1;
struct CacheHeader {
    char magic[8];
    uint32_t make;
    uint32_t rate;
    uint64_t count;
    uint64_t checksum;
};

uint64_t Checksum(const std::vector<float>& samples) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes
    const auto* p = reinterpret_cast<const unsigned char*>(samples.data());
    for (size_t i = 0, n = samples.size() * sizeof(float); i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

bool ReadCache(const std::filesystem::path& file, std::vector<float>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    constexpr uint64_t kMaxSamples = 64ull << 20;  // far beyond any sound here: a damaged count
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.make != kMake ||
        h.rate != static_cast<uint32_t>(Synth::kRate) || h.count > kMaxSamples)
        return false;
    std::vector<float> samples(static_cast<size_t>(h.count));
    if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float))))
        return false;
    if (in.peek() != std::char_traits<char>::eof() || Checksum(samples) != h.checksum) return false;
    out = std::move(samples);
    return true;
}

void WriteCache(const std::filesystem::path& file, const std::vector<float>& samples) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside it and renamed over it, so that a reader never meets half a file.
    std::filesystem::path part = file;
    part += fmt::format(".{}.part", static_cast<long>(::getpid()));  // two programs at once write apart
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        CacheHeader h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.make = kMake;
        h.rate = static_cast<uint32_t>(Synth::kRate);
        h.count = samples.size();
        h.checksum = Checksum(samples);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

// All of them at once, the first time any is asked for, from the data folder's cache where it has them.
const std::array<std::shared_ptr<const AudioClip>, kCount>& Clips() {
    static const std::array<std::shared_ptr<const AudioClip>, kCount> clips = [] {
        std::array<std::shared_ptr<const AudioClip>, kCount> c;
        const std::string folder = Application::persistentDataPath;
        for (size_t i = 0; i < kCount; ++i) {
            const Entry e = kEntries[i];
            c[i] = e.inSlices ? AudioClip::CreateInSlices(e.name, SynthLibrary::CachedSlices(folder, e.name, e.inSlices))
                              : AudioClip::CreateLater(e.name, [folder, e] { return SynthLibrary::CachedSamples(folder, e.name, e.make); });
        }
        return c;
    }();
    return clips;
}

}  // namespace

std::vector<float> SynthLibrary::CachedSamples(const std::string& folder, std::string_view name,
                                               std::vector<float> (*make)()) {
    if (folder.empty()) return make();
    std::filesystem::path file = std::filesystem::path(folder) / "sounds" / (std::string(name) + ".pcm");
    std::vector<float> samples;
    if (ReadCache(file, samples)) return samples;
    samples = make();
    WriteCache(file, samples);
    return samples;
}

AudioClip::MakeSlice SynthLibrary::CachedSlices(const std::string& folder, std::string_view name,
                                               AudioClip::MakeSlice (*start)()) {
    struct State {
        std::filesystem::path file;  // empty: no cache
        AudioClip::MakeSlice make;   // set once the file was looked at
    };
    auto st = std::make_shared<State>();
    if (!folder.empty()) st->file = std::filesystem::path(folder) / "sounds" / (std::string(name) + ".pcm");
    return [st, start](std::vector<float>& out) {
        if (!st->make) {
            if (!st->file.empty() && ReadCache(st->file, out)) return true;
            st->make = start();
            out.clear();
            return false;
        }
        if (!st->make(out)) return false;
        if (!st->file.empty()) WriteCache(st->file, out);
        return true;
    };
}

std::shared_ptr<const AudioClip> SynthLibrary::Get(std::string_view name) {
    for (size_t i = 0; i < kCount; ++i)
        if (name == kEntries[i].name) return Clips()[i];
    return nullptr;
}

std::vector<float> SynthLibrary::Make(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) return e.make();
    return {};
}

AudioClip::MakeSlice SynthLibrary::MakeInSlices(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) {
            if (e.inSlices) return e.inSlices();
            return [make = e.make](std::vector<float>& out) {
                out = make();
                return true;
            };
        }
    return nullptr;
}

void SynthLibrary::WaitUntilReady() {
    for (const auto& clip : Clips()) clip->samples();
}

const std::vector<std::string>& SynthLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& e : kEntries) n.emplace_back(e.name);
        return n;
    }();
    return names;
}

std::shared_ptr<const AudioClip> SynthLibrary::Click() { return Get("click"); }
std::shared_ptr<const AudioClip> SynthLibrary::LevelUp() { return Get("level_up"); }
std::shared_ptr<const AudioClip> SynthLibrary::Win() { return Get("win"); }
std::shared_ptr<const AudioClip> SynthLibrary::Lose() { return Get("lose"); }
std::shared_ptr<const AudioClip> SynthLibrary::Tune() { return Get("tune"); }
std::shared_ptr<const AudioClip> SynthLibrary::PickUp() { return Get("pick_up"); }
std::shared_ptr<const AudioClip> SynthLibrary::Delivery() { return Get("delivery"); }
std::shared_ptr<const AudioClip> SynthLibrary::TeamFull() { return Get("team_full"); }
std::shared_ptr<const AudioClip> SynthLibrary::Recruit() { return Get("recruit"); }
std::shared_ptr<const AudioClip> SynthLibrary::Theft() { return Get("theft"); }
