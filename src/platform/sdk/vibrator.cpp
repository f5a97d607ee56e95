/*
 * Keeps one vibrator for the whole process, built on the first Current() unless Install() has
 * already put one in the slot. On a mobile platform it drives SDL's haptic device 0, which Init()
 * has to open before any pulse has an effect. A timing pattern becomes one delayed callback per
 * on-step, and a newer pattern or Cancel() turns the callbacks still pending into no-ops.
 */
#include "platform/sdk/vibrator.h"

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/gamepad_vibrator.h"
#include "platform/sdk/sdk_runtime.h"

namespace {
// The phone's vibrator as SDL's haptic device (SDL exposes it so on Android).
class SdlVibrator : public VibratorDevice {
public:
    ~SdlVibrator() override {
        if (haptic_) SDL_HapticClose(haptic_);
    }
    void Init() override {
        // One attempt per object: after a failure, later calls return here without retrying or
        // logging again.
        if (haptic_ || tried_) return;
        tried_ = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0 || SDL_NumHaptics() < 1) {
            Log::Warning("[Vibrator] no vibrator on this device");
            return;
        }
        haptic_ = SDL_HapticOpen(0);
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
        if (!haptic_) Log::Warning("[Vibrator] cannot open the vibrator: {}", SDL_GetError());
    }
    void Vibrate(int milliseconds) override {
        if (haptic_ && milliseconds > 0) SDL_HapticRumblePlay(haptic_, 1.0f, static_cast<Uint32>(milliseconds));
    }
    void Vibrate(const std::vector<long>& pattern, int repeat) override {
        if (!haptic_) return;
        ++generation_;
        // Loops are not used by the game; a repeat plays the pattern once more from its index at most.
        std::vector<long> steps = pattern;
        // On or off follows an entry's position in steps. Pattern {0, 100, 50, 200} with repeat 2
        // becomes {0, 100, 50, 200, 50, 200}: pulses of 100, 200 and 200 ms starting at 0, 150 and
        // 400 ms.
        if (repeat >= 0 && repeat < static_cast<int>(pattern.size()))
            steps.insert(steps.end(), pattern.begin() + repeat, pattern.end());
        double at = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            long ms = steps[i] < 0 ? 0 : steps[i];
            if (i % 2 == 1) {
                int gen = generation_;
                std::weak_ptr<char> alive = life_;
                SdkRuntime::Get().After(at, [this, alive, gen, ms] {
                    // The expiry test must come first: once the vibrator is destroyed, generation_
                    // can no longer be read through this.
                    if (!alive.expired() && gen == generation_) Vibrate(static_cast<int>(ms));
                });
            }
            at += ms / 1000.0;
        }
    }
    void Cancel() override {
        ++generation_;
        if (haptic_) SDL_HapticRumbleStop(haptic_);
    }
    bool HasVibrator() const override { return haptic_ != nullptr; }

private:
    SDL_Haptic* haptic_ = nullptr;
    bool tried_ = false;
    int generation_ = 0;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);  // pending pattern steps check it
};

std::unique_ptr<VibratorDevice>& Slot() {
    static std::unique_ptr<VibratorDevice> device;
    return device;
}
}  // namespace

bool VibratorDevice::isMobile() { return Application::isMobilePlatform; }

VibratorDevice& VibratorDevice::Current() {
    auto& slot = Slot();
    if (!slot) {
        if (isMobile()) slot = std::make_unique<SdlVibrator>();
        else slot = std::make_unique<GamepadVibrator>();  // silent until a pad that rumbles is plugged in
    }
    return *slot;
}

// The previous device is destroyed here, so a reference kept from an earlier Current() dangles.
void VibratorDevice::Install(std::unique_ptr<VibratorDevice> device) { Slot() = std::move(device); }
