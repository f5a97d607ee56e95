/*
 * Answers each static Input query by looking up the running engine's InputSystem at that moment
 * and passing the call on. Nothing is cached, so a null lookup simply gives a neutral value. Key
 * names are first turned into a KeyCode by KeyFromName and then take the KeyCode path.
 */
#include "platform/input/input.h"

#include "platform/core/engine.h"
#include "platform/input/input_system.h"

namespace {
const InputSystem* Sys() { return Engine::Get().FindSystem<InputSystem>(); }
}  // namespace

float Input::GetAxis(std::string_view axis) {
    auto* s = Sys();
    return s ? s->GetAxis(axis) : 0.f;
}
float Input::GetAxisRaw(std::string_view axis) {
    auto* s = Sys();
    return s ? s->GetAxisRaw(axis) : 0.f;
}

bool Input::GetKey(KeyCode key) {
    auto* s = Sys();
    return s && s->GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    auto* s = Sys();
    return s && s->GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    auto* s = Sys();
    return s && s->GetKeyUp(key);
}

// An empty optional from KeyFromName ends the test before *k is read.
bool Input::GetKey(std::string_view name) {
    auto k = KeyFromName(name);
    return k && GetKey(*k);
}
bool Input::GetKeyDown(std::string_view name) {
    auto k = KeyFromName(name);
    return k && GetKeyDown(*k);
}
bool Input::GetKeyUp(std::string_view name) {
    auto k = KeyFromName(name);
    return k && GetKeyUp(*k);
}

// InputSystem tracks a single pointer, so any button but 0 fails here.
bool Input::GetMouseButton(int button) {
    auto* s = Sys();
    return button == 0 && s && s->pointerHeld();
}
bool Input::GetMouseButtonDown(int button) {
    auto* s = Sys();
    return button == 0 && s && s->pointerPressed();
}
bool Input::GetMouseButtonUp(int button) {
    auto* s = Sys();
    return button == 0 && s && s->pointerReleased();
}
glm::vec2 Input::mousePosition() {
    auto* s = Sys();
    return s ? s->pointerPosition() : glm::vec2(0.f);
}

// Falls back to the same 540 by 960 that InputSystem itself starts with.
int Input::screenWidth() {
    auto* s = Sys();
    return s ? s->screenWidth() : 540;
}
int Input::screenHeight() {
    auto* s = Sys();
    return s ? s->screenHeight() : 960;
}
