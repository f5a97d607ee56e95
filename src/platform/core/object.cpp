/*
 * Implements the transform tree, rotation and vector helpers, and the active state and callbacks
 * of objects and behaviours. Changed marks a transform's cached world values stale, and the
 * Recompute methods rebuild them from the parent's. Active state runs down the same tree:
 * SetActive and SetParent call RefreshActive, which tells the Engine of each object whose state
 * flips. Behaviours track awoken_ and enabledCalled_, so Awake runs once and OnEnable and
 * OnDisable come in pairs.
 */
#include "platform/core/object.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "platform/core/coroutine.h"
#include "platform/core/engine.h"


// ---- Transform

void Transform::Changed() {
    ++version_;
    poseValid_ = matrixValid_ = inverseValid_ = false;
    // Computing a child's values first computes its parent's, so a child with nothing valid has no
    // valid descendants and its branch can be skipped. A skipped child's version_ does not change.
    for (Transform* c : children_)
        if (c->poseValid_ || c->matrixValid_) c->Changed();
}

namespace {
// translate * rotate * scale, built directly.
glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right.
    glm::mat3 r = glm::mat3_cast(q);
    return glm::mat4(glm::vec4(r[0] * s.x, 0.f), glm::vec4(r[1] * s.y, 0.f), glm::vec4(r[2] * s.z, 0.f), glm::vec4(p, 1.f));
}
// Product of two affine matrices (last rows 0, 0, 0, 1), without the terms that are zero.
glm::mat4 AffineProduct(const glm::mat4& a, const glm::mat4& b) {
    glm::mat4 m(0.f);
    for (int c = 0; c < 4; ++c) {
        glm::vec3 v = glm::vec3(a[0]) * b[c].x + glm::vec3(a[1]) * b[c].y + glm::vec3(a[2]) * b[c].z;
        // Only the last column has w = 1, so only it picks up a's translation.
        if (c == 3) v += glm::vec3(a[3]);
        m[c] = glm::vec4(v, c == 3 ? 1.f : 0.f);
    }
    return m;
}
}  // namespace

void Transform::RecomputePose() const {
    if (parent_) {
        // The position is the parent's matrix applied to the local position, as the full product would give.
        const glm::mat4& m = parent_->localToWorldMatrix();
        worldPosition_ = glm::vec3(m[0]) * localPosition_.x + glm::vec3(m[1]) * localPosition_.y +
                         glm::vec3(m[2]) * localPosition_.z + glm::vec3(m[3]);
        worldRotation_ = parent_->rotation() * localRotation_;
        // Multiplied per axis, so it cannot express the shear of a rotated child under an unevenly
        // scaled parent; the matrix does carry it.
        lossyScale_ = parent_->lossyScale() * localScale_;
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    poseValid_ = true;
}

void Transform::RecomputeMatrix() const {
    glm::mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? AffineProduct(parent_->localToWorldMatrix(), local) : local;
    matrixValid_ = true;
    inverseValid_ = false;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    // Called to bring world_ up to date. A rebuild clears inverseValid_, so the test must come
    // after it.
    localToWorldMatrix();
    if (!inverseValid_) {
        worldInverse_ = glm::inverse(world_);
        inverseValid_ = true;
    }
    return worldInverse_;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    // A transform cannot go under itself or its own descendant: the loop would keep IsChildOf and
    // the recomputation from ending.
    if (p == parent_ || p == this || (p && p->IsChildOf(this))) return;
    // Read before the link changes, because these values depend on the current parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    Changed();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // World scale 6 under a parent of scale 2 gives local scale 3. An axis where the parent's
        // scale is zero takes the world value, avoiding a division by zero.
        glm::vec3 ps = p ? p->lossyScale() : glm::vec3(1.f);
        SetLocalScale(glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    // The new parent may differ in active state; a root counts as having an active parent.
    go_->RefreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

// Looks at direct children only and passes over destroyed ones.
Transform* Transform::Find(const std::string& childName) const {
    for (auto* c : children_)
        if (c->gameObject().name == childName && !c->gameObject().destroyed()) return c;
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the limit is the shortened list: with three children, index 5
    // becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.f)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalising
    // keeps rounding errors from building up.
    SetLocalRotation(glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q));
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(Quat::Euler(d.x, d.y, d.z)); }
glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(Quat::Euler(d.x, d.y, d.z)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.f)); }
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.f));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    glm::vec3 d = worldTarget - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, worldUp));
}

// Multiplying on the right turns the object about its own axes, not the parent's.
void Transform::Rotate(const glm::vec3& e) { SetLocalRotation(glm::normalize(localRotation_ * Quat::Euler(e.x, e.y, e.z))); }

// A transform counts as its own child here.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// ---- rotation and vector helpers

namespace Quat {
// forward must not be zero, since it is normalised; LookAt checks this before calling.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 f = glm::normalize(forward);
    glm::vec3 u = up;
    // An up vector nearly parallel to forward would make the cross product vanish. Looking along
    // (0, 1, 0) with the same up picks (1, 0, 0) instead, which gives right (0, 0, 1).
    if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 r = glm::normalize(glm::cross(u, f));
    glm::vec3 uu = glm::cross(f, r);
    glm::mat3 m(r, uu, f);  // columns: right, up, forward (+Z forward)
    return glm::normalize(glm::quat_cast(m));
}
glm::quat Euler(float x, float y, float z) {
    // Engine order: Z, then X, then Y (applied to the object), all in degrees.
    glm::quat qx = glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.f, 1.f)));
}
float Angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the sign is dropped and the result lies between 0 and 180
    // degrees. The cap at 1 keeps rounding from pushing acos out of its domain.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return glm::degrees(2.f * std::acos(d));
}
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Returns the exact target and avoids dividing by a zero angle below.
    if (angle < 1e-4f) return to;
    // For rotations 90 degrees apart and a limit of 30, t is 1/3.
    return Slerp(from, to, std::min(1.f, maxDegrees / angle));
}
}  // namespace Quat

namespace Vec {
glm::vec3 MoveTowards(const glm::vec3& cur, const glm::vec3& target, float maxDelta) {
    glm::vec3 d = target - cur;
    float len = glm::length(d);
    // Never overshoots: from 0 towards 10 with a step of 3 gives 3, and from 8 it gives 10. The
    // second test prevents a division by zero when maxDelta is negative.
    if (len <= maxDelta || len < 1e-9f) return target;
    return cur + d / len * maxDelta;
}
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
    float l = glm::length(v);
    // (3, 4, 0) with a limit of 1 has length 5 and becomes (0.6, 0.8, 0).
    return l > maxLength && l > 0 ? v * (maxLength / l) : v;
}
}  // namespace Vec

// ---- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {
    transform_.go_ = this;
    TouchComponents();
}

GameObject::~GameObject() {
    // Components go first (in reverse), so their destructors may still read the object.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->go_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    TouchComponents();
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        raw->behaviour_ = b;
        // The object's id sits above the low 16 bits, which hold the attach position, so sorting
        // by this value goes by object and then by attach order. The second component of object 3
        // gets 3 * 65536 + 2 = 196610.
        b->order_ = (id_ << 16) | (components_.size() & 0xffff);
        // Registered last, once the owner and the order are set.
        Engine::Get().RegisterBehaviour(*b);
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed()) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    RefreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed();
    // The engine hears only of real changes, so switching a child under an inactive parent just
    // stores the flag. An object is reported before its children.
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        Engine::Get().OnActiveChanged(*this, now);
    }
    for (auto* c : transform_.children_) c->gameObject().RefreshActive(activeInHierarchy_);
}

// ---- Behaviour

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const { return enabled_ && !destroyed() && gameObject().activeInHierarchy(); }

void Behaviour::RunAwakeAndEnable() {
    Engine::Get().NoteWakeup();
    if (!awoken_) {
        // Set before the call, so that Awake cannot run again if it leads back here. A disabled
        // behaviour still gets Awake.
        awoken_ = true;
        Awake();
    }
    // Checked after Awake, which may itself have disabled, deactivated or destroyed this
    // behaviour.
    if (enabled_ && !enabledCalled_ && !destroyed() && gameObject().activeInHierarchy()) {
        enabledCalled_ = true;
        OnEnable();
    }
}

void Behaviour::RunDisable() {
    if (!enabledCalled_) return;
    enabledCalled_ = false;
    OnDisable();
}

void Behaviour::RunDisableAndDestroy() {
    RunDisable();
    // A behaviour that never woke gets no OnDestroy.
    if (awoken_) OnDestroy();
}

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // On an inactive object only the flag changes; OnObjectActiveChanged acts on it once the
    // object becomes active.
    if (destroyed() || !gameObject().activeInHierarchy()) return;
    if (e) RunAwakeAndEnable();
    else RunDisable();
}

void Behaviour::OnObjectActiveChanged(bool active) {
    if (active) {
        RunAwakeAndEnable();
    } else {
        // Deactivating the object stops its coroutines before OnDisable runs, whereas
        // SetEnabled(false) leaves them running.
        Engine::Get().StopCoroutines(*this);
        RunDisable();
    }
}

void Behaviour::StartCoroutine(Coroutine&& c) { Engine::Get().AddCoroutine(*this, std::move(c)); }
void Behaviour::StopAllCoroutines() { Engine::Get().StopCoroutines(*this); }
