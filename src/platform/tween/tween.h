#pragma once
// Tweens and delayed calls, stepped once per frame after coroutines.
//   Tween::Scale(transform(), 1.2f, 0.25f).SetLoops(2, LoopType::Yoyo).OnComplete([]{...});
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class Transform;

enum class Ease {
    Unset, Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic,
    InBounce, OutBounce, InOutBounce,
};
enum class LoopType { Restart, Yoyo, Incremental };

float Evaluate(Ease e, float t);             // t in 0..1
bool EaseFromName(const std::string& name, Ease& out);

// A handle to a running tween; stale handles are harmless (generation-checked).
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(uint32_t i, uint32_t g) : index_(i), gen_(g) {}

    TweenHandle& SetEase(Ease e);
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetUpdate(bool ignoreTimeScale);                        // true: real time
    TweenHandle& SetRelative(bool relative = true);
    TweenHandle& From();  // runs from the given value to the current one
    TweenHandle& OnComplete(std::function<void()> f);
    TweenHandle& OnUpdate(std::function<void()> f);
    TweenHandle& OnKill(std::function<void()> f);
    TweenHandle& SetTarget(const void* target);

    // Stops it; with complete=true it first jumps to its end and fires OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    bool IsActive() const;
    bool IsPlaying() const;
    float Elapsed() const;
    float Duration() const;
    uint32_t index() const { return index_; }
    uint32_t generation() const { return gen_; }

private:
    uint32_t index_ = UINT32_MAX, gen_ = 0;
};

namespace Tween {
using Vec4Setter = std::function<void(const glm::vec4&)>;
using Vec4Getter = std::function<glm::vec4()>;

inline Ease defaultEase = Ease::OutQuad;

// Generic: interpolates from getter() at start to `to` (up to 4 components).
// `target` is an engine object (GameObject/Component) or any pointer used for KillTarget;
// `life` ends the tween quietly when that object is destroyed.
TweenHandle To(Vec4Getter getter, Vec4Setter setter, glm::vec4 to, float duration, const void* target,
               std::weak_ptr<char> life = {});
TweenHandle Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                  const void* target = nullptr, std::weak_ptr<char> life = {});
// Virtual float from a to b, handing each value to onValue (no target).
TweenHandle Virtual(float from, float to, float duration, std::function<void(float)> onValue);

TweenHandle Move(Transform& t, const glm::vec3& to, float duration);
TweenHandle MoveLocal(Transform& t, const glm::vec3& to, float duration);
TweenHandle MoveY(Transform& t, float to, float duration);
TweenHandle LocalMoveY(Transform& t, float to, float duration);
TweenHandle Rotate(Transform& t, const glm::quat& to, float duration);
TweenHandle LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration);
TweenHandle Scale(Transform& t, const glm::vec3& to, float duration);
TweenHandle Scale(Transform& t, float to, float duration);
// Move along a ballistic-looking arc: rises jumpPower above the straight line at mid-way.
TweenHandle Jump(Transform& t, const glm::vec3& to, float jumpPower, float duration);
TweenHandle PunchScale(Transform& t, const glm::vec3& punch, float duration);

TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = false);
// The same, belonging to an object: killed with KillTarget(target), and dropped without a call once `life`'s
// object is destroyed, so the callback may hold the object by plain pointer.
TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale, const void* target,
                        std::weak_ptr<char> life);

// Kills every tween on a target; returns how many.
int KillTarget(const void* target, bool complete = false);
int KillAll(bool complete = false);
int ActiveCount();
}  // namespace Tween
