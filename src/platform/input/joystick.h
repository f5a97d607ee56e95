#pragma once
// The on-screen joystick: it appears where the pointer goes down inside its area and reads the drag
// from there as a deflection of -1 to 1 on each axis (y up). The renderer draws it from the public
// state below; an autopilot or a script steers it through SetOverride, as a thumb would.
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/object.h"

class InputSystem;

enum class AxisOptions { Both, Horizontal, Vertical };

class Joystick : public Behaviour {
public:
    float radius = 0.f;  // pixels of full deflection; 0: radiusScreenFraction of the shorter side
    float radiusScreenFraction = 0.12f;
    float handleRange = 1.f;  // how far the knob may travel, in radii
    float deadZone = 0.05f;   // deflections shorter than this read as zero
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;  // horizontal reads -1, 0 or 1 (eight directions with snapY)
    bool snapY = false;
    glm::vec4 area{0.f, 0.f, 1.f, 1.f};  // x, y, width, height as fractions of the screen
    glm::vec2 restPosition{0.5f, 0.8f};  // where an override shows the joystick, as fractions of the screen

    // World units per second at full deflection for moveTarget, moved on the ground plane
    // (screen right is +x, screen up is +z) every frame in scaled time.
    float moveSpeed = 0.f;
    Ref<Transform> moveTarget;
    bool turnTarget = true;  // moveTarget faces where it goes, at most turnSpeed degrees a second
    float turnSpeed = 720.f;

    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    glm::vec2 Direction() const { return value_; }

    // For drawing, in window pixels.
    bool visible() const { return visible_; }
    glm::vec2 baseCenter() const { return base_; }
    glm::vec2 knobPosition() const { return knob_; }
    float radiusPixels() const;

    // Holds this deflection (-1 to 1 each, y up) as if a thumb held it, through the same dead zone,
    // axis options and snapping; it wins over the pointer until cleared.
    void SetOverride(glm::vec2 deflection) { override_ = deflection; }
    void ClearOverride() { override_.reset(); }
    bool hasOverride() const { return override_.has_value(); }

    // Reads a deflection the way the joystick's own settings shape it.
    glm::vec2 Shape(glm::vec2 deflection) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Called by the InputSystem at the start of every frame.
    void Refresh(const InputSystem& input);

private:
    void Release();
    void Hold(glm::vec2 base, glm::vec2 deflection, float r);

    std::optional<glm::vec2> override_;
    glm::vec2 value_{0.f};
    glm::vec2 base_{0.f}, knob_{0.f};
    bool visible_ = false;
    bool tracking_ = false;
    int screenW_ = 540, screenH_ = 960;
};
