/*
 * Drives the input layer without a window: tests feed pointer, touch, key or script events into
 * InputSystem, run frames with Step or Advance, then read the outcome through a Joystick or the
 * static Input calls. Fed events show up in the next Step, so a check of a press or release edge
 * depends on how many frames ran since the feed. Screen y grows downward, while the joystick's
 * vertical axis is positive upward. The default frame lasts 1/60 s, and the expected ramps and
 * script times are worked out from that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/joystick.h"
#include "platform/input/scripted_input.h"
#include "support/test_world.h"

namespace {

// World with an input system and one joystick. The TestWorld base is built before the members, so
// the engine side is up when they are initialised. The round sizes keep the sums simple: with a
// radius of 100, a drag of 50 pixels reads 0.5.
struct InputWorld : TestWorld {
    InputSystem& input = InputSystem::Get();
    Joystick& stick = Spawn<Joystick>("joystick");
    InputWorld() {
        input.SetScreenSize(500, 1000);
        stick.radius = 100.f;
    }
};

// Compares with a tolerance that covers both float error and the five-digit constants in the
// tables, such as 0.70711 for the square root of one half. The label tells which case failed,
// since the test carries on afterwards.
void ExpectVec(glm::vec2 got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST(Joystick, DeadZoneClampAxisOptionsAndSnapping) {
    struct Case {
        const char* name;
        AxisOptions options;
        bool snapX, snapY;
        glm::vec2 in, want;
    };
    // The dead zone is cut out, not rescaled: 0.04 reads 0 but 0.1 stays 0.1. Clamping works on
    // the length, so (3, -3), about 4.24 long, becomes (0.70711, -0.70711). Snapping depends on
    // direction: (0.5, 0.1) drops its small y, while (0.3, 0.2) is diagonal enough to set both
    // axes. With one axis switched off, the other snaps on its own, so (0.2, 0.9) still reads 1 on
    // x.
    const Case cases[] = {
        {"a tenth to the right is past the dead zone", AxisOptions::Both, false, false, {0.1f, 0.f}, {0.1f, 0.f}},
        {"inside the dead zone reads zero", AxisOptions::Both, false, false, {0.03f, 0.02f}, {0.f, 0.f}},
        {"past the rim is clamped to length 1", AxisOptions::Both, false, false, {2.f, 0.f}, {1.f, 0.f}},
        {"diagonal keeps its direction", AxisOptions::Both, false, false, {3.f, -3.f}, {0.70711f, -0.70711f}},
        {"snap: mostly right reads right", AxisOptions::Both, true, true, {0.5f, 0.1f}, {1.f, 0.f}},
        {"snap: diagonal reads both", AxisOptions::Both, true, true, {0.3f, 0.2f}, {1.f, 1.f}},
        {"snap: mostly down reads down", AxisOptions::Both, true, true, {-0.1f, -0.9f}, {0.f, -1.f}},
        {"snap only x leaves y analog", AxisOptions::Both, true, false, {0.6f, 0.3f}, {1.f, 0.3f}},
        {"snap does not lift the dead zone", AxisOptions::Both, true, true, {0.04f, 0.f}, {0.f, 0.f}},
        {"horizontal only drops y", AxisOptions::Horizontal, false, false, {0.4f, 0.9f}, {0.4f, 0.f}},
        {"horizontal only, snapped", AxisOptions::Horizontal, true, false, {0.2f, 0.9f}, {1.f, 0.f}},
        {"vertical only, snapped", AxisOptions::Vertical, false, true, {0.9f, -0.2f}, {0.f, -1.f}},
    };
    // Shape is called directly and no frame is run, so one world serves the whole table as long as
    // each case sets all three options again.
    InputWorld w;
    for (const auto& c : cases) {
        w.stick.axisOptions = c.options;
        w.stick.snapX = c.snapX;
        w.stick.snapY = c.snapY;
        ExpectVec(w.stick.Shape(c.in), c.want, c.name);
    }
    // One NaN zeroes both axes; the valid 0.5 is not kept, so a NaN cannot travel on into
    // movement.
    EXPECT_EQ(w.stick.Shape({NAN, 0.5f}), glm::vec2(0.f));
}

TEST(Joystick, AppearsWherePointerGoesDownAndClampsKnobToRadius) {
    InputWorld w;
    EXPECT_FALSE(w.stick.visible());

    w.input.FeedPointer(PointerPhase::Down, 120, 700);
    w.Step();
    EXPECT_TRUE(w.stick.visible());
    ExpectVec(w.stick.baseCenter(), {120, 700}, "base where the pointer went down");
    ExpectVec(w.stick.Direction(), {0, 0}, "no drag yet");

    w.input.FeedPointer(PointerPhase::Move, 170, 700);  // half a radius to the right
    w.Step();
    EXPECT_NEAR(w.stick.Horizontal(), 0.5f, 1e-5f);
    EXPECT_NEAR(w.stick.Vertical(), 0.f, 1e-5f);

    // The drag is 300 pixels up, three radii, so the value clamps to 1 and the knob stops at 700 -
    // 100 = 600. The sign flips because screen y falls as the pointer goes up.
    w.input.FeedPointer(PointerPhase::Move, 120, 400);  // far up the screen: vertical +1, knob on the rim
    w.Step();
    EXPECT_NEAR(w.stick.Vertical(), 1.f, 1e-5f);
    ExpectVec(w.stick.knobPosition(), {120, 600}, "knob stops at the radius");
    ExpectVec(w.stick.baseCenter(), {120, 700}, "base stays put");

    w.input.FeedPointer(PointerPhase::Up, 120, 400);
    w.Step();
    EXPECT_FALSE(w.stick.visible());
    ExpectVec(w.stick.Direction(), {0, 0}, "released");

    // A second press elsewhere moves the joystick there.
    w.input.FeedPointer(PointerPhase::Down, 400, 900);
    w.Step();
    ExpectVec(w.stick.baseCenter(), {400, 900}, "second press");
}

TEST(Joystick, IgnoresPressesOutsideItsAreaOrOnTheUI) {
    InputWorld w;
    // The area is given in fractions of the screen from the top left, so it starts at y = 500 and
    // the press at y = 200 misses it. The later move shows that dragging does not start the stick
    // either.
    w.stick.area = {0.f, 0.5f, 1.f, 0.5f};  // lower half only
    w.input.FeedPointer(PointerPhase::Down, 250, 200);
    w.Step();
    w.input.FeedPointer(PointerPhase::Move, 350, 200);
    w.Step();
    EXPECT_FALSE(w.stick.visible());
    EXPECT_EQ(w.stick.Horizontal(), 0.f);
    w.input.FeedPointer(PointerPhase::Up, 350, 200);
    w.Step();

    // The callback is asked with the screen position: x = 450 counts as on the UI, x = 200 does
    // not.
    w.input.pointerOverUI = [](glm::vec2 p) { return p.x > 400; };
    w.input.FeedPointer(PointerPhase::Down, 450, 800);
    w.Step();
    EXPECT_FALSE(w.stick.visible());
    // The release and the next press are fed within one frame, and the new press must still start
    // the stick.
    w.input.FeedPointer(PointerPhase::Up, 450, 800);
    w.input.FeedPointer(PointerPhase::Down, 200, 800);
    w.Step();
    EXPECT_TRUE(w.stick.visible());
}

TEST(Joystick, OverrideSteersLikeAThumbAndWinsOverThePointer) {
    InputWorld w;
    // This drag of a full radius would read -1 on the vertical axis, so the expected (0.1, 0) can
    // come only from the override.
    w.input.FeedPointer(PointerPhase::Down, 100, 500);
    w.input.FeedPointer(PointerPhase::Move, 100, 600);  // pointer says down
    w.stick.SetOverride({0.1f, 0.f});
    w.Step();
    ExpectVec(w.stick.Direction(), {0.1f, 0.f}, "override, past the dead zone");
    EXPECT_TRUE(w.stick.visible());
    // An override has no press position, so the base goes to its rest place and not to the pointer
    // at (100, 500).
    ExpectVec(w.stick.baseCenter(), {250, 800}, "shown at the rest position");
    ExpectVec(w.stick.knobPosition(), {260, 800}, "knob a tenth of the radius right");

    w.stick.SetOverride({0.02f, 0.f});
    w.Step();
    ExpectVec(w.stick.Direction(), {0, 0}, "override inside the dead zone");

    w.stick.ClearOverride();
    w.Step();
    EXPECT_FALSE(w.stick.visible()) << "the pointer went down before the override; it is not picked up again";

    // A scripted value reaches the stick through the input system rather than through SetOverride.
    // The pointer is still held, so the zero after nullopt also shows that the old press is not
    // resumed.
    w.input.SetScriptedJoystick(glm::vec2(-1.f, 0.f));
    w.Step();
    EXPECT_EQ(w.stick.Horizontal(), -1.f);
    w.input.SetScriptedJoystick(std::nullopt);
    w.Step();
    EXPECT_EQ(w.stick.Horizontal(), 0.f);
}

TEST(Joystick, MovesItsTargetAtMoveSpeedInScaledTime) {
    InputWorld w;
    auto& leader = Engine::Get().CreateObject("leader");
    w.stick.moveTarget = &leader.transform();
    w.stick.moveSpeed = 3.f;
    w.stick.SetOverride({1.f, 0.f});
    // 50 frames of 0.02 s make one second, so a full push at speed 3 covers 3 units. Right on the
    // stick is +x in the world, and the target also turns to face that way.
    w.frame = 0.02;
    w.Step(50);
    EXPECT_NEAR(leader.transform().position().x, 3.f, 1e-3f);
    EXPECT_NEAR(leader.transform().position().z, 0.f, 1e-5f);
    EXPECT_GT(glm::dot(leader.transform().forward(), glm::vec3(1, 0, 0)), 0.99f);

    // The override is still at full push, so the zero time scale is the only thing holding the
    // target in place.
    w.SetTimeScale(0);
    glm::vec3 before = leader.transform().position();
    w.Step(30);
    EXPECT_EQ(leader.transform().position(), before);
}

TEST(Input, KeysReportPressAndReleaseOnlyOnTheirFrame) {
    InputWorld w;
    w.input.FeedKey(KeyCode::Delete, true);
    w.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Delete));
    // Key names are matched without regard to case: "delete" here and "Delete" below mean the same
    // key.
    EXPECT_TRUE(Input::GetKey("delete"));
    w.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Delete));
    EXPECT_TRUE(Input::GetKey(KeyCode::Delete));
    w.input.FeedKey(KeyCode::Delete, true);  // key repeat is not a new press
    w.Step();
    EXPECT_FALSE(Input::GetKeyDown("Delete"));
    w.input.FeedKey(KeyCode::Delete, false);
    w.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Delete));
    EXPECT_FALSE(Input::GetKey(KeyCode::Delete));

    // A tap shorter than a frame still shows as pressed and released on one frame.
    EXPECT_TRUE(w.input.FeedKey("Insert", true));
    w.input.FeedKey(std::string_view("insert"), false);
    w.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Insert));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Insert));
    // The held state follows the last event fed, so it is false even though both edges are
    // reported.
    EXPECT_FALSE(Input::GetKey(KeyCode::Insert));

    // An unknown name is refused by the return value when fed and reads as not held when asked
    // for.
    EXPECT_FALSE(w.input.FeedKey("no such key", true));
    EXPECT_FALSE(Input::GetKey("no such key"));

    w.input.FeedKey(int32_t{'w'}, true);         // SDL keycodes of letters are their characters
    // SDL gives keys without a character their scancode with bit 30 set; 0x3A is the scancode of
    // F1.
    w.input.FeedKey(int32_t{0x4000003A}, true);  // SDLK_F1
    w.Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyDown("f1"));
}

TEST(Input, PointerAndTouchFeedButtonZero) {
    InputWorld w;
    w.input.FeedTouch(7, PointerPhase::Down, 10, 20);
    // The first finger down owns the pointer until it lifts, so finger 8 must not move the
    // position away from (10, 20).
    w.input.FeedTouch(8, PointerPhase::Down, 300, 300);  // a second finger is ignored
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 20));
    // Lifting the ignored finger must not release the button that finger 7 still holds.
    w.input.FeedTouch(8, PointerPhase::Up, 300, 300);
    w.Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    // The release carries its own position, which moves the pointer to (15, 25) without a Move
    // event.
    w.input.FeedTouch(7, PointerPhase::Up, 15, 25);
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(15, 25));
    EXPECT_EQ(Input::screenWidth(), 500);
}

TEST(Input, AxesRawCancelAndSmoothedRampOverRealTime) {
    InputWorld w;
    w.input.FeedKey(KeyCode::RightArrow, true);
    w.input.FeedKey(KeyCode::A, true);
    w.input.FeedKey(KeyCode::W, true);
    w.Step();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.f) << "right and left cancel";
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.f);
    // The smoothed axis climbs 3 units per second, so one frame gives 0.05. Full deflection takes
    // a third of a second, and the half second below ends on exactly 1 without overshooting.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 3.f / 60.f, 1e-5f);
    w.Advance(0.5);
    EXPECT_EQ(Input::GetAxis("Vertical"), 1.f);

    w.SetTimeScale(0);  // smoothing runs on real time, so a paused menu still responds
    w.input.FeedKey(KeyCode::W, false);
    w.input.FeedKey(KeyCode::S, true);
    w.Step();
    // The axis stood at 1. Easing back would give 0.95 after this frame, but an opposite key first
    // resets it to 0 and then moves it by 0.05.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -3.f / 60.f, 1e-5f) << "reversal snaps through zero";
    w.input.FeedKey(KeyCode::S, false);
    w.Advance(1.0);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    // An unknown axis name reads as zero and is logged with the name that was asked for.
    EXPECT_EQ(Input::GetAxis("Sideways"), 0.f);
    EXPECT_EQ(w.log.Count("unknown input axis 'Sideways'"), 1);
}

TEST(Input, FacadeReadsNothingWithoutAnInputSystem) {
    // A plain TestWorld is needed here, because InputWorld fetches an InputSystem while it is
    // being built.
    TestWorld w;
    w.Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    EXPECT_EQ(Engine::Get().FindSystem<InputSystem>(), nullptr) << "reading must not create the system";
}

TEST(ScriptedInput, EventsApplyAtTheirTimeOrFrame) {
    InputWorld w;
    std::string error;
    // Entries may name a time or a frame and need not be listed in firing order: frame 10, at
    // about 0.167 s, stands after the entry for 1.0 s but fires first.
    auto script = ScriptedInput::Parse(R"({"events": [
        {"t": 0.5, "type": "pointer_down", "x": 100, "y": 800},
        {"t": 0.6, "type": "pointer_move", "x": 150, "y": 800},
        {"t": 1.0, "type": "pointer_up", "x": 150, "y": 800},
        {"frame": 10, "type": "key_press", "key": "escape"},
        {"t": 1.5, "type": "joystick", "x": 0, "y": 1},
        {"t": 2.0, "type": "joystick_release"}
    ]})",
                                       "walk.json", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->size(), 6u);
    w.input.SetScript(std::move(*script));

    w.Step(9);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    w.Step();  // frame 10
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // key_press is one entry that covers two frames: down on frame 10 and up on frame 11.
    w.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));

    w.Step(18);  // frame 29: t = 0.483
    EXPECT_FALSE(Input::GetMouseButton(0));
    w.Step();  // frame 30: t = 0.5
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(w.stick.visible());
    // Six frames later, at 0.6 s, the move of 50 pixels is half the radius.
    w.Advance(0.1);
    EXPECT_NEAR(w.stick.Horizontal(), 0.5f, 1e-5f);
    // This must end exactly at 1.0 s, because the button-up edge is visible for a single frame.
    w.Advance(0.4);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(w.stick.visible());

    // At 1.5 s the script pushes the stick straight up; y in a joystick entry is an axis value,
    // not a screen position.
    w.Advance(0.5);
    EXPECT_EQ(w.stick.Vertical(), 1.f);
    w.SetTimeScale(0);  // the script's clock keeps running while paused
    w.Advance(0.5);
    EXPECT_EQ(w.stick.Vertical(), 0.f);
    EXPECT_TRUE(w.input.script()->finished());
}

TEST(ScriptedInput, TapGoesDownAndUpOnConsecutiveFrames) {
    InputWorld w;
    std::string error;
    // A bare array of events is accepted as well as an object with an "events" field. Frames count
    // from 1, so the first Step applies this entry, and the release needs no entry of its own.
    auto script = ScriptedInput::Parse(R"([{"frame": 1, "type": "tap", "x": 30, "y": 40}])", "tap.json", error);
    ASSERT_TRUE(script) << error;
    w.input.SetScript(std::move(*script));
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(30, 40));
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST(ScriptedInput, BadFilesNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* want;
    };
    // Messages give the source name, then the path to the field, then the problem. Indexes start
    // at 0, so a fault in the second event is events[1], and a bare array is reported under
    // "events" too. Fields are checked against the event type: x belongs to pointer and joystick
    // entries but is unknown on key_down.
    const Case cases[] = {
        {"{\"events\": [", "run.json: not valid JSON"},
        {"42", "run.json: expected an object with \"events\""},
        {"{\"event\": []}", "run.json: event: unknown field"},
        {"{\"events\": {}}", "run.json: events: expected an array"},
        {"[{\"t\": 1}]", "run.json: events[0].type: missing"},
        {"[{\"t\": 1, \"type\": \"jump\"}]", "run.json: events[0].type: unknown event type 'jump'"},
        {"[{\"type\": \"joystick_release\"}]", "run.json: events[0]: needs exactly one of"},
        {"[{\"t\": 1, \"frame\": 2, \"type\": \"joystick_release\"}]", "run.json: events[0]: needs exactly one of"},
        {"[{\"t\": -1, \"type\": \"joystick_release\"}]", "run.json: events[0].t: expected a number of seconds"},
        {"[{\"frame\": 1.5, \"type\": \"joystick_release\"}]", "run.json: events[0].frame: expected a whole number"},
        {"[{\"t\": 0, \"type\": \"joystick_release\"}, {\"t\": 1, \"type\": \"pointer_down\", \"x\": 3}]",
         "run.json: events[1].y: missing"},
        {"[{\"t\": 1, \"type\": \"pointer_down\", \"x\": \"3\", \"y\": 4}]",
         "run.json: events[0].x: expected a number"},
        {"[{\"t\": 1, \"type\": \"key_down\"}]", "run.json: events[0].key: missing"},
        {"[{\"t\": 1, \"type\": \"key_down\", \"key\": \"hyper\"}]", "run.json: events[0].key: unknown key 'hyper'"},
        {"[{\"t\": 1, \"type\": \"key_down\", \"key\": \"a\", \"x\": 1}]", "run.json: events[0].x: unknown field"},
        {"[{\"t\": 1, \"type\": \"joystick\", \"x\": 2, \"y\": 0}]",
         "run.json: events[0].x: expected a number from -1 to 1"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         "run.json: nested deeper than 16 levels"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto s = ScriptedInput::Parse(c.text, "run.json", error);
        EXPECT_FALSE(s) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test and the message may go on with more detail.
        EXPECT_EQ(error.rfind(c.want, 0), 0u) << "got: " << error << "\nwant: " << c.want;
    }

    std::string error;
    EXPECT_FALSE(ScriptedInput::Load("/nonexistent/dir/run.json", error));
    EXPECT_EQ(error, "/nonexistent/dir/run.json: cannot be read");

    // The process id keeps test runs going on at the same time from sharing one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("sc_input_script_" + std::to_string(getpid()) + ".json")).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(path) << R"({"events": [{"t": 0, "type": "key_down", "key": "F5"}]})";
    auto loaded = ScriptedInput::Load(path, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->source(), path);
    std::remove(path.c_str());
}

}  // namespace
