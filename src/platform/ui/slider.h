#pragma once
// A bar showing a value between minValue and maxValue. Its fill is the child rect `fillRect`, whose
// horizontal anchors follow the normalised value. Display-only by default (HUD bars); set
// interactable to let the pointer drag it.
//   slider.maxValue = 100; slider.SetValue(42);
#include "platform/core/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_rect.h"

class Slider : public Selectable {
public:
    Slider() { interactable = false; }

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;  // optional knob, centred on the fill's end
    UIEvent<float> onValueChanged;

    // The stored value, kept within the current range (a later change of the range applies at once).
    float value() const { return Clamp(value_); }
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    // Moves the fill and knob to the value; the layout pass calls it, tests may too.
    void UpdateVisuals();

    void OnPointerDown(glm::vec2 screen) override { OnPointerDrag(screen); }
    void OnPointerDrag(glm::vec2 screen) override;

private:
    float Clamp(float v) const;
    float value_ = 0;
};
