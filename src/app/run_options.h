#pragma once
// How this run was started (command line), for the parts of the game that behave differently
// in headless runs, demos and tests.
#include <cstdint>
#include <string>

struct RunOptions {
    static inline bool headless = false;
    static inline bool autoplay = false;  // a scripted player drives the joystick and the buttons
    static inline bool untilEnd = false;  // quit once the first match after start-up has ended and been left
    static inline uint64_t seed = 0;
    static inline bool seeded = false;
    static inline std::string dataDir;
};
