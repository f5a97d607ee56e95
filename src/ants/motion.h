#pragma once
// Small motion helpers shared by the walkers.
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace AntMotion {
// Critically damped smoothing toward target (no speed limit); velocity carries the state.
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime);
// Unit direction from `from` to `to` in 3D with its height dropped afterwards; none when either step
// leaves nothing to look along.
std::optional<glm::vec3> FlatHeading(const glm::vec3& from, const glm::vec3& to);
// The rotation `rate` * dt of the way from current toward looking along heading.
glm::quat TurnToward(const glm::quat& current, const glm::vec3& heading, float rate, float dt);
}  // namespace AntMotion
