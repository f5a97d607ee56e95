#pragma once
// What the physics world's files share: conversions to and from Bullet, the kinds of Bullet object the
// world makes and its limits.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace physics_detail {

inline btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat Glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform Pose(const glm::vec3& p, const glm::quat& q) { return btTransform(Bt(q), Bt(p)); }
inline bool SameQuat(const glm::quat& a, const glm::quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// What a Bullet object in the dynamics world stands for (user index); its layer is user index 2.
enum ObjectKind { kBodyObject = 1, kStaticColliderObject = 2, kGroundObject = 3 };

constexpr int kMaxHandles = 16384;  // Bullet objects, and colliders in the contact grid

// Contact grid cells: a few small bodies wide, about the size of a big trigger.
constexpr float kContactCell = 2.f;

// Bullet multiplies the frictions of a pair; this gives two default surfaces a friction of 0.6.
constexpr float kFriction = 0.7746f;

}  // namespace physics_detail
