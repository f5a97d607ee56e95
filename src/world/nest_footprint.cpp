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
    glm::vec2 push{0.f};
    for (Nest* other : Engine::Get().FindObjectsOfType<Nest>()) {
        if (&other->gameObject() == &gameObject()) continue;
        glm::vec3 p = other->transform().position();
        glm::vec2 d{here.x - p.x, here.z - p.z};
        float len = glm::length(d);
        nearest = std::min(nearest, len);
        // Each of two close nests moves its labels half the missing gap away from the other.
        if (len < kLabelGap) push += (len > 1e-4f ? d / len : glm::vec2(1.f, 0.f)) * ((kLabelGap - len) * 0.5f);
    }
    if (Transform* t = drawn.get()) t->SetLocalScale(glm::vec3(Fit(nearest, moundRadius, smallest)));
    if (Transform* l = label.get()) {
        glm::vec3 p = l->localPosition();
        l->SetLocalPosition({p.x + push.x, p.y, p.z + push.y});
    }
}
