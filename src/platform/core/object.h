#pragma once
// Scene objects: GameObject, Component, Transform, Behaviour.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/ref.h"

class GameObject;
class Transform;
class Coroutine;
struct CoroutineRecord;
class Collider;
class Behaviour;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *go_; }
    Transform& transform() const;
    const std::string& name() const;
    const LifeToken& lifeToken() const { return life_; }
    bool destroyed() const { return !life_.alive(); }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Called by the engine when its object's active-in-hierarchy state changes.
    virtual void OnObjectActiveChanged(bool /*active*/) {}

protected:
    friend class GameObject;
    friend class Engine;
    GameObject* go_ = nullptr;
    Behaviour* behaviour_ = nullptr;  // this component as a behaviour, if it is one
    LifeToken life_;
};

// World poses are cached and recomputed only after this transform or one above it changed; every change
// goes through the setters, which is what lets systems skip the transforms that stood still.
class Transform : public Component {
public:
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Changed();
    }
    void SetLocalRotation(const glm::quat& q) {
        localRotation_ = q;
        Changed();
    }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Changed();
    }
    // Grows whenever the world pose may have changed: a move of this transform or of one above it.
    uint32_t version() const {
        RefreshPose();
        return version_;
    }

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as an engine does.
    void SetParent(Transform* p, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Room for n children, for a parent whose children come and go every few frames.
    void ReserveChildren(size_t n) { children_.reserve(n); }
    Transform* Find(const std::string& childName) const;  // direct child by name
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    glm::vec3 position() const {
        RefreshPose();
        return worldPosition_;
    }
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const {
        RefreshPose();
        return worldRotation_;
    }
    void SetRotation(const glm::quat& q);
    glm::vec3 lossyScale() const {
        RefreshPose();
        return lossyScale_;
    }
    glm::vec3 eulerAngles() const;  // degrees
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) { SetPosition(p); SetRotation(q); }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& localToWorldMatrix() const {
        if (!matrixValid_) RecomputeMatrix();
        return world_;
    }
    const glm::mat4& worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void Translate(const glm::vec3& d) { SetPosition(position() + d); }
    void Rotate(const glm::vec3& eulerDegrees);  // local axes

    bool IsChildOf(const Transform* other) const;

private:
    friend class GameObject;
    friend class Engine;
    void Changed();  // this one and everything below it must recompute
    void RefreshPose() const {
        if (!poseValid_) RecomputePose();
    }
    void RecomputePose() const;
    void RecomputeMatrix() const;

    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // Anything cached on a transform was derived from its ancestors' matrices, so a transform with an
    // outdated matrix has nothing cached below it. The pose (position, rotation, scale) is cheap to
    // derive and is what most callers want; the matrix and its inverse are built only when asked for.
    mutable bool poseValid_ = false;
    mutable bool matrixValid_ = false;
    mutable bool inverseValid_ = false;
    mutable glm::mat4 world_{1.f};
    mutable glm::mat4 worldInverse_{1.f};
    mutable glm::vec3 worldPosition_{0.f};
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 lossyScale_{1.f};
    uint32_t version_ = 0;
};

// Rotation helpers with the engine's conventions (degrees, +Z forward, Y up).
namespace Quat {
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
glm::quat Euler(float x, float y, float z);
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
float Angle(const glm::quat& a, const glm::quat& b);
}  // namespace Quat

namespace Vec {
glm::vec3 MoveTowards(const glm::vec3& cur, const glm::vec3& target, float maxDelta);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);  // t clamped to 0..1
float Distance(const glm::vec3& a, const glm::vec3& b);
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
}  // namespace Vec

template <class T> void InitHooks(T& component);

class GameObject {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    const LifeToken& lifeToken() const { return life_; }
    bool destroyed() const { return !life_.alive(); }
    uint64_t id() const { return id_; }  // creation order
    bool CompareTag(const std::string& t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    template <class T, class... A> T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        InitHooks(ref);
        Attach(std::move(c));
        return ref;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        if constexpr (std::is_base_of_v<T, Transform>) return const_cast<Transform*>(&transform_);
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : transform_.children())
            if (auto* t = ch->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        for (auto* ch : transform_.children()) ch->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().template GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added or destroyed, and no two objects share one: a system may
    // keep what it found among the components until this changes.
    uint64_t componentsStamp() const { return componentsStamp_; }

private:
    friend class Engine;
    friend class Transform;
    explicit GameObject(std::string n);
    void TouchComponents() { componentsStamp_ = ++lastComponentsStamp_; }
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_;
    uint64_t id_ = 0;
    uint64_t componentsStamp_ = 0;
    static inline uint64_t lastComponentsStamp_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroyOnLoad_ = false;
};

// A script: hooks run only while its object is active in the hierarchy and it is enabled.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnGUI() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Runs until its first wait at once; stepped once per frame afterwards.
    // Stops when this object is destroyed or deactivated.
    void StartCoroutine(Coroutine&& c);
    void StopAllCoroutines();

    bool started() const { return started_; }

    void OnObjectActiveChanged(bool active) override;

    // The per-frame hooks a behaviour type declares itself; the engine calls only those. A type whose
    // hook is private counts as declaring it.
    enum Hook : uint8_t {
        kFixedUpdate = 1,
        kUpdate = 2,
        kLateUpdate = 4,
        kOnGUI = 8,
        kOnTriggerEnter = 16,
        kOnTriggerExit = 32,
        kAllHooks = 63
    };
    template <class T> static constexpr uint8_t HooksOf() {
        using Plain = void (Behaviour::*)();
        uint8_t m = 0;
        if (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Plain>; }) m |= kFixedUpdate;
        if (!requires { requires std::is_same_v<decltype(&T::Update), Plain>; }) m |= kUpdate;
        if (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Plain>; }) m |= kLateUpdate;
        if (!requires { requires std::is_same_v<decltype(&T::OnGUI), Plain>; }) m |= kOnGUI;
        using Contact = void (Behaviour::*)(Collider&);
        if (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), Contact>; }) m |= kOnTriggerEnter;
        if (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit), Contact>; }) m |= kOnTriggerExit;
        return m;
    }

private:
    friend class Engine;
    friend class GameObject;
    template <class T> friend void InitHooks(T& component);
    // The lifecycle transitions, each sending only the hooks not sent yet: Awake once, then OnEnable while
    // enabled and active in the hierarchy; OnDisable after an OnEnable; OnDestroy after an Awake.
    void RunAwakeAndEnable();
    void RunDisable();
    void RunDisableAndDestroy();
    uint8_t hooks_ = kAllHooks;   // set by AddComponent; all for behaviours made another way
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable sent and no OnDisable since
    uint64_t order_ = 0;          // (object id << 16) | component index
};

template <class T> void InitHooks(T& component) {
    if constexpr (std::is_base_of_v<Behaviour, T>) static_cast<Behaviour&>(component).hooks_ = Behaviour::HooksOf<T>();
}

// Asked for in every hot path: inline once GameObject is complete.
inline Transform& Component::transform() const { return go_->transform(); }
inline const std::string& Component::name() const { return go_->name; }

template <class T> T* Component::GetComponent() const { return go_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return go_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return go_->GetComponentInParent<T>(); }
