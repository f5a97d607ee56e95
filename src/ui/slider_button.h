#pragma once
// An on/off switch: shows one of two visuals (or two pairs) for its state and flips on every click.
//   sw.onStateSwitch = [] { ... };   button.onClick = [ref] { if (ref) ref->OnClick(); };
#include <functional>

#include "platform/core/object.h"

enum class SLIDER_STATE { ON = 0, OFF = 1 };

class Selectable;

class SliderButton : public Behaviour {
public:
    Ref<GameObject> onState, offState;
    Ref<GameObject> onState2, offState2;  // optional second pair
    std::function<void()> onStateSwitch;  // called every time the state is set
    SLIDER_STATE state = SLIDER_STATE::ON;

    SLIDER_STATE State() const { return state; }
    void SetState(SLIDER_STATE s);
    void OnClick();

    // The control's press and release: it holds the UI selection while pressed.
    void OnPointerDown();
    void OnPointerUp();

    void Awake() override;
    void OnDestroy() override;

private:
    Ref<Selectable> control_;
    int downListener_ = 0, upListener_ = 0;
};
