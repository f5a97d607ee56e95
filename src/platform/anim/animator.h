#pragma once
// Plays an AnimatorController: parameters, the current state and its normalised time, transitions,
// state hooks, and the pose the renderer reads. Stepped by the AnimationSystem after Update, in scaled
// time (unscaledTime for menus), so it stands still while the game is paused.
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/anim_pose.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/state_machine_behaviour.h"
#include "platform/core/object.h"

struct AnimatorStateInfo {
    std::string_view name;
    int index = -1;
    float normalizedTime = 0.f;  // cycles since the state was entered: 1.5 is half-way through the second loop
    float length = 0.f;          // seconds of one cycle at speed 1
    bool loop = false;
    float speed = 1.f;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Behaviour {
public:
    float speed = 1.f;
    bool unscaledTime = false;
    // Deactivating the object resets parameters and state to the controller's defaults unless set.
    bool keepStateOnDisable = false;

    ~Animator() override;

    // Starts at the default state; its enter hooks run on the first step. Not from inside a hook.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    // A parameter name's id, the same for every animator and controller in the process: setting and
    // reading by id skips the name lookup (ids are handed out on first use, so keep them in statics).
    static int StringToHash(std::string_view name);
    void SetBool(int id, bool value);
    void SetInteger(int id, int value);
    void SetTrigger(int id);
    bool GetBool(int id) const;

    // Unknown names and wrong types are logged once per animator and change nothing.
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Switches at once (exit and enter hooks run now), at the given normalised time, without a fade.
    void Play(std::string_view stateName, float normalizedTime = 0.f);
    // Switches at once, cross-fading the pose over `duration` seconds.
    void CrossFade(std::string_view stateName, float duration, float normalizedTime = 0.f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    std::string_view currentStateName() const;
    bool IsInTransition() const { return blendDuration_ > 0.f; }
    // Worked out when read: only drawing needs it.
    const AnimPose& pose() const {
        if (poseDirty_) UpdatePose();
        return pose_;
    }

    // One listener, replaced rather than chained; runs after the state's own behaviours.
    std::function<void(Animator&, const AnimatorStateInfo&)> onStateEnter;

    template <class T, class... A>
    T& AddStateBehaviour(std::string_view stateName, A&&... args) {
        auto b = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *b;
        AttachBehaviour(stateName, std::move(b));
        return ref;
    }
    template <class T>
    T* GetStateBehaviour() const {
        for (auto& [state, b] : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    // Advances by dt seconds (before `speed`): the system calls it; tests may too.
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0.f;
        int i = 0;
        bool b = false;
    };
    void AttachBehaviour(std::string_view stateName, std::unique_ptr<StateMachineBehaviour> b);
    int Param(std::string_view name, AnimatorParameterType type, const char* op) const;
    int Param(int id, AnimatorParameterType type, const char* op) const;
    void ResetToDefaults();
    void Switch(int state, float normalizedTime, float fade);
    void RunEnterHooks();
    void RunExitHooks();
    void UpdatePose() const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimeReached(const AnimatorTransition& t, float previous) const;
    // `waiting` is set when a transition's conditions hold and only its exit time is still ahead.
    bool TryTransition(const std::vector<AnimatorTransition>& list, float previous, bool anyState, bool& waiting);
    // Parameter writes that change a value are counted: transitions are looked at again only then.
    template <class T> void Write(T& slot, T value) {
        if (std::memcmp(&slot, &value, sizeof(T)) != 0) {  // bits, so that -0 over 0 still counts
            slot = value;
            ++writes_;
        }
    }
    AnimPose PoseOf(int state, float normalizedTime) const;
    void WarnOnce(const std::string& message) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<std::pair<int, std::unique_ptr<StateMachineBehaviour>>> behaviours_;
    int state_ = -1;
    float stateTime_ = 0.f;  // seconds of the state's own clock (length x normalised time)
    int fromState_ = -1;     // the state being faded out of
    float fromTime_ = 0.f;
    float blendElapsed_ = 0.f, blendDuration_ = 0.f;
    bool enterPending_ = false;
    int hookDepth_ = 0;
    int pendingState_ = -1;  // a switch asked for from inside a hook, made once the hooks return
    float pendingTime_ = 0.f, pendingFade_ = 0.f;
    mutable AnimPose pose_;
    mutable bool poseDirty_ = true;
    mutable std::vector<std::string> warned_;
    bool registered_ = false;
    uint32_t writes_ = 0;
    int quietState_ = -1;  // the state whose transitions last all failed on their conditions, with
    uint32_t quietWrites_ = 0;  // the parameter writes and the controller seen then
    const AnimatorController* quietFor_ = nullptr;
    // The last parameter found by id (see Param).
    mutable int lastId_ = -1, lastIndex_ = -1;
    mutable AnimatorParameterType lastType_{};
    mutable const AnimatorController* lastFor_ = nullptr;
    mutable size_t lastCount_ = 0;
};
