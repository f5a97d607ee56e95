#pragma once
// Draws a registered procedural model (see model.h) at its object's Transform.
//   auto& m = go.AddComponent<ModelRenderer>(); m.model = "ant_red"; m.SetColor(0, teamColor);
//   m.AdvanceRun(Time::deltaTime, 3);   // legs move while running
// An Animator on the object or a parent drives the pose instead (run cycle, hop, pulse, lunge, fall).
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/model.h"

class Animator;

class ModelRenderer : public Component {
public:
    ModelRenderer();

    std::string model;
    std::vector<Color> colors;  // per slot; missing slots take the model's defaults
    Color tint = Colors::white; // multiplies every part (alpha fades the model)
    float runPhase = 0;         // radians
    float runAmount = 0;        // 0 standing .. 1 full stride
    bool castShadow = true;
    bool enabled = true;
    bool useAnimator = true;    // take the pose from an Animator on the object or a parent
    Ref<Animator> animator;     // found by the renderer at first draw; may be set directly

    void SetColor(int slot, Color c);
    Color SlotColor(int slot) const;
    // Advances the run cycle; amount eases the stride in and out.
    void AdvanceRun(float dt, float cyclesPerSecond, float amount = 1);
    // The registered model by that name, or null (looked up again when the name changes).
    const ModelDescription* description() const;

private:
    friend class Renderer;
    bool animatorSearched_ = false;
    mutable const ModelDescription* cached_ = nullptr;
    mutable std::string cachedName_;
    mutable int cachedGeneration_ = -1;
};
