#pragma once
// Keys and pad buttons of the zombie game for a player at a desktop; each presses an on-screen button,
// so cool-downs, panels and the time scale behave as they do for a tap.
//   City:  H or the left shoulder heals, Z or the right shoulder adds a zombie; Escape or Start pauses
//          and resumes; Enter, Space or A presses the open panel's main button (Resume, Next, Retry).
//   Menu:  Left and Right (or the D-pad) browse the types; Enter, Space or A presses Play, or closes
//          the no-money panel while it is open.
// Steering needs nothing here: the arrow keys, WASD and a pad's left stick feed the joystick's axes.
#include "platform/core/object.h"

class Button;

class cityKeys : public Behaviour {
public:
    Ref<Button> recover, addZombie, pause, resume, next, retry;
    Ref<GameObject> pausePanel, winPanel, losePanel;

    void Update() override;
};

class menuKeys : public Behaviour {
public:
    Ref<Button> previous, next, play, noMoneyOk;
    Ref<GameObject> noMoneyPanel;

    void Update() override;
};
