#pragma once
// Keys and pad buttons of the zombie game for a player at a desktop; each presses an on-screen button,
// so cool-downs, panels and the time scale behave as they do for a tap.
//   City:  H or the left shoulder heals, Z or the right shoulder adds a zombie; Escape or Start pauses
//          and resumes; Enter, Space or A presses the open panel's main button (Resume, Next, Retry).
//   Menu:  Left and Right (or the D-pad) browse the types; Enter, Space or A presses Play, or closes
//          the no-money panel while it is open.
// Steering needs nothing here: the arrow keys, WASD and a pad's left stick feed the joystick's axes.
// While the keyboard or a pad is the device in use (the keyboard at a desktop until something else is
// touched), the city's buttons show their key in a small chip; a tap or click hides the chips again.
#include <string_view>
#include <vector>

#include "platform/core/object.h"

class Button;
class UIText;

enum class ZombieDevice { Pointer, Keyboard, Gamepad };
enum class CityKey { Heal, Add, Pause, Confirm };
// The key (or pad button) a player reads for a city button on a device; empty for the pointer.
std::string_view CityKeyLabel(CityKey key, ZombieDevice device);

class cityKeys : public Behaviour {
public:
    Ref<Button> recover, addZombie, pause, resume, next, retry;
    Ref<GameObject> pausePanel, winPanel, losePanel;
    // The chips beside the buttons, each with the key it tells.
    struct Chip {
        CityKey key = CityKey::Confirm;
        Ref<GameObject> chip;
        Ref<UIText> text;
    };
    std::vector<Chip> chips;

    void Awake() override;
    void Update() override;
    ZombieDevice device() const { return device_; }

private:
    void NoteDevice();
    void ShowChips();
    ZombieDevice device_ = ZombieDevice::Keyboard;
    int shown_ = -1;  // the device the chips were last set for
};

class menuKeys : public Behaviour {
public:
    Ref<Button> previous, next, play, noMoneyOk;
    Ref<GameObject> noMoneyPanel;

    void Update() override;
};
