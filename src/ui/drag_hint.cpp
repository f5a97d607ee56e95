#include "ui/drag_hint.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_rect.h"

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kPressShare = 0.12f;  // of a loop: pressing down, and again lifting at its end
}  // namespace

DragHint::Pose DragHint::At(float t) const {
    const float p = period > 0.f ? period : 1.f;
    const float u = std::fmod(std::max(t, 0.f), p) / p;  // 0..1 through the loop
    // Press at the centre, drag round the eight between the presses, lift back at the centre.
    float drag = std::clamp((u - kPressShare) / (1.f - 2.f * kPressShare), 0.f, 1.f);
    // Eased, so the finger sets off and comes home gently.
    drag = drag * drag * (3.f - 2.f * drag);
    const float a = kTwoPi * drag;
    Pose pose;
    pose.offset = {reach.x * std::sin(a), reach.y * std::sin(2.f * a)};
    float press = 1.f;
    if (u < kPressShare) press = u / kPressShare;
    else if (u > 1.f - kPressShare) press = (1.f - u) / kPressShare;
    pose.scale = 1.f + (pressedScale - 1.f) * press;
    return pose;
}

void DragHint::Start() {
    if (UIRect* r = GetComponent<UIRect>()) origin_ = r->anchoredPosition();
    startedAt_ = Time::unscaledTime;
    placed_ = true;
}

void DragHint::Update() {
    if (!placed_) return;
    const Pose pose = At(Time::unscaledTime - startedAt_);
    if (UIRect* r = GetComponent<UIRect>()) r->SetAnchoredPosition(origin_ + pose.offset);
    transform().SetLocalScale(glm::vec3(pose.scale, pose.scale, 1.f));
}

void DragHint::OnDisable() {
    // Hidden: back where it was placed, at full size.
    if (!placed_) return;
    if (UIRect* r = GetComponent<UIRect>()) r->SetAnchoredPosition(origin_);
    transform().SetLocalScale(glm::vec3(1.f));
}
