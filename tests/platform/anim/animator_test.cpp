/*
 * Drives animators through small JSON controllers and reads back state names, normalised times,
 * pose values and log counts. A controller is parsed, handed to SetController, and entered at its
 * default state on the first step; after that parameters, Play and CrossFade steer it. Time comes
 * in two ways: world steps, which pass through the time scale and move the active animators, and
 * direct calls of Animator::Step, which give an exact number of seconds to one animator. The last
 * part checks the messages for bad controllers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "support/test_world.h"

namespace {

// The shape of the ant's controller: a run bool, a win state, an attack trigger that returns by exit time.
const char* kAntController = R"({
  "name": "ant",
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "atk", "type": "trigger"},
                 {"name": "afraid", "type": "int"}, {"name": "blend", "type": "float", "default": 0.5}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0},
    {"name": "Run", "length": 0.5, "pose": "run"},
    {"name": "Win", "length": 0.5, "pose": "hop", "amount": 0.6},
    {"name": "Attack", "length": 0.4, "loop": false, "pose": "lunge"},
    {"name": "Cower", "length": 1.0, "pose": "pulse", "amount": 0.8}
  ],
  "transitions": [
    {"from": "Idle", "to": "Run", "conditions": [{"param": "Run", "op": "if"}], "duration": 0.1},
    {"from": "Run", "to": "Idle", "conditions": [{"param": "Run", "op": "ifnot"}], "duration": 0.1},
    {"from": "any", "to": "Attack", "conditions": [{"param": "atk", "op": "if"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Cower", "conditions": [{"param": "afraid", "op": "greater", "value": 0}]},
    {"from": "Cower", "to": "Idle", "conditions": [{"param": "afraid", "op": "equals", "value": 0}]}
  ]
})";

// Uses EXPECT and not ASSERT because ASSERT returns from the function without a value, which does
// not compile in one that returns a pointer; on a parse failure the null goes on to the caller.
std::shared_ptr<AnimatorController> AntController() {
    std::string error;
    auto c = AnimatorController::Parse(kAntController, "ant.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

struct AnimWorld : TestWorld {
    Animator& anim = Spawn<Animator>("ant");
    std::vector<std::string> entered;
    AnimWorld() {
        anim.SetController(AntController());
        // Set after SetController and still in time to record Idle, because the default state is
        // entered on the first step and not when the controller is set.
        anim.onStateEnter = [this](Animator&, const AnimatorStateInfo& s) { entered.emplace_back(s.name); };
    }
};

TEST(Animator, BoolDrivesTransitionsBothWays) {
    AnimWorld w;
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    w.anim.SetBool("Run", true);
    w.Step();
    // The target counts as the current state from the start of the 0.1 s fade; IsInTransition
    // tells that the fade still runs.
    EXPECT_EQ(w.anim.currentStateName(), "Run");
    EXPECT_TRUE(w.anim.IsInTransition());
    w.Advance(0.2);
    EXPECT_FALSE(w.anim.IsInTransition());
    EXPECT_EQ(w.anim.pose().runWeight, 1.f);
    w.anim.SetBool("Run", false);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    EXPECT_EQ(w.entered, (std::vector<std::string>{"Idle", "Run", "Idle"}));
}

TEST(Animator, TriggerIsConsumedOnceByTheTransitionThatUsesIt) {
    AnimWorld w;
    w.Step();
    w.anim.SetTrigger("atk");
    // GetBool also reads triggers: true while one waits, false once a transition has taken it.
    EXPECT_TRUE(w.anim.GetBool("atk"));
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Attack");
    EXPECT_FALSE(w.anim.GetBool("atk")) << "consumed";
    w.Advance(0.5);  // the attack (0.4 s, no loop) returns to idle by exit time, and does not restart
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    EXPECT_EQ(w.entered, (std::vector<std::string>{"Idle", "Attack", "Idle"}));

    // Set twice before a step: still one attack.
    w.anim.SetTrigger("atk");
    w.anim.SetTrigger("atk");
    // 0.6 s is long enough for the 0.4 s attack and the return to Idle, so a second queued attack
    // would have started and been counted. The count of 2 includes the attack from the first half.
    w.Advance(0.6);
    EXPECT_EQ(std::count(w.entered.begin(), w.entered.end(), "Attack"), 2);

    // A trigger left unused stays set until a transition takes it.
    w.anim.Play("Attack");
    w.anim.SetTrigger("atk");  // any -> Attack does not re-enter Attack
    w.Step();
    EXPECT_TRUE(w.anim.GetBool("atk"));
    w.Advance(0.5);  // back to idle, then the waiting trigger fires
    EXPECT_EQ(w.anim.currentStateName(), "Attack");
    EXPECT_FALSE(w.anim.GetBool("atk"));
}

TEST(Animator, ExitTimeWaitsForTheNormalisedTime) {
    AnimWorld w;
    // A fixed 0.02 s frame keeps the sums simple: 19 steps give 0.38 / 0.4 = 0.95, and the
    // twentieth gives 1.0 and meets the exit time.
    w.frame = 0.02;
    w.Step();
    w.anim.Play("Attack");
    w.Step(19);  // 0.38 s of 0.4
    EXPECT_EQ(w.anim.currentStateName(), "Attack");
    EXPECT_NEAR(w.anim.GetCurrentAnimatorStateInfo().normalizedTime, 0.95f, 1e-4f);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");

    // A looping state with an exit time below 1 leaves on its first pass of that time.
    std::string error;
    auto c = AnimatorController::Parse(R"({"states": [{"name": "A", "length": 1}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "exitTime": 0.75}]})",
                                       "loop.json", error);
    ASSERT_TRUE(c) << error;
    Animator& a = Engine::Get().CreateObject("looper").AddComponent<Animator>();
    a.SetController(c);
    // 0.7 of the one-second state is below 0.75; the next 0.1 makes 0.8 and passes it.
    a.Step(0.7f);
    EXPECT_EQ(a.currentStateName(), "A");
    a.Step(0.1f);
    EXPECT_EQ(a.currentStateName(), "B");
}

TEST(Animator, NormalisedTimeCountsCyclesAndFollowsSpeeds) {
    AnimWorld w;
    // Without this the Run to Idle transition would fire on the first step, since its condition is
    // the bool being false.
    w.anim.SetBool("Run", true);
    w.anim.Play("Run");  // 0.5 s a cycle
    w.anim.Step(0.25f);
    auto info = w.anim.GetCurrentAnimatorStateInfo();
    EXPECT_TRUE(info.IsName("Run"));
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-5f);
    EXPECT_NEAR(w.anim.pose().runPhase, 0.5f, 1e-5f);
    // Another whole cycle: 0.5 + 0.5 / 0.5 = 1.5. The pose keeps only the fraction, so runPhase is
    // 0.5 again.
    w.anim.Step(0.5f);
    EXPECT_NEAR(w.anim.GetCurrentAnimatorStateInfo().normalizedTime, 1.5f, 1e-5f) << "loops keep counting";
    EXPECT_NEAR(w.anim.pose().runPhase, 0.5f, 1e-5f);
    w.anim.speed = 2.f;
    // 0.125 s at speed 2 counts as 0.25 s, half a cycle, so 1.5 becomes 2.0.
    w.anim.Step(0.125f);
    EXPECT_NEAR(w.anim.GetCurrentAnimatorStateInfo().normalizedTime, 2.f, 1e-4f);

    // The second argument is the normalised start time. The pose is already up to date when Play
    // returns, with no step needed, and the middle of the cycle gives the full amount of 0.6.
    w.anim.Play("Win", 0.5f);  // at the top of the hop
    EXPECT_NEAR(w.anim.pose().hopHeight, 0.6f, 1e-5f);
}

TEST(Animator, StandsStillWhilePausedUnlessUnscaled) {
    AnimWorld w;
    w.anim.Play("Run");
    w.SetTimeScale(0);
    w.anim.SetBool("Run", false);
    // Run is false, so the switch to Idle is due the whole time; only the missing time step holds
    // it back, and one unscaled step then lets it through.
    w.Advance(1.0);
    EXPECT_EQ(w.anim.currentStateName(), "Run") << "no transition while paused";
    EXPECT_EQ(w.anim.GetCurrentAnimatorStateInfo().normalizedTime, 0.f);
    w.anim.unscaledTime = true;
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
}

TEST(Animator, IntegerConditionsAndCrossFadedPose) {
    AnimWorld w;
    w.Step();
    w.anim.SetInteger("afraid", 2);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Cower");
    w.anim.SetInteger("afraid", 0);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");

    // Fades over one second into Win, started half-way through its cycle. Half a second later Win
    // has run one full 0.5 s cycle more and is at the top again, at weight 0.5: 0.6 * 0.5 = 0.3.
    w.anim.CrossFade("Win", 1.0f, 0.5f);
    EXPECT_NEAR(w.anim.pose().hopHeight, 0.f, 1e-5f) << "the fade starts from the old pose";
    w.anim.Step(0.5f);  // half-way through the fade, at the top of the hop
    EXPECT_NEAR(w.anim.pose().hopHeight, 0.3f, 1e-5f);
    w.anim.Play("Win", 0.5f);
    EXPECT_NEAR(w.anim.pose().hopHeight, 0.6f, 1e-5f);
}

struct Counter : StateMachineBehaviour {
    int enters = 0, exits = 0;
    std::string param;
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++enters; }
    void OnStateExit(Animator&, const AnimatorStateInfo&) override { ++exits; }
};

TEST(Animator, StateHooksRunOnEnterAndExit) {
    // The factory is handed the behaviour's own JSON object, which is how the label in the
    // controller text reaches the instance. It has to be registered before SetController, after
    // which the instance is expected to exist.
    StateMachineBehaviour::RegisterType("counter", [](const nlohmann::json& p) {
        auto c = std::make_unique<Counter>();
        c->param = p.value("label", "");
        return c;
    });
    std::string error;
    auto c = AnimatorController::Parse(R"({
      "parameters": [{"name": "go", "type": "trigger"}],
      "states": [{"name": "A"}, {"name": "B", "behaviours": [{"type": "counter", "label": "b"}, {"type": "nosuch"}]}],
      "transitions": [{"from": "A", "to": "B", "conditions": [{"param": "go", "op": "if"}]},
                      {"from": "B", "to": "A", "exitTime": 1}]})",
                                       "hooks.json", error);
    ASSERT_TRUE(c) << error;
    TestWorld w;
    Animator& a = w.Spawn<Animator>("zombie");
    a.SetController(c);
    // The unknown type does not fail the parse: it is logged when the controller is set, and the
    // other behaviour still works.
    EXPECT_EQ(w.log.Count("no state behaviour type 'nosuch'"), 1);
    // Looked up by C++ type alone, so it is asked for before a second Counter is added to A below;
    // with two of them the type would not tell them apart.
    Counter* counter = a.GetStateBehaviour<Counter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->param, "b");
    Counter& onA = a.AddStateBehaviour<Counter>("A");

    w.Step();
    EXPECT_EQ(onA.enters, 1) << "the default state is entered on the first step";
    a.SetTrigger("go");
    w.Step();
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(onA.exits, 1);
    w.Advance(1.1);
    EXPECT_EQ(counter->exits, 1);
    EXPECT_EQ(onA.enters, 2);

    // A hook that plays another state: the switch waits until the hooks return.
    a.onStateEnter = [](Animator& an, const AnimatorStateInfo& s) {
        if (s.IsName("B")) an.Play("A");
    };
    // Play enters B, the hook asks for A, and the switch back is made before Play returns: B gains
    // one enter and one exit, from 1 to 2 each.
    a.Play("B");
    EXPECT_EQ(a.currentStateName(), "A");
    EXPECT_EQ(counter->enters, 2);
    EXPECT_EQ(counter->exits, 2);
}

TEST(Animator, DeactivationResetsToDefaultsAndBadNamesAreLoggedOnce) {
    AnimWorld w;
    w.anim.SetBool("Run", true);
    w.Step();
    ASSERT_EQ(w.anim.currentStateName(), "Run");
    // Going inactive throws away both the state and the parameter values; blend comes back as the
    // 0.5 the controller gives as its default.
    w.anim.gameObject().SetActive(false);
    w.anim.gameObject().SetActive(true);
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    EXPECT_FALSE(w.anim.GetBool("Run"));
    EXPECT_EQ(w.anim.GetFloat("blend"), 0.5f);

    w.anim.SetBool("Rn", true);
    w.anim.SetBool("Rn", true);
    w.anim.SetInteger("Run", 3);
    w.anim.Play("Fly");
    EXPECT_EQ(w.log.Count("parameter 'Rn' does not exist"), 1);
    EXPECT_EQ(w.log.Count("SetInteger does not fit the parameter 'Run'"), 1);
    EXPECT_EQ(w.log.Count("no state 'Fly'"), 1);
    EXPECT_EQ(w.anim.currentStateName(), "Idle");

    Animator& bare = Engine::Get().CreateObject("bare").AddComponent<Animator>();
    bare.SetBool("Run", true);  // no controller: logged, harmless
    bare.Step(1.f);
    EXPECT_EQ(w.log.Count("without a controller"), 1);
}

// By id as by name: the same parameter under two controllers that list it at different places, the
// same refusals and the same one warning for names they lack or types that do not fit.
TEST(Animator, ParametersByIdActLikeByNameInEveryController) {
    AnimWorld w;
    std::string error;
    auto other = AnimatorController::Parse(
        R"({"parameters": [{"name": "atk", "type": "trigger"}, {"name": "Run", "type": "bool"}],
            "states": [{"name": "Idle"}, {"name": "Run"}],
            "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"param": "Run", "op": "if"}]}]})",
        "other.json", error);
    ASSERT_TRUE(other) << error;
    Animator& second = Engine::Get().CreateObject("second").AddComponent<Animator>();
    second.SetController(other);
    // The id stands for the name and not for a place in a list: Run is at index 0 in the first
    // controller and 1 in the second, so an index used as id would hit atk in one of them.
    const int run = Animator::StringToHash("Run");
    EXPECT_EQ(Animator::StringToHash("Run"), run);
    EXPECT_NE(Animator::StringToHash("atk"), run);
    for (Animator* a : {&w.anim, &second}) {
        a->SetBool(run, true);
        EXPECT_TRUE(a->GetBool(run));
        EXPECT_TRUE(a->GetBool("Run"));
    }
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Run");
    EXPECT_EQ(second.currentStateName(), "Run");

    // An id is given even to a name no controller lists, and the warning can still name it, so ids
    // must lead back to their text.
    const int missing = Animator::StringToHash("Rn");
    w.anim.SetBool(missing, true);
    w.anim.SetBool(missing, true);
    w.anim.SetInteger(run, 3);
    EXPECT_EQ(w.log.Count("parameter 'Rn' does not exist"), 1);
    EXPECT_EQ(w.log.Count("SetInteger does not fit the parameter 'Run'"), 1);
    w.anim.SetTrigger(Animator::StringToHash("atk"));
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Attack");
}

TEST(AnimationSystem, StepsActiveAnimatorsOnceAFrame) {
    AnimWorld w;
    auto& other = w.Spawn<Animator>("other");
    other.SetController(AntController());
    other.SetBool("Run", true);
    w.anim.SetBool("Run", true);
    other.Play("Run");
    w.anim.Play("Run");
    other.SetEnabled(false);
    w.frame = 0.05;
    w.Step(2);
    // Two frames of 0.05 s are 0.1 s, and 0.1 / 0.5 = 0.2. A second step in a frame would give
    // 0.4.
    EXPECT_NEAR(w.anim.GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 1e-5f);
    EXPECT_EQ(other.GetCurrentAnimatorStateInfo().normalizedTime, 0.f);
    // The disabled animator is still counted, though not stepped; destroying it is what takes it
    // off.
    EXPECT_EQ(AnimationSystem::Get().count(), 2);
    Destroy(other.gameObject());
    w.Step(2);
    EXPECT_EQ(AnimationSystem::Get().count(), 1);
}

TEST(AnimatorController, BadDocumentsNameTheSourceAndTheField) {
    struct Case {
        const char* text;
        const char* want;
    };
    // The order of the checks shows in the wanted text: the document with "stats" also lacks
    // states, but the unknown field is what gets reported.
    const Case cases[] = {
        {"{", "c.json: not valid JSON"},
        {"[]", "c.json: expected an object"},
        {R"({"stats": []})", "c.json: stats: unknown field"},
        {R"({"parameters": []})", "c.json: states: missing"},
        {R"({"states": []})", "c.json: states: expected at least one state"},
        {R"({"states": [{"length": 1}]})", "c.json: states[0].name: missing"},
        {R"({"states": [{"name": "A", "length": 0}]})", "c.json: states[0].length: expected a number above 0"},
        {R"({"states": [{"name": "A", "loop": 1}]})", "c.json: states[0].loop: expected true or false"},
        {R"({"states": [{"name": "A", "pose": "dance"}]})", "c.json: states[0].pose: unknown pose 'dance'"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "c.json: states[1].name: state 'A' listed twice"},
        {R"({"states": [{"name": "A", "behaviours": [{"x": 1}]}]})", "c.json: states[0].behaviours[0].type"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "c.json: defaultState: no state named 'B'"},
        {R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "A"}]})",
         "c.json: parameters[0].type: unknown type 'vector'"},
        {R"({"parameters": [{"name": "p", "type": "int", "default": 1.5}], "states": [{"name": "A"}]})",
         "c.json: parameters[0].default: expected a value of type int"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "exitTime": 1}]})",
         "c.json: transitions[0].to: no state named 'Z'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "c.json: transitions[0]: needs \"conditions\" or an \"exitTime\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "q", "op": "if"}]}]})",
         "c.json: transitions[0].conditions[0].param: unknown parameter 'q'"},
        {R"({"parameters": [{"name": "t", "type": "trigger"}], "states": [{"name": "A"}],
             "transitions": [{"from": "any", "to": "A", "conditions": [{"param": "t", "op": "ifnot"}]}]})",
         "c.json: transitions[0].conditions[0].op: 'ifnot' does not apply to the trigger parameter 't'"},
        {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "A"}],
             "transitions": [{"from": "any", "to": "A", "conditions": [{"param": "n", "op": "greater"}]}]})",
         "c.json: transitions[0].conditions[0].value: missing"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": -1}]})",
         "c.json: transitions[0].exitTime: expected a number from 0 up"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.text, "c.json", error)) << c.text;
        // rfind with start 0 can match only at the very beginning, so this is a prefix test: an
        // entry may give just the start of a longer message.
        EXPECT_EQ(error.rfind(c.want, 0), 0u) << "got: " << error << "\nwant: " << c.want;
    }
    std::string error;
    EXPECT_FALSE(AnimatorController::Load("/nonexistent/c.json", error));
    EXPECT_EQ(error, "/nonexistent/c.json: cannot be read");
}

TEST(AnimatorController, CodeBuiltControllersAreValidated) {
    AnimatorController c;
    c.name = "nest";
    c.parameters.push_back({"3", AnimatorParameterType::Trigger});
    c.states.resize(2);
    c.states[0].name = "Level";
    c.states[1].name = "Grow";
    c.states[1].loop = false;
    c.states[1].pose = PoseKind::Pulse;
    c.states[1].amount = 1.3f;
    AnimatorTransition grow;
    grow.to = 1;
    grow.conditions.push_back({"3", AnimatorConditionMode::If});
    c.anyStateTransitions.push_back(grow);
    std::string error;
    ASSERT_TRUE(c.Validate(error)) << error;
    // Validate also writes into the controller: it turns the condition's parameter name into its
    // index, 0 for the only parameter.
    EXPECT_EQ(c.anyStateTransitions[0].conditions[0].index, 0);

    // A default transition points at state 0, which is why the message says from Level to Level.
    c.states[0].transitions.push_back(AnimatorTransition{});  // no condition, no exit time
    EXPECT_FALSE(c.Validate(error));
    EXPECT_EQ(error, "nest: the transition from Level to Level needs a condition or an exit time");
}

}  // namespace

// An animator whose transitions all wait on their conditions looks at them again after any change of a
// parameter, by name or by id, however long it stood still before.
TEST(Animator, AfterLongStillStretchesEveryParameterChangeIsSeen) {
    AnimWorld w;
    // The 50-step stretches leave nothing to do, so an animator that skips its checks while still
    // would be skipping by now; the change that follows must wake it within one step.
    w.Step(50);
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    w.anim.SetInteger("afraid", 1);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Cower");
    w.Step(50);
    w.anim.SetInteger(Animator::StringToHash("afraid"), 0);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    w.anim.SetBool("Run", true);  // set twice over stretches of stillness: one switch, then none
    w.Step(30);
    w.anim.SetBool("Run", true);
    w.Step(30);
    EXPECT_EQ(w.anim.currentStateName(), "Run");
    w.anim.SetBool(Animator::StringToHash("Run"), false);
    w.Step();
    EXPECT_EQ(w.anim.currentStateName(), "Idle");
    EXPECT_EQ(w.entered, (std::vector<std::string>{"Idle", "Cower", "Idle", "Run", "Idle"}));
}
