#pragma once
// The scripted player's hands between plays (--autoplay): it touches the screen to begin the
// tutorial and presses the buttons a person would press once they show: the mission's confirm
// button, next level after a win, retry after a loss. Steering itself is the Autopilot's.
#include <array>
#include <string>

#include "platform/core/object.h"

class AutoplayDriver {
public:
    // Call once per frame, before the engine's frame.
    void Frame();

private:
    // The buttons it presses, hidden ones too, looked up when a scene starts rather than every frame.
    bool ButtonsStale() const;
    void FindButtons();
    std::string scene_;
    std::array<Ref<GameObject>, 3> buttons_;
    int found_ = 0;

    std::string watched_;
    int visibleFrames_ = 0;
    int touchFrames_ = 0;
    int touches_ = 0;
};
