#include "sound/vibration.h"

#include <vector>

#include "platform/sdk/vibrator.h"
#include "sound/sound_settings.h"

void Vibration::Init() {
    if (VibratorDevice::isMobile()) VibratorDevice::Current().Init();
}

bool Vibration::Allowed() { return VibratorDevice::isMobile() && SoundSettings::IsVibrateOn(); }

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
