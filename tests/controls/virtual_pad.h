#pragma once
// SDL's virtual game controllers for tests: no device and no video needed.
#include <SDL.h>

#include <string>
#include <utility>

// One virtual controller: its stick, buttons and the rumbles SDL passes on to it.
class VirtualPad {
public:
    explicit VirtualPad(std::string name = "Virtual test pad") : name_(std::move(name)) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name_.c_str();
        d.userdata = this;
        d.Rumble = [](void* self, Uint16 low, Uint16 high) {
            if (low || high) ++static_cast<VirtualPad*>(self)->rumbles;
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&d);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { Detach(); }
    bool attached() const { return joystick_ != nullptr; }

    // x right, y up, -1 to 1, as a thumb holds it.
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-y * 32767));
    }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void Detach() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // The index may have moved since attaching; find ours by name.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            const char* n = SDL_JoystickNameForIndex(i);
            if (SDL_JoystickIsVirtual(i) && n && n == name_) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }
    int rumbles = 0;

private:
    std::string name_;
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};
