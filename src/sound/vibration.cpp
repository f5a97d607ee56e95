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

namespace {
// Made at start-up, so the first "nope" in a match allocates nothing.
const std::vector<long> kNopePattern{0, Vibration::kPopMilliseconds, Vibration::kPopMilliseconds,
                                     Vibration::kPopMilliseconds};
}  // namespace

void Vibration::VibrateNope() {
    if (Allowed()) VibratorDevice::Current().Vibrate(kNopePattern, -1);
}
