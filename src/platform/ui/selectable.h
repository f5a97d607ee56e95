#pragma once
// Pointer-driven controls. A press reaches the control when the topmost pointer target under the
// pointer (an enabled Graphic with raycastTarget) is the control's object or lies below it.
//   auto& b = go.AddComponent<Button>(); b.onClick = [] { ... };
#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/ui/ui_event.h"

class Selectable : public Component {
public:
    bool interactable = true;
    bool enabled = true;

    // Interactable, enabled, active, and no canvas group on the way forbids it.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }

    // Sent by UISystem; a press ends as a click only if released over the same control.
    virtual void OnPointerDown(glm::vec2 /*screen*/) {}
    virtual void OnPointerDrag(glm::vec2 /*screen*/) {}
    virtual void OnPointerUp(glm::vec2 /*screen*/) {}
    virtual void OnClick() {}

    UIEvent<> onPointerDown;
    UIEvent<> onPointerUp;

private:
    friend class UISystem;
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    float pressedScale = 0.92f;  // drawn scale while held down (the Transform is left alone)
    UIEvent<> onClick;
    void OnClick() override { onClick.Invoke(); }
};

class Toggle : public Selectable {
public:
    bool isOn = false;
    UIEvent<bool> onValueChanged;
    void SetIsOn(bool on, bool notify = true) {
        if (on == isOn) return;
        isOn = on;
        if (notify) onValueChanged.Invoke(on);
    }
    void OnClick() override { SetIsOn(!isOn); }
};
