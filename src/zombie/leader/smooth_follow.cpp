/*
 * Moves the camera after its target: Start records the offset between them, and LateUpdate smooths
 * x, y and z separately toward the target plus that offset. velocity carries the spring's speed
 * from one frame to the next, so it must persist between calls.
 */
#include "zombie/leader/smooth_follow.h"

#include <algorithm>

#include "platform/core/engine.h"

void smoothFollow::Start() {
    if (!target) return;
    const glm::vec3 d = transform().position() - target->position();
    posTempX = d.x;
    posTempY = d.y;
    posTempZ = d.z;
}

float smoothFollow::SmoothDamp(float current, float to, float& speed, float smooth, float dt) {
    smooth = std::max(0.0001f, smooth);
    const float omega = 2.f / smooth;
    const float x = omega * dt;
    // Approximates exp(-x): smooth 0.3 and dt 0.02 give x 0.133 and e 0.875.
    const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - to;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * e;
    float out = to + (change + temp) * e;
    // Never overshoot the goal.
    if ((to - current > 0.f) == (out > to)) {
        out = to;
        // out equals the goal by now, so the spring stops with speed 0.
        speed = dt > 0 ? (out - to) / dt : 0.f;
    }
    return out;
}

void smoothFollow::LateUpdate() {
    if (!target) return;
    const glm::vec3 goal = target->position() + glm::vec3(posTempX, posTempY, posTempZ);
    const glm::vec3 p = transform().position();
    const float dt = Time::deltaTime;
    if (dt <= 0) return;
    transform().SetPosition({SmoothDamp(p.x, goal.x, velocity.x, smoothTime, dt),
                             SmoothDamp(p.y, goal.y, velocity.y, smoothTime, dt),
                             SmoothDamp(p.z, goal.z, velocity.z, smoothTime, dt)});
}
