#include "world/nest_footprint.h"

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "world/nest.h"

float NestFootprint::Fit(float nearest, float radius, float smallest) {
    if (radius <= 0) return 1.f;
    // Each of two neighbours takes a little less than half the gap between their centres.
    return std::clamp(nearest * 0.48f / radius, smallest, 1.f);
}

void NestFootprint::Start() {
    // Every nest of a match is placed in one set-up step, before any of them starts.
    const glm::vec3 here = transform().position();
    float nearest = std::numeric_limits<float>::max();
    for (Nest* other : Engine::Get().FindObjectsOfType<Nest>()) {
        if (&other->gameObject() == &gameObject()) continue;
        glm::vec3 p = other->transform().position();
        nearest = std::min(nearest, glm::length(glm::vec2(p.x - here.x, p.z - here.z)));
    }
    if (Transform* t = drawn.get()) t->SetLocalScale(glm::vec3(Fit(nearest, moundRadius, smallest)));
}
