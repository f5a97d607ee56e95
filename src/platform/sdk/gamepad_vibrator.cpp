#include "platform/sdk/gamepad_vibrator.h"

#include "platform/core/engine.h"
#include "platform/input/gamepad.h"

namespace {
// Never creates the pads' system: a run that did not start it has no pads to shake.
GamepadSystem* StartedPads() {
    auto* pads = Engine::Get().FindSystem<GamepadSystem>();
    return pads && pads->started() ? pads : nullptr;
}
}  // namespace

void GamepadVibrator::Vibrate(int milliseconds) {
    if (auto* pads = StartedPads()) pads->Rumble(milliseconds);
}

void GamepadVibrator::Vibrate(const std::vector<long>& pattern, int repeat) {
    auto* pads = StartedPads();
    if (!pads) return;
    // Loops are not used by the game; a repeat plays the pattern once more from its index at most.
    std::vector<long> steps = pattern;
    if (repeat >= 0 && repeat < static_cast<int>(pattern.size()))
        steps.insert(steps.end(), pattern.begin() + repeat, pattern.end());
    pads->RumblePattern(steps);
}

void GamepadVibrator::Cancel() {
    if (auto* pads = StartedPads()) pads->StopRumble();
}

bool GamepadVibrator::HasVibrator() const {
    auto* pads = StartedPads();
    return pads && pads->canRumble();
}
