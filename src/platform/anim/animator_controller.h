#pragma once
// An animator's state machine as data: parameters, states and the transitions between them.
// Controllers are shared, read-only, by every animator that plays them.
//
//   {"parameters": [{"name": "Run", "type": "bool"}, {"name": "hit", "type": "trigger"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle", "length": 1, "pose": "idle"},
//               {"name": "Run", "length": 0.6, "pose": "run"},
//               {"name": "Hit", "length": 0.4, "loop": false, "pose": "lunge", "amount": 0.3,
//                "behaviours": [{"type": "sound", "str": "hit"}]}],
//    "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"param": "Run", "op": "if"}], "duration": 0.1},
//                    {"from": "any", "to": "Hit", "conditions": [{"param": "hit", "op": "if"}]},
//                    {"from": "Hit", "to": "Idle", "exitTime": 1, "duration": 0.1}]}
//
// Condition ops: "if" / "ifnot" for bools ("if" for triggers), "greater" / "less" for ints and floats
// (with "value"), "equals" / "notequal" for ints. A transition needs a condition or an exit time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f;
    int index = -1;  // into the controller's parameters; set by Validate
};

struct AnimatorTransition {
    int to = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;              // normalised time of the source state
    float duration = 0.f;              // seconds of cross-fade in the pose
    float offset = 0.f;                // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions only
};

// The procedural motion a state shows; `amount` scales it (see AnimPose).
enum class PoseKind { Idle, Run, Hop, Pulse, Lunge, Fall };

struct StateBehaviourSpec {
    std::string type;
    nlohmann::json params;  // the whole object, "type" included
};

struct AnimatorState {
    std::string name;
    float length = 1.f;  // seconds of one cycle at speed 1
    bool loop = true;
    float speed = 1.f;
    PoseKind pose = PoseKind::Idle;
    float amount = 0.f;
    std::vector<AnimatorTransition> transitions;
    std::vector<StateBehaviourSpec> behaviours;
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // checked before the current state's own
    int defaultState = 0;

    int FindState(std::string_view stateName) const;
    int FindParameter(std::string_view parameterName) const;
    // The parameter whose name has this Animator::StringToHash id; -1 when none has.
    int ParameterOfHash(int id) const;

    // Checks a controller built in code and resolves its conditions' parameters; false with `error`.
    bool Validate(std::string& error);

    // From a parsed document, a JSON text or a file; nullptr with `error` naming the source and the field.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, const std::string& source,
                                                        std::string& error);
    static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& source,
                                                     std::string& error);
    static std::shared_ptr<AnimatorController> Load(const std::string& path, std::string& error);

private:
    // Parameter index by name id, worked out on the first lookup by id (and again if parameters change).
    mutable std::vector<int> byHash_;
    mutable size_t byHashFor_ = 0;
};

const char* PoseKindName(PoseKind kind);
