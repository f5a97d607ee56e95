#pragma once
// "Now" as the rules read it: inside a physics step the step's own time, elsewhere the frame's, so timers
// checked in FixedUpdate do not lag a frame behind when several steps run in one frame.
#include "platform/core/engine.h"

inline float GameNow() { return Time::inFixedTimeStep ? Time::fixedTime : Time::time; }
