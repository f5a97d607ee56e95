/*
 * Plays an AnimatorController as a state machine and turns the current state into an AnimPose. The
 * setters write parameter values; Step advances the time and looks for a transition that may fire,
 * and Switch changes state, running exit hooks before and enter hooks after. While hooks run,
 * hookDepth_ makes Switch store the request, which is carried out once they have returned. Poses
 * are worked out late: a change only sets poseDirty_, and UpdatePose does the blending.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include <glm/gtc/constants.hpp>

#include "platform/anim/animation_system.h"
#include "platform/core/log.h"

namespace {

// Built on first use, so types can be registered from static initialisers in other files whatever
// order those run in.
std::map<std::string, StateMachineBehaviour::Factory>& Registry() {
    static std::map<std::string, StateMachineBehaviour::Factory> r;
    return r;
}

// Using floor keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }

// Stops hooks that send each other back and forth for ever. Switch counts its first change as
// chain 0, so 17 changes run before it gives up.
constexpr int kMaxChainedSwitches = 16;

}  // namespace

// Registering a type again replaces the earlier factory.
void StateMachineBehaviour::RegisterType(const std::string& type, Factory factory) {
    Registry()[type] = std::move(factory);
}

bool StateMachineBehaviour::IsRegistered(const std::string& type) { return Registry().count(type) > 0; }

// Returns null for an unknown type or an empty factory; SetController then warns and goes on
// without that behaviour.
std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& type,
                                                                     const nlohmann::json& params) {
    auto it = Registry().find(type);
    if (it == Registry().end() || !it->second) return nullptr;
    return it->second(params);
}

Animator::~Animator() = default;

// The whole text is the key and the list is kept per animator, so a mistake repeated every frame
// is logged once, while another parameter name gets its own warning.
void Animator::WarnOnce(const std::string& message) const {
    if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
    warned_.push_back(message);
    Log::Warning("[Animator] {} (on '{}')", message, go_ ? gameObject().name : std::string("?"));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // The hook loops walk behaviours_ and read the current controller, both of which would be
    // replaced under them.
    if (hookDepth_ > 0) {
        WarnOnce("a state hook tried to change the controller; ignored");
        return;
    }
    controller_ = std::move(controller);
    lastFor_ = nullptr;  // a new controller may sit where a freed one was
    behaviours_.clear();
    values_.clear();
    // -1 means no state; Step, the state queries and UpdatePose check for it before indexing.
    state_ = -1;
    if (!controller_) {
        poseDirty_ = true;
        return;
    }
    // Each animator gets its own behaviour objects, since the controller is const and may be
    // shared.
    for (size_t s = 0; s < controller_->states.size(); ++s) {
        for (const auto& spec : controller_->states[s].behaviours) {
            auto b = StateMachineBehaviour::Create(spec.type, spec.params);
            if (!b) {
                WarnOnce("no state behaviour type '" + spec.type + "' is registered; state " +
                         controller_->states[s].name + " plays without it");
                continue;
            }
            behaviours_.emplace_back(static_cast<int>(s), std::move(b));
        }
    }
    ResetToDefaults();
}

// Goes back to the default state without running exit hooks. Attached behaviours stay, and the
// enter hooks wait for the next Step that moves time.
void Animator::ResetToDefaults() {
    if (!controller_) return;
    // Makes the quiet mark in Step stale, so transitions are tried again even if the state index
    // is unchanged.
    ++writes_;
    values_.assign(controller_->parameters.size(), Value{});
    for (size_t i = 0; i < values_.size(); ++i) {
        const auto& p = controller_->parameters[i];
        values_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    // An out-of-range default is pulled to the nearest state. The controller must have at least
    // one, as clamp needs an upper bound not below 0.
    state_ = std::clamp(controller_->defaultState, 0, static_cast<int>(controller_->states.size()) - 1);
    stateTime_ = 0.f;
    fromState_ = -1;
    blendElapsed_ = blendDuration_ = 0.f;
    pendingState_ = -1;
    enterPending_ = true;
    poseDirty_ = true;
}

// Behaviours added here last until the next SetController, which clears the list. If the state is
// not found, b is destroyed on return.
void Animator::AttachBehaviour(std::string_view stateName, std::unique_ptr<StateMachineBehaviour> b) {
    int s = controller_ ? controller_->FindState(stateName) : -1;
    if (s < 0) {
        WarnOnce("no state '" + std::string(stateName) + "' to attach a behaviour to");
        return;
    }
    behaviours_.emplace_back(s, std::move(b));
}

int Animator::Param(std::string_view name, AnimatorParameterType type, const char* op) const {
    if (!controller_) {
        WarnOnce(std::string(op) + " '" + std::string(name) + "' on an animator without a controller");
        return -1;
    }
    int i = controller_->FindParameter(name);
    if (i < 0) {
        WarnOnce("parameter '" + std::string(name) + "' does not exist");
        return -1;
    }
    auto actual = controller_->parameters[static_cast<size_t>(i)].type;
    // A trigger is stored as a bool, so SetBool and GetBool accept one. The reverse does not fit:
    // SetTrigger on a plain bool is refused.
    bool fits = actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger);
    if (!fits) {
        WarnOnce(std::string(op) + " does not fit the parameter '" + std::string(name) + "'");
        return -1;
    }
    return i;
}

namespace {
// Two-way table shared by all animators: ids maps a name to its number and names maps it back, so
// that warnings can show the name.
struct HashNames {
    std::mutex lock;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
HashNames& Hashes() {
    static HashNames h;
    return h;
}
std::string NameOfHash(int id) {
    HashNames& h = Hashes();
    std::lock_guard<std::mutex> guard(h.lock);
    // An id that was never handed out still gets a readable text, such as "#42".
    return id >= 0 && static_cast<size_t>(id) < h.names.size() ? h.names[static_cast<size_t>(id)] : "#" + std::to_string(id);
}
}  // namespace

// Ids are handed out in order, 0 for the first name and 1 for the next, and a known name gets its
// old number back. They depend on the order of calls, so they hold only within one run and must
// not be saved.
int Animator::StringToHash(std::string_view name) {
    HashNames& h = Hashes();
    std::lock_guard<std::mutex> guard(h.lock);
    auto [it, added] = h.ids.try_emplace(std::string(name), static_cast<int>(h.names.size()));
    if (added) h.names.emplace_back(name);
    return it->second;
}

int Animator::Param(int id, AnimatorParameterType type, const char* op) const {
    if (controller_) {
        // Callers set the same parameter step after step: the last one found is kept.
        const size_t count = controller_->parameters.size();
        // The remembered index counts only for the same id, type, controller and number of
        // parameters. Only successful lookups are stored, so a refused one goes through the
        // warning path each time.
        if (id == lastId_ && type == lastType_ && controller_.get() == lastFor_ && count == lastCount_) return lastIndex_;
        const int i = controller_->ParameterOfHash(id);
        if (i >= 0) {
            auto actual = controller_->parameters[static_cast<size_t>(i)].type;
            if (actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger)) {
                lastId_ = id;
                lastType_ = type;
                lastFor_ = controller_.get();
                lastCount_ = count;
                lastIndex_ = i;
                return i;
            }
        }
    }
    return Param(NameOfHash(id), type, op);  // the same refusal and warning as by name
}

void Animator::SetBool(int id, bool value) {
    int i = Param(id, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].b, value);
}

void Animator::SetInteger(int id, int value) {
    int i = Param(id, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].i, value);
}

void Animator::SetTrigger(int id) {
    int i = Param(id, AnimatorParameterType::Trigger, "SetTrigger");
    // The flag stays up until a transition that uses it fires, ResetTrigger lowers it or the
    // animator is reset.
    if (i >= 0) Write(values_[static_cast<size_t>(i)].b, true);
}

bool Animator::GetBool(int id) const {
    int i = Param(id, AnimatorParameterType::Bool, "GetBool");
    // A failed lookup reads as false, so a wrong id looks like an unset flag apart from the
    // warning.
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Param(name, AnimatorParameterType::Bool, "SetBool");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].b, value);
}

void Animator::SetInteger(std::string_view name, int value) {
    int i = Param(name, AnimatorParameterType::Int, "SetInteger");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].i, value);
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = Param(name, AnimatorParameterType::Float, "SetFloat");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].f, value);
}

void Animator::SetTrigger(std::string_view name) {
    int i = Param(name, AnimatorParameterType::Trigger, "SetTrigger");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].b, true);
}

void Animator::ResetTrigger(std::string_view name) {
    int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger");
    if (i >= 0) Write(values_[static_cast<size_t>(i)].b, false);
}

bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

int Animator::GetInteger(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}

float Animator::GetFloat(std::string_view name) const {
    int i = Param(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.f;
}

// Unlike the getters, this gives no warning, so it suits parameters that may be absent.
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

void Animator::Play(std::string_view stateName, float normalizedTime) { CrossFade(stateName, 0.f, normalizedTime); }

// Asking for the state already playing restarts it, as nothing compares the two. Negative times
// and durations count as 0.
void Animator::CrossFade(std::string_view stateName, float duration, float normalizedTime) {
    int s = controller_ ? controller_->FindState(stateName) : -1;
    if (s < 0) {
        WarnOnce("no state '" + std::string(stateName) + "' to play");
        return;
    }
    Switch(s, std::max(0.f, normalizedTime), std::max(0.f, duration));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    if (!controller_ || state_ < 0) return info;
    const auto& s = controller_->states[static_cast<size_t>(state_)];
    info.name = s.name;
    info.index = state_;
    info.length = s.length;
    info.loop = s.loop;
    info.speed = s.speed;
    // Not wrapped for loops: 1.25 seconds into a state of length 0.5 gives 2.5, two full cycles
    // and a half.
    info.normalizedTime = stateTime_ / s.length;
    return info;
}

std::string_view Animator::currentStateName() const {
    if (!controller_ || state_ < 0) return {};
    return controller_->states[static_cast<size_t>(state_)].name;
}

void Animator::RunExitHooks() {
    if (state_ < 0) return;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    ++hookDepth_;
    // Goes by index because a hook may attach behaviours and so move the vector's storage. One
    // added for this same state is called in the same pass.
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i].first == info.index) behaviours_[i].second->OnStateExit(*this, info);
    --hookDepth_;
}

void Animator::RunEnterHooks() {
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    ++hookDepth_;
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (behaviours_[i].first == info.index) behaviours_[i].second->OnStateEnter(*this, info);
    if (onStateEnter) {
        auto listener = onStateEnter;  // it may replace itself
        listener(*this, info);
    }
    --hookDepth_;
}

// Changes state at once, or stores the request when called from a hook. There is one slot, so the
// last request made during a round of hooks wins.
void Animator::Switch(int state, float normalizedTime, float fade) {
    if (hookDepth_ > 0) {
        pendingState_ = state;
        pendingTime_ = normalizedTime;
        pendingFade_ = fade;
        return;
    }
    for (int chain = 0;; ++chain) {
        if (!enterPending_) RunExitHooks();  // a state never entered is not left either
        // The fade starts from the state playing now. If an earlier fade was still running, its
        // source is dropped.
        if (fade > 0.f && state_ >= 0) {
            fromState_ = state_;
            fromTime_ = stateTime_;
            blendElapsed_ = 0.f;
            blendDuration_ = fade;
        } else {
            fromState_ = -1;
            blendElapsed_ = blendDuration_ = 0.f;
        }
        state_ = state;
        // The start is a fraction of the state's length: 0.25 in a state of 2 seconds begins at
        // 0.5 seconds.
        stateTime_ = normalizedTime * controller_->states[static_cast<size_t>(state)].length;
        enterPending_ = false;
        RunEnterHooks();
        // A hook asked for another state; the loop makes that change here, so calls do not nest.
        if (pendingState_ < 0) break;
        if (chain >= kMaxChainedSwitches) {
            WarnOnce("state hooks keep switching states; stopped at " + std::string(currentStateName()));
            pendingState_ = -1;
            break;
        }
        state = pendingState_;
        normalizedTime = pendingTime_;
        fade = pendingFade_;
        pendingState_ = -1;
    }
    poseDirty_ = true;
}

// All conditions must hold, and an empty list holds. An index out of range fails, which lets
// TryTransition index the values directly afterwards.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const auto& c : t.conditions) {
        if (c.index < 0 || c.index >= static_cast<int>(values_.size())) return false;
        const Value& v = values_[static_cast<size_t>(c.index)];
        auto type = controller_->parameters[static_cast<size_t>(c.index)].type;
        float x = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
            case AnimatorConditionMode::Less: ok = x < c.threshold; break;
            // The threshold is a float, so it is rounded before the integer comparison: 2.9999
            // matches 3.
            case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Both times are in units of the state's length. On a loop with exit time 0.75, a step from 0.6 to
// 1.1 leaves a fraction of only 0.1, but it crossed a whole number and so counts as reached.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float previous) const {
    const auto& s = controller_->states[static_cast<size_t>(state_)];
    const float now = stateTime_ / s.length;
    constexpr float kEps = 1e-5f;  // steps summed in float land a hair short of round times
    // An exit time of 1 or more is measured from the start, even on a loop: 2.5 waits for two and
    // a half cycles.
    if (!s.loop || t.exitTime >= 1.f) return now + kEps >= t.exitTime;
    // A looping state offers an exit time below 1 on every cycle, also when a long step skips past it.
    return Frac(now + kEps) >= t.exitTime || std::floor(now + kEps) > std::floor(previous + kEps);
}

// Takes the first transition in list order that may go. waiting reports one whose conditions hold
// but whose exit time has not come, so Step knows it must keep trying.
bool Animator::TryTransition(const std::vector<AnimatorTransition>& list, float previous, bool anyState, bool& waiting) {
    for (const auto& t : list) {
        // Without this, an any-state transition would restart its own target on every step while
        // its conditions hold.
        if (anyState && t.to == state_ && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && !ExitTimeReached(t, previous)) {
            if (ConditionsHold(t)) waiting = true;  // goes once its time comes
            continue;
        }
        if (!ConditionsHold(t)) continue;
        // Only the triggers of the transition that fires are used up. They are lowered before
        // Switch, so a trigger raised by an enter hook is not wiped.
        for (const auto& c : t.conditions)
            if (controller_->parameters[static_cast<size_t>(c.index)].type == AnimatorParameterType::Trigger)
                Write(values_[static_cast<size_t>(c.index)].b, false);
        Switch(t.to, t.offset, t.duration);
        return true;
    }
    return false;
}

void Animator::Step(float dt) {
    if (!controller_ || state_ < 0) return;
    const float d = dt * speed;
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(d > 0.f)) return;  // paused: nothing moves and nothing changes state
    // The enter hooks put off by ResetToDefaults run here, before any time passes in the state.
    if (enterPending_) {
        enterPending_ = false;
        RunEnterHooks();
        if (pendingState_ >= 0) {
            int s = pendingState_;
            // The slot must be emptied first; Switch would otherwise find the old request after
            // its hooks and enter the state a second time.
            pendingState_ = -1;
            Switch(s, pendingTime_, pendingFade_);
        }
    }
    const auto& states = controller_->states;
    // Read after the hooks, since they may have led to another state.
    const auto& s = states[static_cast<size_t>(state_)];
    const float previous = stateTime_ / s.length;
    stateTime_ += d * s.speed;
    if (blendDuration_ > 0.f) {
        fromTime_ += d * states[static_cast<size_t>(fromState_)].speed;
        // Uses d without the state's speed, so a fade takes its set duration however fast the
        // states play.
        blendElapsed_ += d;
        if (blendElapsed_ >= blendDuration_) {
            fromState_ = -1;
            blendElapsed_ = blendDuration_ = 0.f;
        }
    }
    // One transition a step: any-state transitions first, then the current state's in order. Once every
    // transition of the state failed on its conditions, none can go before a parameter or the state changes.
    const bool quiet = quietState_ == state_ && quietWrites_ == writes_ && quietFor_ == controller_.get();
    if (!quiet) {
        bool waiting = false;
        bool fired = TryTransition(controller_->anyStateTransitions, previous, true, waiting) ||
                     TryTransition(states[static_cast<size_t>(state_)].transitions, previous, false, waiting);
        // A transition waiting for its exit time can go through time alone, so the state is not
        // marked quiet and the next step tries again.
        quietState_ = fired || waiting ? -1 : state_;
        quietWrites_ = writes_;
        quietFor_ = controller_.get();
    }
    poseDirty_ = true;
}

AnimPose Animator::PoseOf(int state, float normalizedTime) const {
    AnimPose p;
    const auto& s = controller_->states[static_cast<size_t>(state)];
    // A loop wraps around, while a state that plays once holds its last pose: 1.3 becomes 0.3 or
    // 1.
    const float t = s.loop ? Frac(normalizedTime) : std::clamp(normalizedTime, 0.f, 1.f);
    const float arc = std::sin(glm::pi<float>() * t);  // 0 -> 1 -> 0 over a cycle
    switch (s.pose) {
        case PoseKind::Idle: break;
        case PoseKind::Run:
            p.runWeight = 1.f;
            p.runPhase = t;
            break;
        case PoseKind::Hop: p.hopHeight = s.amount * arc; break;
        // Swings from 1 to amount and back: with 1.2 the scale is 1 at either end and 1.2 halfway.
        case PoseKind::Pulse: p.scale = 1.f + (s.amount - 1.f) * arc; break;
        case PoseKind::Lunge: p.lunge = s.amount * arc; break;
        // Eases in and out: with amount 1, t at 0.25 gives about 0.16 and 0.5 gives 0.5.
        case PoseKind::Fall: p.fall = s.amount * t * t * (3.f - 2.f * t); break;
    }
    return p;
}

void Animator::UpdatePose() const {
    poseDirty_ = false;
    if (!controller_ || state_ < 0) {
        pose_ = AnimPose{};
        return;
    }
    const float len = controller_->states[static_cast<size_t>(state_)].length;
    AnimPose to = PoseOf(state_, stateTime_ / len);
    // Without a fade the current state's pose is used as it is, which also avoids dividing by a
    // zero duration.
    if (blendDuration_ <= 0.f || fromState_ < 0) {
        pose_ = to;
        return;
    }
    const float fromLen = controller_->states[static_cast<size_t>(fromState_)].length;
    AnimPose from = PoseOf(fromState_, fromTime_ / fromLen);
    const float w = std::clamp(blendElapsed_ / blendDuration_, 0.f, 1.f);
    auto mix = [w](float a, float b) { return a + (b - a) * w; };
    pose_.runWeight = mix(from.runWeight, to.runWeight);
    // Phases wrap, so they cannot be mixed like the other values: halfway between 0.9 and 0.1
    // would be 0.5, the opposite side of the stride.
    pose_.runPhase = to.runWeight > 0.f ? to.runPhase : from.runPhase;  // the stride never jumps back
    pose_.hopHeight = mix(from.hopHeight, to.hopHeight);
    pose_.scale = mix(from.scale, to.scale);
    pose_.lunge = mix(from.lunge, to.lunge);
    pose_.fall = mix(from.fall, to.fall);
}

void Animator::OnEnable() {
    // Register only appends, so a second entry would step this animator twice a frame. Disabled
    // animators stay listed and are passed over there.
    if (!registered_) {
        registered_ = true;
        AnimationSystem::Get().Register(*this);
    }
}

void Animator::OnDisable() {
    // Parameters and raised triggers are lost as well, so the next enable starts from the defaults
    // and runs the enter hooks again.
    if (!keepStateOnDisable) ResetToDefaults();
}
