#include "sound/vibration.h"

#include <vector>

#include "platform/sdk/vibrator.h"
#include "sound/sound_settings.h"

void Vibration::Init() {
    if (VibratorDevice::isMobile()) VibratorDevice::Current().Init();
}

// Off a phone a plugged-in gamepad rumbles in its place, behind the same switch.
bool Vibration::Allowed() {
    return SoundSettings::IsVibrateOn() && (VibratorDevice::isMobile() || VibratorDevice::Current().playsOffMobile());
}

void Vibration::VibratePop() {
    if (Allowed()) VibratorDevice::Current().Vibrate(kPopMilliseconds);
}

void Vibration::VibratePeek() {
    if (Allowed()) VibratorDevice::Current().Vibrate(kPeekMilliseconds);
}

void Vibration::VibrateNope() {
    static const std::vector<long> kPattern{0, 50, 50, 50};
    if (Allowed()) VibratorDevice::Current().Vibrate(kPattern, -1);
}
