#pragma once
// Static input facade with the engine's usual names; reads the InputSystem of the running engine
// (everything reads as released and zero when there is none).
#include <string_view>

#include <glm/glm.hpp>

#include "platform/input/key_code.h"

class Input {
public:
    // "Horizontal" (left/right, A/D) and "Vertical" (down/up, S/W), -1 to 1. GetAxis is smoothed
    // over real time (see InputSystem::axisSensitivity); GetAxisRaw is -1, 0 or 1 from the keys.
    // A gamepad's left stick (GamepadSystem) adds to both, unsmoothed, and the sum is clamped.
    static float GetAxis(std::string_view axis);
    static float GetAxisRaw(std::string_view axis);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name ("delete", "insert", "escape", "a", "f1"); an unknown name reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);

    // Button 0 is the left mouse button or the first finger; other buttons read false.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Window pixels, origin at the top left.
    static glm::vec2 mousePosition();

    static int screenWidth();
    static int screenHeight();
};
