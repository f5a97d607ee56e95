#pragma once
// The device's vibrator as the game uses it: three pulse patterns, each played only when the saved
// vibration switch is on and the game runs on a mobile device (or, on a desktop, a gamepad that rumbles
// is plugged in).
class Vibration {
public:
    static constexpr int kPopMilliseconds = 50;
    static constexpr int kPeekMilliseconds = 100;

    // Prepares the vibrator, on a mobile device only (start-up calls it once).
    static void Init();
    static void VibratePop();   // one pulse of 50 ms
    static void VibratePeek();  // one pulse of 100 ms
    static void VibrateNope();  // 50 ms on, 50 ms off, 50 ms on, once

private:
    static bool Allowed();
};
