/*
 * Keeps a renderer's slot colours, its run cycle and the link to its model. The colour methods
 * reach the model through description(), which caches the library lookup until the name or the
 * library's generation changes.
 */
#include "platform/ui/model_renderer.h"

#include <cmath>

#include "platform/ui/visual_system.h"

ModelRenderer::ModelRenderer() { VisualSystem::Get().Register(*this); }

void ModelRenderer::SetColor(int slot, Color c) {
    if (slot < 0) return;
    if (static_cast<size_t>(slot) >= colors.size()) {
        // Slots not given yet keep the model's defaults.
        const ModelDescription* d = description();
        // Setting slot 2 on an empty list copies defaults into 0 and 1. These copies then count as
        // given colours and no longer follow a change of model.
        size_t old = colors.size();
        colors.resize(static_cast<size_t>(slot) + 1);
        for (size_t i = old; i < colors.size(); ++i)
            colors[i] = d && i < d->defaultColors.size() ? d->defaultColors[i] : Colors::white;
    }
    colors[static_cast<size_t>(slot)] = c;
}

Color ModelRenderer::SlotColor(int slot) const {
    if (slot >= 0 && static_cast<size_t>(slot) < colors.size()) return colors[static_cast<size_t>(slot)];
    const ModelDescription* d = description();
    if (d && slot >= 0 && static_cast<size_t>(slot) < d->defaultColors.size()) return d->defaultColors[static_cast<size_t>(slot)];
    return Colors::white;
}

void ModelRenderer::AdvanceRun(float dt, float cyclesPerSecond, float amount) {
    constexpr float kTwoPi = 6.2831853f;
    runPhase = std::fmod(runPhase + dt * cyclesPerSecond * kTwoPi, kTwoPi);
    float k = dt * 8;  // eases the stride over about an eighth of a second
    // The cap stops a long frame from overshooting: at dt 0.25, k is 2, and the amount lands
    // exactly on its target.
    runAmount += (amount - runAmount) * (k > 1 ? 1 : k);
}

const ModelDescription* ModelRenderer::description() const {
    auto& lib = ModelLibrary::Get();
    // The cached generation starts at -1 and the library's at 0, so the first call does a lookup.
    // A null result is cached too, until the next Register or name change.
    if (cachedGeneration_ != lib.generation() || cachedName_ != model) {
        cached_ = lib.Find(model);
        cachedName_ = model;
        cachedGeneration_ = lib.generation();
    }
    return cached_;
}
