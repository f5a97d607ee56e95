/*
 * Turns pointer positions and assigned values into a clamped stored value, then mirrors it into
 * the anchors of the fill and the handle.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // std::clamp would hand a NaN straight back, since its comparisons with NaN are all false.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v, bool notify) {
    float nv = Clamp(v);
    bool changed = nv != value_;
    value_ = nv;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(nv);
}

float Slider::normalizedValue() const {
    // A reversed range works too: min 10, max 0 and value 4 give -6 / -10 = 0.6.
    float span = maxValue - minValue;
    if (span == 0) return 0;
    return std::clamp((value() - minValue) / span, 0.f, 1.f);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (auto* f = fillRect.get()) {
        f->anchorMin.x = 0;
        f->anchorMax.x = t;
    }
    if (auto* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

void Slider::OnPointerDrag(glm::vec2 screen) {
    auto* r = GetComponent<UIRect>();
    if (!r || r->screenRect.width == 0) return;
    SetNormalizedValue(std::clamp((screen.x - r->screenRect.x) / r->screenRect.width, 0.f, 1.f));
}
