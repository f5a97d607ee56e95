/*
 * Changes vectors, floats and transforms over time, and makes delayed calls, out of a pool of
 * reusable slots. The functions in Tween wrap the value in a getter and a setter, Make stores them
 * in a slot, and the returned TweenHandle names that slot by index and generation, so a handle
 * whose tween has ended does nothing. OnTweens steps active slots by scaled or real time: the
 * start value is read on the first step after the delay, then eased values are written until the
 * last loop ends. Callbacks may start or kill tweens, so slots are checked again after they run.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

// Named, not anonymous: the engine names TweenSystem in its system order.
namespace tween_detail {
constexpr float kPi = 3.14159265358979f;

// The kind decides how `to` is read: an end point for Value and Jump, a swing size for Punch.
// Delay writes no value and exists for its callbacks.
enum class Kind { Value, Jump, Punch, Delay };

struct TweenData {
    uint32_t gen = 0;
    bool active = false;
    Kind kind = Kind::Value;
    Tween::Vec4Getter getter;
    Tween::Vec4Setter setter;
    // A one-number tween keeps its own getter and setter (x of the vectors), unwrapped.
    std::function<float()> floatGetter;
    std::function<void(float)> floatSetter;
    bool scalar = false;
    // `from` and `to` are the ends of the current loop, as Incremental moves both along. A Punch
    // finishes on `endValue`, which is its start value.
    glm::vec4 from{0}, to{0}, endValue{0};
    bool started = false, relative = false, isFrom = false;
    float duration = 0, delay = 0, elapsed = 0, arc = 0;
    int loops = 1, loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    bool unscaled = false;
    std::function<void()> onComplete, onUpdate, onKill;
    const void* target = nullptr;
    std::weak_ptr<char> life;
    // An empty weak_ptr also reports expired, so this flag tells "never had an owner" from "the
    // owner is gone".
    bool hasLife = false;
};

class TweenSystem : public EngineSystem {
public:
    // Slots are made in batches ahead of need, so starting a tween in play takes a made one; `used` counts
    // the slots handed out so far, in the order they would have been made one by one.
    std::vector<std::unique_ptr<TweenData>> slots;
    std::vector<uint32_t> freeList;
    uint32_t used = 0;
    int activeCount = 0;

    static constexpr size_t kFirstSlots = 256;

    TweenSystem() { Grow(kFirstSlots); }

    // The records sit behind unique_ptr, so a TweenData reference held while a callback starts
    // tweens survives the vector's reallocation. Reserving freeList to the same size means Free's
    // push_back needs no allocation, since a slot is on the list at most once.
    void Grow(size_t more) {
        slots.reserve(slots.size() + more);
        for (size_t k = 0; k < more; ++k) slots.push_back(std::make_unique<TweenData>());
        freeList.reserve(slots.size());
    }

    static TweenSystem& Get() { return Engine::Get().System<TweenSystem>(); }

    // Takes the most recently freed slot first, then the next unused one, doubling the pool when
    // it runs out (256 to 512). The record is reset whole, but its generation is carried over and
    // raised by one, which is what makes handles to the slot's previous tween stale.
    std::pair<uint32_t, TweenData*> Alloc() {
        uint32_t i;
        if (!freeList.empty()) {
            i = freeList.back();
            freeList.pop_back();
        } else {
            if (used == slots.size()) Grow(slots.size());
            i = used++;
        }
        TweenData& d = *slots[i];
        uint32_t g = d.gen + 1;
        d = TweenData{};
        d.gen = g;
        d.active = true;
        ++activeCount;
        return {i, &d};
    }

    // Both checks matter: a freed slot keeps its generation until it is reused, so `active`
    // catches that case, and the generation catches a slot that now holds another tween. A default
    // handle's index, UINT32_MAX, fails the range test.
    TweenData* At(uint32_t i, uint32_t g) {
        if (i >= used) return nullptr;
        TweenData* d = slots[i].get();
        return (d->active && d->gen == g) ? d : nullptr;
    }

    // Every end of a tween passes through here, so onKill also runs after a normal completion, and
    // before onComplete. Clearing the functions releases whatever they captured.
    void Free(uint32_t i) {
        TweenData& d = *slots[i];
        if (!d.active) return;
        d.active = false;
        --activeCount;
        // Moved out and called last because the callback may start a tween, and Alloc would hand
        // it this very slot and overwrite the record.
        auto onKill = std::move(d.onKill);
        d.getter = nullptr;
        d.setter = nullptr;
        d.floatGetter = nullptr;
        d.floatSetter = nullptr;
        d.onComplete = nullptr;
        d.onUpdate = nullptr;
        freeList.push_back(i);
        if (onKill) onKill();
    }

    static bool TargetAlive(const TweenData& d) { return !d.hasLife || !d.life.expired(); }

    // Runs once, when the delay is over, so the start is the value at that moment and not at
    // creation. Rotate depends on the getter being called here before any setter call.
    void Begin(TweenData& d) {
        d.started = true;
        if (d.kind == Kind::Delay) return;
        if (d.scalar) d.from = glm::vec4(d.floatGetter ? d.floatGetter() : 0.f, 0, 0, 0);
        else d.from = d.getter ? d.getter() : glm::vec4(0);
        // Relative is resolved before the swap: with a current value of 2 and `to` of 3 the tween
        // runs 2 to 5, and with isFrom as well it runs 5 to 2.
        if (d.relative) d.to = d.from + d.to;
        if (d.isFrom) std::swap(d.from, d.to);
        if (d.kind == Kind::Punch) d.endValue = d.from;
        else d.endValue = d.to;
    }

    // Calling an empty std::function throws, so Apply and ApplyEnd test this before Set. A scalar
    // tween passes regardless, as Set checks its float setter itself.
    static bool HasSetter(const TweenData& d) { return d.scalar || d.setter; }
    static void Set(TweenData& d, const glm::vec4& v) {
        if (!d.scalar) d.setter(v);
        else if (d.floatSetter) d.floatSetter(v.x);
    }

    // Writes the value for loop progress `t`. An unset ease is looked up on each call, so changing
    // Tween::defaultEase also affects tweens already running.
    void Apply(TweenData& d, float t, bool backward) {
        if (d.kind == Kind::Delay || !HasSetter(d)) return;
        Ease e = d.ease == Ease::Unset ? Tween::defaultEase : d.ease;
        if (d.kind == Kind::Punch) {
            // Five full sine swings fade linearly to nothing, and the ease plays no part. At t =
            // 0.05 the sine is 1 and the decay 0.95, so the value is from + 0.95 * to.
            float decay = 1.f - t;
            float osc = std::sin(t * kPi * 2.f * 5.f);
            Set(d, d.from + d.to * (osc * decay));
            return;
        }
        // Going backward retraces the same curve: with OutQuad at t = 0.25, forward gives 0.4375
        // and backward gives the curve at 0.75, 0.9375. Back and Elastic eases leave 0..1, so `v`
        // may overshoot either end.
        float k = backward ? Evaluate(e, 1.f - t) : Evaluate(e, t);
        glm::vec4 v = d.from + (d.to - d.from) * k;
        if (d.kind == Kind::Jump) {
            float s = backward ? 1.f - t : t;
            // A parabola that is 0 at both ends and `arc` at s = 0.5; at s = 0.25 it is 0.75 *
            // arc. It follows plain time, not the eased `k`.
            v.y += d.arc * 4.f * s * (1.f - s);
        }
        Set(d, v);
    }

    // Also reached from Kill before the first step, hence the Begin. An even number of Yoyo loops
    // finishes where it began: 2 loops end on `from`, 3 on `to`.
    void ApplyEnd(TweenData& d) {
        if (!d.started) Begin(d);
        if (d.kind == Kind::Delay || !HasSetter(d)) return;
        bool endsBackward = d.loopType == LoopType::Yoyo && d.loops > 0 && d.loops % 2 == 0;
        if (d.kind == Kind::Punch) Set(d, d.endValue);
        else Apply(d, 1.f, endsBackward);
    }

    // Returns false once the tween has ended.
    bool Step(uint32_t i, float dt) {
        TweenData* d = slots[i].get();
        // Tested before any getter or setter runs, since those may hold a plain pointer to the
        // owner. onKill still fires here, onComplete does not.
        if (!TargetAlive(*d)) {
            Free(i);
            return false;
        }
        if (d->delay > 0) {
            d->delay -= dt;
            if (d->delay > 0) return true;
            // Time left over from the delay goes to the tween: a delay of 0.1 and a dt of 0.25
            // start it 0.15 in.
            dt = -d->delay;
            d->delay = 0;
        }
        if (!d->started) Begin(*d);
        d->elapsed += dt;
        uint32_t gen = d->gen;
        // One long frame can finish several loops. With duration 0.5, 4 loops and 1.2 elapsed, two
        // loops are counted and 0.2 remains, so the value is applied at t = 0.4.
        for (;;) {
            if (d->duration > 0 && d->elapsed < d->duration) break;
            // A loop is over.
            ++d->loopsDone;
            if (d->loops >= 0 && d->loopsDone >= d->loops) {
                ApplyEnd(*d);
                // Called through a copy, because the callback may kill its own tween and Free
                // would then destroy the function while it is running.
                auto onUpdate = d->onUpdate;
                if (onUpdate) onUpdate();
                // The setter or onUpdate may have killed the tween, and the slot may already hold
                // a new one, so onComplete is taken only if the generation still matches.
                d = At(i, gen);
                if (!d) return false;
                auto onComplete = std::move(d->onComplete);
                Free(i);
                if (onComplete) onComplete();
                return false;
            }
            d->elapsed = d->duration > 0 ? d->elapsed - d->duration : 0;
            // Shifts the range by its own length: 0 to 3 is followed by 3 to 6.
            if (d->loopType == LoopType::Incremental) {
                glm::vec4 delta = d->to - d->from;
                d->from = d->to;
                d->to += delta;
            }
            // With no duration, time can't run out of loops, so one loop is counted per step;
            // without this break an endless tween would never leave the `for`.
            if (d->duration <= 0) break;
        }
        bool backward = d->loopType == LoopType::Yoyo && (d->loopsDone % 2 == 1);
        Apply(*d, d->duration > 0 ? d->elapsed / d->duration : 1.f, backward);
        if (d->onUpdate) {
            auto onUpdate = d->onUpdate;
            onUpdate();
        }
        return At(i, gen) != nullptr;
    }

    void OnTweens() override {
        float scaled = Time::deltaTime, real = Time::unscaledDeltaTime;
        const uint32_t n = used;  // tweens started during the pass wait for the next
        for (uint32_t i = 0; i < n; ++i) {
            TweenData& d = *slots[i];
            if (!d.active) continue;
            float dt = d.unscaled ? real : scaled;
            // While time stands still a started tween is left alone, so its setter and onUpdate
            // are not called. One with no delay left still gets its first step, and a zero-length
            // one can complete.
            if (dt <= 0 && d.started && d.duration > 0) continue;
            if (dt <= 0 && d.delay > 0) continue;
            Step(i, dt);
        }
    }

    // Takes no generation, so callers must know the slot is the one they mean. Completing writes
    // the end value and fires onComplete but not onUpdate; if the owner is gone, both the value
    // and onComplete are skipped.
    void Kill(uint32_t i, bool complete) {
        TweenData& d = *slots[i];
        if (!d.active) return;
        if (complete && TargetAlive(d)) {
            uint32_t gen = d.gen;
            ApplyEnd(d);
            TweenData* p = At(i, gen);
            if (!p) return;
            auto onComplete = std::move(p->onComplete);
            Free(i);
            if (onComplete) onComplete();
            return;
        }
        Free(i);
    }
};

TweenHandle Make(Kind kind, Tween::Vec4Getter g, Tween::Vec4Setter s, glm::vec4 to, float duration, const void* target,
                 std::weak_ptr<char> life, bool hasLife) {
    auto& sys = TweenSystem::Get();
    auto [i, d] = sys.Alloc();
    d->kind = kind;
    d->getter = std::move(g);
    d->setter = std::move(s);
    d->to = to;
    // Negative durations become 0, which Step treats as a loop that is over at once.
    d->duration = std::max(0.f, duration);
    d->target = target;
    d->life = std::move(life);
    d->hasLife = hasLife;
    return TweenHandle(i, d->gen);
}

// The pointer is good only until the slot is freed, so look it up again for each use. Without a
// system the handle simply counts as stale.
TweenData* Data(uint32_t i, uint32_t g) {
    auto* sys = Engine::Get().FindSystem<TweenSystem>();
    return sys ? sys->At(i, g) : nullptr;
}
}  // namespace tween_detail
using tween_detail::Data;
using tween_detail::Kind;
using tween_detail::kPi;
using tween_detail::Make;
using tween_detail::TweenData;
using tween_detail::TweenSystem;

// Maps clamped progress to an eased factor, 0 at the start and 1 at the end up to rounding.
float Evaluate(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.f;
    // Four parabolas, shifted so that neighbours meet at 1: at x = 2 / 2.75 the second gives 0.25
    // + 0.75 and the third 0.0625 + 0.9375.
    auto outBounce = [](float x) {
        const float n1 = 7.5625f, d1 = 2.75f;
        if (x < 1 / d1) return n1 * x * x;
        if (x < 2 / d1) { x -= 1.5f / d1; return n1 * x * x + 0.75f; }
        if (x < 2.5f / d1) { x -= 2.25f / d1; return n1 * x * x + 0.9375f; }
        x -= 2.625f / d1;
        return n1 * x * x + 0.984375f;
    };
    switch (e) {
        // Linear here, because Apply has already replaced Unset with the default ease.
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        // The ends are tested apart in the Expo cases since the power never reaches 0: 2^-10 would
        // leave about 0.001 at t = 0.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return t == 0 ? 0 : t == 1 ? 1 : t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        // Dips below 0 before rising, to about -0.1 at t = 0.4, and reaches 1 because c3 - c1 = 1.
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            return t == 0 ? 0 : t == 1 ? 1 : -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            return t == 0 ? 0 : t == 1 ? 1 : std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    return t;
}

// Matches case and spelling exactly. On failure `out` is left untouched, and "Unset" counts as a
// failure since it is not in the table.
bool EaseFromName(const std::string& name, Ease& out) {
    static const std::map<std::string, Ease> names = {
        {"Linear", Ease::Linear}, {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
        {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
        {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
        {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
        {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
        {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
        {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic},
        {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce}};
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// ---- handle

TweenHandle& TweenHandle::SetEase(Ease e) {
    if (auto* d = Data(index_, gen_)) d->ease = e;
    return *this;
}
// Any negative count is stored as -1, endless, and 0 becomes 1.
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* d = Data(index_, gen_)) {
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float s) {
    if (auto* d = Data(index_, gen_)) d->delay = s;
    return *this;
}
TweenHandle& TweenHandle::SetUpdate(bool ignoreTimeScale) {
    if (auto* d = Data(index_, gen_)) d->unscaled = ignoreTimeScale;
    return *this;
}
// Like From, this is read only in Begin, so it must be set before the first step to have an
// effect.
TweenHandle& TweenHandle::SetRelative(bool r) {
    if (auto* d = Data(index_, gen_)) d->relative = r;
    return *this;
}
TweenHandle& TweenHandle::From() {
    if (auto* d = Data(index_, gen_)) d->isFrom = true;
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> f) {
    if (auto* d = Data(index_, gen_)) d->onComplete = std::move(f);
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> f) {
    if (auto* d = Data(index_, gen_)) d->onUpdate = std::move(f);
    return *this;
}
TweenHandle& TweenHandle::OnKill(std::function<void()> f) {
    if (auto* d = Data(index_, gen_)) d->onKill = std::move(f);
    return *this;
}
TweenHandle& TweenHandle::SetTarget(const void* t) {
    if (auto* d = Data(index_, gen_)) d->target = t;
    return *this;
}
// The generation is checked first because the system's Kill goes by index alone and would
// otherwise stop a newer tween in a reused slot.
void TweenHandle::Kill(bool complete) {
    if (Data(index_, gen_)) TweenSystem::Get().Kill(index_, complete);
}
bool TweenHandle::IsActive() const { return Data(index_, gen_) != nullptr; }
bool TweenHandle::IsPlaying() const {
    auto* d = Data(index_, gen_);
    return d && d->delay <= 0;
}
// Time within the current loop: the delay is not counted, and each finished loop's duration is
// subtracted.
float TweenHandle::Elapsed() const {
    auto* d = Data(index_, gen_);
    return d ? d->elapsed : 0.f;
}
float TweenHandle::Duration() const {
    auto* d = Data(index_, gen_);
    return d ? d->duration : 0.f;
}

// ---- constructors

namespace Tween {
TweenHandle To(Vec4Getter g, Vec4Setter s, glm::vec4 to, float duration, const void* target, std::weak_ptr<char> life) {
    // Must be read before the move, which leaves `life` empty and therefore expired.
    bool hasLife = !life.expired();
    return Make(Kind::Value, std::move(g), std::move(s), to, duration, target, std::move(life), hasLife);
}

TweenHandle Float(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                  const void* target, std::weak_ptr<char> life) {
    bool hasLife = !life.expired();
    // Make gets no vector functions; the scalar flag set below sends Begin and Set to the float
    // pair instead.
    TweenHandle h = Make(Kind::Value, nullptr, nullptr, glm::vec4(to, 0, 0, 0), duration, target, std::move(life), hasLife);
    TweenData* d = Data(h.index(), h.generation());
    d->scalar = true;
    d->floatGetter = std::move(getter);
    d->floatSetter = std::move(setter);
    return h;
}

TweenHandle Virtual(float from, float to, float duration, std::function<void(float)> onValue) {
    return Float([from] { return from; }, std::move(onValue), to, duration, nullptr, {}).SetEase(Ease::Linear);
}

// The closures hold a plain Transform pointer, so the life token is what keeps them from being
// called once it expires. The target is the Transform's own address, the one KillTarget has to be
// given.
static TweenHandle TransformTween(Kind kind, Transform& t, Vec4Getter g, Vec4Setter s, glm::vec4 to, float duration) {
    return Make(kind, std::move(g), std::move(s), to, duration, &t, t.lifeToken().weak(), true);
}

TweenHandle Move(Transform& t, const glm::vec3& to, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Value, t, [p] { return glm::vec4(p->position(), 0); },
                          [p](const glm::vec4& v) { p->SetPosition(glm::vec3(v)); }, glm::vec4(to, 0), duration);
}
TweenHandle MoveLocal(Transform& t, const glm::vec3& to, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Value, t, [p] { return glm::vec4(p->localPosition(), 0); },
                          [p](const glm::vec4& v) { p->SetLocalPosition(glm::vec3(v)); }, glm::vec4(to, 0), duration);
}
TweenHandle MoveY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Value, t, [p] { return glm::vec4(p->position().y, 0, 0, 0); },
                          [p](const glm::vec4& v) { auto q = p->position(); q.y = v.x; p->SetPosition(q); },
                          glm::vec4(to, 0, 0, 0), duration);
}
TweenHandle LocalMoveY(Transform& t, float to, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Value, t, [p] { return glm::vec4(p->localPosition().y, 0, 0, 0); },
                          [p](const glm::vec4& v) {
                              glm::vec3 lp = p->localPosition();
                              lp.y = v.x;
                              p->SetLocalPosition(lp);
                          }, glm::vec4(to, 0, 0, 0), duration);
}
TweenHandle Rotate(Transform& t, const glm::quat& to, float duration) {
    // Interpolates by slerp, so the setter sees a 0..1 factor in x.
    Transform* p = &t;
    // Shared by both closures: the getter records the starting rotation when Begin calls it, and
    // the setter slerps from there.
    auto start = std::make_shared<glm::quat>();
    return TransformTween(Kind::Value, t,
                          [p, start] { *start = p->rotation(); return glm::vec4(0); },
                          [p, start, to](const glm::vec4& v) { p->SetRotation(glm::normalize(glm::slerp(*start, to, v.x))); },
                          glm::vec4(1, 0, 0, 0), duration);
}
// Blends each angle as a plain number, not by the shortest turn: a start read as 350 with a target
// of 10 sweeps back through 180.
TweenHandle LocalRotate(Transform& t, const glm::vec3& euler, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Value, t, [p] { return glm::vec4(p->localEulerAngles(), 0); },
                          [p](const glm::vec4& v) { p->SetLocalEulerAngles(glm::vec3(v)); }, glm::vec4(euler, 0), duration);
}
TweenHandle Scale(Transform& t, const glm::vec3& to, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Value, t, [p] { return glm::vec4(p->localScale(), 0); },
                          [p](const glm::vec4& v) { p->SetLocalScale(glm::vec3(v)); }, glm::vec4(to, 0), duration);
}
TweenHandle Scale(Transform& t, float to, float duration) { return Scale(t, glm::vec3(to), duration); }

TweenHandle Jump(Transform& t, const glm::vec3& to, float jumpPower, float duration) {
    Transform* p = &t;
    TweenHandle h = TransformTween(Kind::Jump, t, [p] { return glm::vec4(p->position(), 0); },
                                   [p](const glm::vec4& v) { p->SetPosition(glm::vec3(v)); }, glm::vec4(to, 0), duration);
    if (auto* d = Data(h.index(), h.generation())) {
        d->arc = jumpPower;
        // Keeps travel along the line in pace with the arc, which ignores easing.
        d->ease = Ease::Linear;
    }
    return h;
}

TweenHandle PunchScale(Transform& t, const glm::vec3& punch, float duration) {
    Transform* p = &t;
    return TransformTween(Kind::Punch, t, [p] { return glm::vec4(p->localScale(), 0); },
                          [p](const glm::vec4& v) { p->SetLocalScale(glm::vec3(v)); }, glm::vec4(punch, 0), duration);
}

TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    return DelayedCall(delay, std::move(callback), ignoreTimeScale, nullptr, {});
}

TweenHandle DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale, const void* target,
                        std::weak_ptr<char> life) {
    bool hasLife = !life.expired();
    // With zero duration and one loop, Step completes it in the same step in which the delay ends.
    // A delay of 0 fires on the slot's next step, even while time is stopped.
    TweenHandle h = Make(Kind::Delay, nullptr, nullptr, glm::vec4(0), 0.f, target, std::move(life), hasLife);
    h.SetDelay(delay).SetUpdate(ignoreTimeScale).OnComplete(std::move(callback));
    return h;
}

int KillTarget(const void* target, bool complete) {
    auto* sys = Engine::Get().FindSystem<TweenSystem>();
    // Null is the target of tweens that have none, so matching on it would kill unrelated ones.
    if (!sys || !target) return 0;
    int n = 0;
    // Callbacks run inside this loop and may grow the pool, hence the index and the size read
    // afresh each turn.
    for (size_t i = 0; i < sys->slots.size(); ++i) {
        TweenData& d = *sys->slots[i];
        if (d.active && d.target == target) {
            sys->Kill(static_cast<uint32_t>(i), complete);
            ++n;
        }
    }
    return n;
}

int KillAll(bool complete) {
    auto* sys = Engine::Get().FindSystem<TweenSystem>();
    if (!sys) return 0;
    int n = 0;
    for (size_t i = 0; i < sys->slots.size(); ++i)
        if (sys->slots[i]->active) {
            sys->Kill(static_cast<uint32_t>(i), complete);
            ++n;
        }
    return n;
}

int ActiveCount() {
    auto* sys = Engine::Get().FindSystem<TweenSystem>();
    return sys ? sys->activeCount : 0;
}
}  // namespace Tween
