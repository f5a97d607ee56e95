#pragma once
// Click feedback: every click of the button on the same object gives a short pulse, then the click sound.
#include "platform/core/object.h"

class Button;

class ButtonSound : public Behaviour {
public:
    void Start() override;
    void OnDestroy() override;

    static void OnClickFeedback();

private:
    Ref<Button> button_;
    int listener_ = 0;
};

// Gives a button object its click feedback (once, however often it is called).
ButtonSound& AddButtonSound(GameObject& buttonObject);
