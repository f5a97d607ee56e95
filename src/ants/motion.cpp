#include "ants/motion.h"

#include <algorithm>
#include <cmath>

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
    // A level heading is a turn about the vertical by its angle: the half-angle formulas give that
    // rotation without building a basis.
    float len = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    if (heading.y == 0.f && len > 0.f) {
        float c = heading.z / len;  // cosine of the heading angle, from +Z toward +X
        float halfCos = std::sqrt(std::max(0.f, 0.5f * (1.f + c)));
        float halfSin = std::copysign(std::sqrt(std::max(0.f, 0.5f * (1.f - c))), heading.x);
        // A normalised blend with its weight corrected toward the spherical one (a fitted polynomial in the
        // cosine between the two): the slerp's path to within a few thousandths of a degree, without its
        // inverse cosine and sines.
        glm::quat target(halfCos, 0.f, halfSin, 0.f);
        float d = glm::dot(current, target);
        if (d < 0.f) {
            target = -target;
            d = -d;
        }
        const float t = std::clamp(rate * dt, 0.f, 1.f);
        const float a = 1.0904f + d * (-3.2452f + d * (3.55645f - d * 1.43519f));
        const float b = 0.848013f + d * (-1.06021f + d * 0.215638f);
        const float k = a * (t - 0.5f) * (t - 0.5f) + b;
        const float u = t + t * (t - 0.5f) * (t - 1.f) * k;
        return glm::normalize(current * (1.f - u) + target * u);
    }
    return Quat::Slerp(current, Quat::LookRotation(heading), rate * dt);
}

}  // namespace AntMotion
