#pragma once
// The vibrator off a phone: the connected gamepads' rumble. With no pad that rumbles (or before the
// GamepadSystem started) it is silent and reports no vibrator, as the null one does.
#include <vector>

#include "platform/sdk/vibrator.h"

class GamepadVibrator : public VibratorDevice {
public:
    void Vibrate(int milliseconds) override;
    void Vibrate(const std::vector<long>& pattern, int repeat = -1) override;
    void Cancel() override;
    bool HasVibrator() const override;
    bool playsOffMobile() const override { return HasVibrator(); }
};
