/*
 * Keeps a two-state value and its visuals together, with every change passing through SetState. A
 * click flips the value, tells the callback and then redraws the faces. Awake separately hooks the
 * press and release of a Selectable on the same object, and OnDestroy unhooks them.
 */
#include "ui/slider_button.h"

#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace {
void SetFaceShown(const Ref<GameObject>& go, bool show) {
    if (GameObject* g = go.get()) g->SetActive(show);
}
}  // namespace

void SliderButton::SetState(SLIDER_STATE s) {
    state = s;
    // Runs even when the state is unchanged, so setting a state from code triggers the callback
    // just as a click does.
    if (onStateSwitch) onStateSwitch();
    // Read after the callback, so a state changed inside it is the one drawn.
    const bool on = state == SLIDER_STATE::ON;
    SetFaceShown(onState, on);
    SetFaceShown(offState, !on);
    SetFaceShown(onState2, on);
    SetFaceShown(offState2, !on);
}

void SliderButton::OnClick() { SetState(state == SLIDER_STATE::OFF ? SLIDER_STATE::ON : SLIDER_STATE::OFF); }

void SliderButton::OnPointerDown() {
    if (auto* ui = Engine::Get().FindSystem<UISystem>()) ui->SetSelectedGameObject(&gameObject());
}

void SliderButton::OnPointerUp() {
    if (auto* ui = Engine::Get().FindSystem<UISystem>()) ui->SetSelectedGameObject(nullptr);
}

void SliderButton::Awake() {
    Selectable* control = GetComponent<Selectable>();
    // Without a Selectable the switch still works through OnClick; it just never takes the UI
    // selection.
    if (!control) return;
    control_.Reset(control);
    Ref<SliderButton> self(this);
    downListener_ = control->onPointerDown.AddListener([self] {
        if (SliderButton* s = self.get()) s->OnPointerDown();
    });
    upListener_ = control->onPointerUp.AddListener([self] {
        if (SliderButton* s = self.get()) s->OnPointerUp();
    });
}

void SliderButton::OnDestroy() {
    if (Selectable* control = control_.get()) {
        // The ids returned by AddListener are needed to remove these two listeners and no others.
        control->onPointerDown.RemoveListener(downListener_);
        control->onPointerUp.RemoveListener(upListener_);
    }
}
