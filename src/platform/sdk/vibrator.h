#pragma once
// The device's vibrator: pulses and timing patterns. Off a mobile device, the gamepads' rumble.
#include <memory>
#include <string>
#include <vector>

class VibratorDevice {
public:
    virtual ~VibratorDevice() = default;

    // The process-wide vibrator: the device's on a mobile device, elsewhere the gamepads' rumble
    // (GamepadVibrator), silent without a pad.
    static VibratorDevice& Current();
    // Replaces the process-wide vibrator (tests install a RecordingVibrator); nullptr restores the default.
    static void Install(std::unique_ptr<VibratorDevice> device);
    // Whether this runs on a phone or tablet.
    static bool isMobile();

    virtual void Init() {}
    virtual void Vibrate(int milliseconds) = 0;
    // Alternating off and on times in ms, starting with a wait; repeat is the index to loop from, -1 none.
    virtual void Vibrate(const std::vector<long>& pattern, int repeat = -1) = 0;
    virtual void Cancel() = 0;
    virtual bool HasVibrator() const = 0;
    // True where this vibrator shakes something off a mobile device too (a gamepad's rumble), so the
    // game's pulses reach it on a desktop.
    virtual bool playsOffMobile() const { return false; }
};

class NullVibrator : public VibratorDevice {
public:
    void Vibrate(int) override {}
    void Vibrate(const std::vector<long>&, int) override {}
    void Cancel() override {}
    bool HasVibrator() const override { return false; }
};

// Records every call, for tests.
class RecordingVibrator : public VibratorDevice {
public:
    struct Call {
        std::string kind;  // "init", "pulse", "pattern", "cancel"
        int milliseconds = 0;
        std::vector<long> pattern;
        int repeat = -1;
    };
    std::vector<Call> calls;
    bool hasVibrator = true;

    void Init() override { calls.push_back(Call{"init", 0, {}, -1}); }
    void Vibrate(int milliseconds) override { calls.push_back(Call{"pulse", milliseconds, {}, -1}); }
    void Vibrate(const std::vector<long>& pattern, int repeat) override {
        calls.push_back(Call{"pattern", 0, pattern, repeat});
    }
    void Cancel() override { calls.push_back(Call{"cancel", 0, {}, -1}); }
    bool HasVibrator() const override { return hasVibrator; }
};
