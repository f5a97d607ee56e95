#pragma once
// The scripted player's hands between plays (--autoplay): it touches the screen to begin the
// tutorial and presses the buttons a person would press once they show: the mission's confirm
// button, next level after a win, retry after a loss. Steering itself is the Autopilot's.
#include <string>

class AutoplayDriver {
public:
    // Call once per frame, before the engine's frame.
    void Frame();

private:
    std::string watched_;
    int visibleFrames_ = 0;
    int touchFrames_ = 0;
    int touches_ = 0;
};
