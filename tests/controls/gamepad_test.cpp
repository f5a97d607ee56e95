// Gamepads through SDL's game controller API, driven by SDL's virtual controllers: no device, no video.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/sdk/gamepad_vibrator.h"
#include "platform/sdk/vibrator.h"
#include "app/save_controller.h"
#include "platform/storage/settings_store.h"
#include "sound/vibration.h"
#include "support/test_world.h"
#include "virtual_pad.h"

namespace {

// Drives the gamepad layer from two ends: fed stick and button values go straight into
// GamepadSystem, while a VirtualPad goes through SDL itself, plugging, unplugging and rumble
// included. Input set between frames is read back through Gamepad and Input after the next Step,
// so the tests set, step and then read. PadWorld keeps its own hold on SDL's controller subsystem
// and gives it up after the engine's reset. A VirtualPad is declared after its PadWorld, so that
// it attaches once SDL is up and detaches while it still is.
struct PadWorld : TestWorld {
    // SDL counts inits and quits per subsystem, so this extra init keeps the controllers alive
    // when another holder quits; the destructor pays it back if it succeeded.
    bool sdl = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // held across the engine's own start and stop
    InputSystem& input = InputSystem::Get();  // the movement axes are read through it, as in the game
    GamepadSystem& pads = GamepadSystem::Get();
    ~PadWorld() {
        Engine::Reset();
        if (sdl) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
};

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, which
// has to be the test body. The world is checked first: without SDL's subsystem the pad cannot have
// attached either.
#define SKIP_WITHOUT_VIRTUAL_PADS(world, pad)                                                         \
    if (!(world).sdl || !(world).pads.Start()) GTEST_SKIP() << "SDL's game controllers do not start"; \
    if (!(pad).attached()) GTEST_SKIP() << "SDL has no virtual controllers: " << SDL_GetError()

TEST(Gamepad, StickShapeKeepsMagnitudePastTheDeadZone) {
    struct Case {
        const char* name;
        glm::vec2 raw, want;
    };
    // With a dead zone of 0.2 the remaining 0.8 is stretched to the full range: 0.6 gives (0.6 -
    // 0.2) / 0.8 = 0.5. The zone is round, so (0.15, 0.1), of length 0.18, is still inside it. The
    // corner has length 1.41 and is cut to 1, which leaves 0.70711 on each axis.
    const Case cases[] = {
        {"inside the dead zone reads zero", {0.15f, 0.1f}, {0.f, 0.f}},
        {"on the rim reads zero", {0.2f, 0.f}, {0.f, 0.f}},
        {"halfway past the rim reads half", {0.6f, 0.f}, {0.5f, 0.f}},
        {"full left reads full", {-1.f, 0.f}, {-1.f, 0.f}},
        {"a corner past the rim is clamped to length 1", {1.f, 1.f}, {0.70711f, 0.70711f}},
        {"direction is kept", {0.f, -0.6f}, {0.f, -0.5f}},
        {"NaN reads zero", {NAN, 0.5f}, {0.f, 0.f}},
    };
    for (const auto& c : cases) {
        glm::vec2 got = GamepadSystem::ShapeStick(c.raw, 0.2f);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.name;
    }
}

TEST(Gamepad, FedStickSumsWithTheKeysOnTheMovementAxes) {
    TestWorld w;
    auto& input = InputSystem::Get();
    auto& pads = GamepadSystem::Get();
    // Fed values are raw: the dead zone is applied afterwards, so 0.6 is read back as 0.5.
    pads.FeedStick({0.6f, 0.f});
    w.Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 0.5f, 1e-4f) << "the stick is analog on the raw axis too";
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.f);
    input.FeedKey(KeyCode::D, true);
    w.Step(60);  // the key's smoothing reaches 1: the sum is clamped
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
    input.FeedKey(KeyCode::D, false);
    input.FeedKey(KeyCode::A, true);
    // The key settles at -1 and the stick still adds 0.5, so the sum is -0.5 and the clamp does
    // not come into play.
    w.Step(60);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.5f, 1e-4f) << "key left and stick half right";
    pads.FeedStick({0.f, -1.f});  // pulled toward the player
    input.FeedKey(KeyCode::A, false);
    w.Step(60);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.f);
}

TEST(Gamepad, ButtonsReadLikeKeysAndFocusLossReleasesThem) {
    TestWorld w;
    auto& pads = GamepadSystem::Get();
    EXPECT_FALSE(Gamepad::GetButtonDown(GamepadButton::Confirm));
    // Feeding does not make the press visible by itself; the next Step turns it into the one frame
    // in which GetButtonDown is true.
    pads.FeedButton(GamepadButton::Confirm, true);
    w.Step();
    EXPECT_TRUE(Gamepad::GetButtonDown(GamepadButton::Confirm));
    EXPECT_TRUE(Gamepad::GetButton(GamepadButton::Confirm));
    EXPECT_TRUE(pads.anyInputThisFrame());
    w.Step();
    EXPECT_FALSE(Gamepad::GetButtonDown(GamepadButton::Confirm)) << "a press is seen in one frame only";
    EXPECT_TRUE(Gamepad::GetButton(GamepadButton::Confirm));
    EXPECT_FALSE(pads.anyInputThisFrame());
    // ReleaseAll stands for the loss of focus. The held button still gets its frame of
    // GetButtonUp, so code waiting for a release is not left hanging.
    pads.ReleaseAll();
    w.Step();
    EXPECT_TRUE(Gamepad::GetButtonUp(GamepadButton::Confirm));
    EXPECT_FALSE(Gamepad::GetButton(GamepadButton::Confirm));
    EXPECT_EQ(GamepadButtonLabel(GamepadButton::Pause), "Start");
}

TEST(Gamepad, VirtualControllerSteersPressesAndMayBeUnpluggedMidRun) {
    PadWorld w;
    VirtualPad pad;
    SKIP_WITHOUT_VIRTUAL_PADS(w, pad);
    w.Step();
    ASSERT_EQ(w.pads.connectedCount(), 1);
    EXPECT_TRUE(Gamepad::connected());

    // The virtual axis holds 0.6 * 32767 cut to a whole number, hence a wider tolerance here than
    // for the fed stick.
    pad.Stick(0.6f, 0.f);
    w.Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-3f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.f, 1e-3f);
    // VirtualPad flips y before handing it to SDL, whose stick axis grows downwards, so an upward
    // push has to come back as a positive Vertical.
    pad.Stick(0.f, 1.f);  // pushed away from the player: up the screen
    w.Step();
    EXPECT_NEAR(Input::GetAxis("Vertical"), 1.f, 1e-3f);
    EXPECT_NEAR(Gamepad::LeftStick().x, 0.f, 1e-3f);

    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    w.Step();
    EXPECT_TRUE(Gamepad::GetButtonDown(GamepadButton::Confirm));
    w.Step();
    EXPECT_FALSE(Gamepad::GetButtonDown(GamepadButton::Confirm));
    EXPECT_TRUE(Gamepad::GetButton(GamepadButton::Confirm));
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    w.Step();
    EXPECT_TRUE(Gamepad::GetButtonDown(GamepadButton::Pause));

    // Unplugged while steering and holding A: released and centred, and the frames go on.
    pad.Detach();
    // The loss is noticed during this step, which drops the pad, centres the stick and releases
    // the held buttons in one go.
    w.Step();
    EXPECT_EQ(w.pads.connectedCount(), 0);
    EXPECT_TRUE(Gamepad::GetButtonUp(GamepadButton::Confirm));
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    w.Step(30);
    EXPECT_FALSE(Gamepad::GetButton(GamepadButton::Pause));

    // Plugged in again: picked up without a restart.
    VirtualPad again;
    // The first pad is already detached, so its destructor will do nothing, and the name both pads
    // share cannot make one detach the other.
    ASSERT_TRUE(again.attached());
    w.Step();
    EXPECT_EQ(w.pads.connectedCount(), 1);
    again.Button(SDL_CONTROLLER_BUTTON_B, true);
    w.Step();
    EXPECT_TRUE(Gamepad::GetButtonDown(GamepadButton::Back));
}

TEST(Gamepad, RumblesWhereThePhoneWouldVibrate) {
    PadWorld w;
    VibratorDevice::Install(nullptr);
    Application::isMobilePlatform = false;
    // The reference is taken before a pad exists and used after one is plugged in, so HasVibrator
    // has to follow the pads connected at the time of the call.
    VibratorDevice& vibrator = VibratorDevice::Current();
    EXPECT_FALSE(vibrator.HasVibrator()) << "no pad yet";
    VirtualPad pad;
    SKIP_WITHOUT_VIRTUAL_PADS(w, pad);
    w.Step();
    ASSERT_TRUE(vibrator.HasVibrator());

    vibrator.Vibrate(50);
    // The pad's own counter skips calls with both strengths at zero, so a stop is not mistaken for
    // a pulse.
    EXPECT_EQ(pad.rumbles, 1) << "the pulse reaches the pad";
    EXPECT_EQ(w.pads.rumbleCount(), 1);
    // 50 ms on, 50 ms off, 50 ms on: the second pulse comes 100 ms later, on real time. (SDL merges a
    // pulse of the same strength into one still running, so the pulses are counted as asked of the pads.)
    vibrator.Vibrate({0, 50, 50, 50}, -1);
    EXPECT_EQ(w.pads.rumbleCount(), 2);
    // Five frames must fall short of the 100 ms and seven must pass it, which ties these counts to
    // a frame of roughly 14 to 20 ms.
    w.Step(5);
    EXPECT_EQ(w.pads.rumbleCount(), 2);
    w.Step(2);
    EXPECT_EQ(w.pads.rumbleCount(), 3);
    vibrator.Vibrate({0, 50, 50, 50}, -1);
    vibrator.Cancel();  // the pending pulse goes too
    // The first pulse went out at once and makes the count 4; a 5 would mean that the cancelled
    // second pulse had still fired.
    w.Step(10);
    EXPECT_EQ(w.pads.rumbleCount(), 4);
    VibratorDevice::Install(nullptr);
}

TEST(Gamepad, TheGamesPulsesRumbleThePadBehindTheVibrationSwitch) {
    PadWorld w;
    Prefs::Close();
    Prefs::DeleteAll();
    // Set before the controller is spawned, so the hook is in place whenever the controller asks
    // for a skin name.
    SaveController::firstSkinName = [] { return std::string("Classic"); };
    SaveController& save = w.Spawn<SaveController>("SaveController");
    VibratorDevice::Install(nullptr);
    Application::isMobilePlatform = false;
    VirtualPad pad;
    SKIP_WITHOUT_VIRTUAL_PADS(w, pad);
    w.Step();

    // The pad is already connected by now, so a count of 0 can be put down to the switch and not
    // to a missing pad.
    save.GetSaveData().GetSettingData().isVibrateOn = false;
    Vibration::VibratePop();
    Vibration::VibrateNope();
    EXPECT_EQ(w.pads.rumbleCount(), 0) << "the switch is off";
    save.GetSaveData().GetSettingData().isVibrateOn = true;
    Vibration::VibratePop();
    EXPECT_EQ(w.pads.rumbleCount(), 1);
    EXPECT_EQ(pad.rumbles, 1);
    pad.Detach();
    w.Step();
    Vibration::VibratePop();  // no pad: silent, as on a desktop without one
    EXPECT_EQ(w.pads.rumbleCount(), 1);
    VibratorDevice::Install(nullptr);
    Prefs::DeleteAll();
}

}  // namespace
