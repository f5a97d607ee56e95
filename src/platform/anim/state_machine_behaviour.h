#pragma once
// A hook attached to an animator state: told when the animator enters and leaves that state.
// Controllers name them as data ("behaviours": [{"type": "sound", ...}]); the game registers a
// factory per type, and every animator playing the controller gets its own instances.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}

    // `params` is the behaviour's whole object from the controller, "type" included.
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(const nlohmann::json& params)>;
    static void RegisterType(const std::string& type, Factory factory);
    static bool IsRegistered(const std::string& type);
    // nullptr when no factory has that name.
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& type, const nlohmann::json& params);
};
