#include "ants/motion.h"

#include "platform/core/object.h"

namespace AntMotion {

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime) {
    smoothTime = glm::max(0.0001f, smoothTime);
    if (deltaTime <= 0.f) return current;
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - target;
    glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = target + (change + temp) * decay;
    // Never overshoot the target.
    if (glm::dot(target - current, output - target) > 0.f) {
        output = target;
        velocity = (output - target) / deltaTime;
    }
    return output;
}

std::optional<glm::vec3> FlatHeading(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len < 1e-5f) return std::nullopt;
    d /= len;
    d.y = 0.f;
    if (glm::length(d) < 1e-5f) return std::nullopt;
    return d;
}

glm::quat TurnToward(const glm::quat& current, const glm::vec3& heading, float rate, float dt) {
    return Quat::Slerp(current, Quat::LookRotation(heading), rate * dt);
}

}  // namespace AntMotion
