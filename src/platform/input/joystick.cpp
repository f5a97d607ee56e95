/*
 * Turns a pointer drag, or a deflection set by override or script, into the joystick's value and
 * its drawn base and knob. OnEnable registers with the InputSystem, whose OnInput calls Refresh
 * each frame; Refresh ends in either Hold, which stores the shaped value, or Release, which zeroes
 * it. Update then moves the target from that stored value.
 */
#include "platform/input/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input_system.h"

namespace {

// Eight-way snapping: each axis reads its sign unless the direction lies within 22.5 degrees
// of the other axis.
float SnapAxis(glm::vec2 v, bool horizontal, AxisOptions options) {
    float value = horizontal ? v.x : v.y;
    if (value == 0.f) return 0.f;
    if (options == AxisOptions::Both) {
        // A nonzero component means the length is nonzero too. For v = (0.3, 0.9) the angle is
        // about 18 degrees, so x snaps to 0 and y to 1; at 45 degrees both axes read 1.
        float angle = glm::degrees(std::acos(std::clamp(v.y / glm::length(v), -1.f, 1.f)));  // from up
        if (horizontal && (angle < 22.5f || angle > 157.5f)) return 0.f;
        if (!horizontal && angle > 67.5f && angle < 112.5f) return 0.f;
    }
    return value > 0.f ? 1.f : -1.f;
}

}  // namespace

float Joystick::radiusPixels() const {
    float r = radius > 0.f ? radius : radiusScreenFraction * static_cast<float>(std::min(screenW_, screenH_));
    return std::max(1.f, r);
}

glm::vec2 Joystick::Shape(glm::vec2 v) const {
    float len = glm::length(v);
    if (!(len >= deadZone) || len == 0.f) return glm::vec2(0.f);  // also rejects NaN
    // Length is capped but not rescaled past the dead zone: with deadZone 0.05, a deflection of
    // 0.06 reads 0.06.
    if (len > 1.f) v /= len;
    if (axisOptions == AxisOptions::Horizontal) v.y = 0.f;
    if (axisOptions == AxisOptions::Vertical) v.x = 0.f;
    glm::vec2 out = v;
    // Both snaps read v rather than out, so snapping x cannot change the angle used for y.
    if (snapX) out.x = SnapAxis(v, true, axisOptions);
    if (snapY) out.y = SnapAxis(v, false, axisOptions);
    return out;
}

void Joystick::OnEnable() { InputSystem::Get().Register(*this); }

void Joystick::OnDisable() {
    tracking_ = false;
    Release();
}

void Joystick::Release() {
    visible_ = false;
    value_ = glm::vec2(0.f);
    knob_ = base_;
}

void Joystick::Hold(glm::vec2 base, glm::vec2 deflection, float r) {
    if (!std::isfinite(deflection.x) || !std::isfinite(deflection.y)) deflection = glm::vec2(0.f);
    base_ = base;
    glm::vec2 k = deflection;
    float len = glm::length(k);
    // Limits only the drawn knob; the value below is shaped from the full deflection.
    if (len > handleRange && len > 0.f) k *= handleRange / len;
    // Deflection has y up and window pixels have y down, hence the sign change.
    knob_ = base + glm::vec2(k.x, -k.y) * r;
    value_ = Shape(deflection);
    visible_ = true;
}

void Joystick::Refresh(const InputSystem& input) {
    screenW_ = input.screenWidth();
    screenH_ = input.screenHeight();
    const float r = radiusPixels();
    const glm::vec2 screen(static_cast<float>(screenW_), static_cast<float>(screenH_));

    std::optional<glm::vec2> held = override_ ? override_ : input.scriptedJoystick();
    if (held) {
        // Once the override ends, a finger still down does not resume the drag; a new press is
        // needed.
        tracking_ = false;
        Hold(restPosition * screen, *held, r);
        return;
    }

    const glm::vec2 p = input.pointerPosition();
    if (input.pointerPressed()) {
        glm::vec2 lo = glm::vec2(area.x, area.y) * screen;
        glm::vec2 hi = lo + glm::vec2(area.z, area.w) * screen;
        bool inside = p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
        bool onUI = input.pointerOverUI && input.pointerOverUI(p);
        tracking_ = inside && !onUI;
        // The press point becomes the base, so a fresh touch starts at zero deflection.
        if (tracking_) base_ = p;
    }
    if (tracking_) {
        glm::vec2 offset = p - base_;
        Hold(base_, glm::vec2(offset.x, -offset.y) / r, r);
        if (!input.pointerHeld()) tracking_ = false;  // released, or pressed and released within the frame
    }
    // On the frame of release this wipes what Hold has just stored, so the value is zero at once.
    if (!tracking_) Release();
}

void Joystick::Update() {
    Transform* t = moveTarget.get();
    if (!t || moveSpeed <= 0.f) return;
    glm::vec2 v = value_;
    float len = glm::length(v);
    if (len <= 0.f) return;
    // Keeps diagonals from going faster: snapped (1, 1) has length 1.41 and is scaled back to 1.
    if (len > 1.f) v /= len;
    const glm::vec3 d(v.x, 0.f, v.y);
    const float dt = Time::deltaTime;
    t->SetPosition(t->position() + d * moveSpeed * dt);
    // With time stopped there is no turn; d is nonzero here because of the length check above, so
    // normalize is well defined.
    if (turnTarget && dt > 0.f) {
        glm::quat want = Quat::LookRotation(glm::normalize(d));
        t->SetRotation(Quat::RotateTowards(t->rotation(), want, turnSpeed * dt));
    }
}
