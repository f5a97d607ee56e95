/*
 * Runs a headless match in which key, pointer and pad input is fed between frames, then checks
 * what the popups, sound switches, focus ring, hints and leader make of it. KeysWorld first builds
 * the persistent canvas with the settings, sound and desktop controls, then loads the match, so
 * the controls are there when the scene comes up. Tests that need running play wait for the
 * mission popup, close it with a button press and wait for canUpdate. Waiting counts frames, since
 * an open settings popup sets the time scale to zero.
 */
#include <algorithm>
// Keys and pad buttons in a headless match: fed between frames as the window feeds SDL's events.
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/match_world.h"
#include "app/save_data.h"
#include "platform/input/gamepad.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_text.h"
#include "sound/sound_controller.h"
#include "startup/scene_controller.h"
#include "ui/desktop_controls.h"
#include "ui/popup_result.h"
#include "ui/popup_settings.h"
#include "ui/settings_scene_hook.h"
#include "ui/slider_button.h"
#include "colony/team.h"
#include "ants/main_ant.h"
#include "virtual_pad.h"

namespace {

// Records the level number carried by the OnNewLevel event; 0 means it has not been told yet. It
// subscribes in Awake and unsubscribes in OnDestroy with the same method pointer, so the
// subscription ends with the object.
struct NewLevelListener : Behaviour {
    int level = 0;
    void Awake() override {
        EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::OnNewLevel, &NewLevelListener::OnNewLevel);
    }
    void OnDestroy() override {
        EventSystemServiceStatic::RemoveListener(this, GameConstant::BatchEventName::OnNewLevel,
                                                 &NewLevelListener::OnNewLevel);
    }
    void OnNewLevel(int newLevel) { level = newLevel; }
};

// The persistent objects the keys work on (top canvas, settings popup, sound, the controls) and a
// match of level 2 played by hand.
struct KeysWorld : MatchWorld {
    InputSystem& input = InputSystem::Get();

    // Builds the persistent objects under one top canvas before the match scene is loaded. The
    // platform flag is set first, so everything created here starts up as on a desktop.
    explicit KeysWorld(const std::string& scene = "Game") {
        Application::isMobilePlatform = false;
        GameObject& topGo = Engine::Get().CreateObject("TopCanvas");
        topGo.AddComponent<UIRect>();
        topGo.AddComponent<Canvas>().sortingOrder = 100;
        topGo.AddComponent<TopCanvas>().dontDestroyOnLoad = true;
        AddSoundAndSettingsToPersistent(topGo.transform());
        AddDesktopControlsToPersistent(topGo.transform());
        // Runs the pending Awake calls now, so the persistent objects are ready before the scene
        // loads.
        Engine::Get().FlushAwake();
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and a
        // constructor cannot use it. The autopilot is off so that the fed input steers the leader.
        EXPECT_TRUE(Load(2, 7, /*autopilot=*/false, scene));
    }

    // A key goes down before one frame and up before the next, as a quick press through the window.
    void Press(KeyCode key) {
        // Takes two frames, one with the key down and one after its release; modifiers are fed
        // separately around the call.
        input.FeedKey(key, true);
        Step();
        input.FeedKey(key, false);
        Step();
    }
    // Frames until pred holds, bounded by frames rather than game time, which a pause stops.
    bool Until(const std::function<bool()>& pred, double seconds) {
        // Counts 60 frames to the second, so 10.0 allows 600 steps. The condition is tested before
        // each step, so one that already holds costs no frame, and once more after the last step.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    bool MissionShown() { return gc().popupMission && gc().popupMission->activeInHierarchy(); }
    bool WaitForMission() { return Until([this] { return MissionShown(); }, 10.0); }
    PopupSettings& settings() { return *DesktopControls::Settings(); }
    bool SettingsOpen() { return settings().gameObject().activeInHierarchy(); }
    SettingData& switches() { return save().GetSettingData(); }
    // A listener that outlives the scene loads the buttons set off (they finish within the frame).
    template <class T> T& Spawn() {
        GameObject& go = Engine::Get().CreateObject("listener");
        // Must happen before a button loads a new scene, or the listener would be destroyed with
        // the old one.
        Engine::Get().DontDestroyOnLoad(go);
        T& t = go.AddComponent<T>();
        // Awake does the subscribing, so it has to run before the caller triggers an event.
        Engine::Get().FlushAwake();
        return t;
    }
    glm::vec3 LeaderAt() { return team(0).mainAnt->transform().position(); }
};

TEST(DesktopKeys, EnterConfirmsTheMissionAndEscapeOpensAndClosesTheSettingsOnlyDuringPlay) {
    KeysWorld w;
    ASSERT_TRUE(w.WaitForMission());
    w.Press(KeyCode::Escape);
    EXPECT_FALSE(w.SettingsOpen()) << "the mission popup closes only through its button";
    // Alt stays down around the whole press, so Return arrives as Alt+Enter.
    w.input.FeedKey(KeyCode::LeftAlt, true);
    w.Press(KeyCode::Return);
    w.input.FeedKey(KeyCode::LeftAlt, false);
    EXPECT_TRUE(w.MissionShown()) << "Alt+Enter is the full-screen key";

    w.Press(KeyCode::Return);
    EXPECT_FALSE(w.MissionShown());
    EXPECT_FALSE(w.gc().waitingForMission());
    // Play may start some frames after the popup closes, so the pause key and steering are tried
    // once canUpdate turns true.
    ASSERT_TRUE(w.Until([&] { return w.gc().canUpdate(); }, 5.0));

    w.Press(KeyCode::Escape);
    EXPECT_TRUE(w.SettingsOpen());
    EXPECT_EQ(Time::timeScale, 0.f);
    w.Press(KeyCode::Space);  // the settings have no main button: nothing else is pressed behind them
    EXPECT_TRUE(w.SettingsOpen());
    w.Press(KeyCode::Escape);
    EXPECT_FALSE(w.SettingsOpen());
    EXPECT_EQ(Time::timeScale, 1.f);

    // The steering keys already drive the leader; they still do with the controls in place.
    glm::vec3 before = w.LeaderAt();
    w.input.FeedKey(KeyCode::RightArrow, true);
    w.Advance(1.0);
    w.input.FeedKey(KeyCode::RightArrow, false);
    EXPECT_GT(w.LeaderAt().x - before.x, 1.0f);
}

TEST(DesktopKeys, TabMovesAFocusRingOverTheButtonsAndEnterPressesTheOneInFocus) {
    KeysWorld w;
    ASSERT_TRUE(w.WaitForMission());
    EXPECT_EQ(DesktopControls::focused(), nullptr) << "no ring until Tab is pressed";
    w.Advance(1.0);  // the popup has scaled in
    w.Press(KeyCode::Tab);
    Selectable* first = DesktopControls::focused();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->transform().Find("FocusRing")) << "the focused button carries the ring";
    // The mission popup holds the screen: Tab stays among its buttons, and wraps both ways.
    for (Transform* t = &first->transform(); t; t = t->parent()) {
        // Walks up from the focused button; meeting the popup ends the loop, and reaching a root
        // without it fails the test.
        if (t == &w.gc().popupMission->transform()) break;
        ASSERT_NE(t->parent(), nullptr) << "the focus left the open popup";
    }
    std::vector<Selectable*> seen{first};
    for (int i = 0; i < 8; ++i) {
        w.Press(KeyCode::Tab);
        seen.push_back(DesktopControls::focused());
    }
    // The search starts after index 0 to find the first return to the starting button, which gives
    // the cycle length. With three buttons that is 3, and eight Tabs end on seen[8 % 3], the
    // button at index 2.
    EXPECT_EQ(seen.back(), seen[8 % (std::find(seen.begin() + 1, seen.end(), first) - seen.begin())])
        << "Tab comes round to the first button again";
    w.input.FeedKey(KeyCode::LeftShift, true);
    w.Press(KeyCode::Tab);
    w.input.FeedKey(KeyCode::LeftShift, false);
    // seen ends with the button in focus before this press, so one step back is the entry before
    // it.
    EXPECT_EQ(DesktopControls::focused(), seen[seen.size() - 2]) << "Shift+Tab steps back";

    // Enter presses the button in focus; with the confirm button in focus the mission closes.
    while (DesktopControls::focused() && DesktopControls::focused()->gameObject().name != "ConfirmButton")
        w.Press(KeyCode::Tab);
    w.Press(KeyCode::Return);
    EXPECT_FALSE(w.MissionShown());
    ASSERT_TRUE(w.Until([&] { return w.gc().canUpdate(); }, 5.0));
    EXPECT_EQ(DesktopControls::focused(), nullptr) << "a ring on a button that went away is gone with it";
    w.Press(KeyCode::Tab);
    ASSERT_TRUE(DesktopControls::focused()) << "during play the HUD's buttons take the focus";
}

TEST(DesktopKeys, MMutesBothThroughTheSwitchesAndTheRecordKeepsThemAtTheNextSavePoint) {
    KeysWorld w;
    ASSERT_TRUE(w.WaitForMission());
    SliderButton& music = *w.settings().musicSliderButton;
    SliderButton& effects = *w.settings().audioSliderButton;
    ASSERT_TRUE(w.switches().isBgmOn && w.switches().isSfxOn);

    struct Step {
        const char* what;
        bool musicBefore, effectsBefore, musicAfter, effectsAfter;
    };
    // Covers the four combinations: M turns both on only when both are off, and otherwise turns
    // both off.
    const Step steps[] = {
        {"both on: both off", true, true, false, false},
        {"both off: both on", false, false, true, true},
        {"music off alone: effects go too", false, true, false, false},
        {"effects off alone: music goes too", true, false, false, false},
    };
    // Rows run in order on the same world: row one leaves both off, which row two needs, while row
    // three has to click music off first. A switch is clicked just where its state differs,
    // because OnClick flips it.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Set the starting state through the switches, as a click would.
        if ((music.State() == SLIDER_STATE::ON) != s.musicBefore) music.OnClick();
        if ((effects.State() == SLIDER_STATE::ON) != s.effectsBefore) effects.OnClick();
        ASSERT_EQ(w.switches().isBgmOn, s.musicBefore);
        ASSERT_EQ(w.switches().isSfxOn, s.effectsBefore);
        w.Press(KeyCode::M);
        EXPECT_EQ(w.switches().isBgmOn, s.musicAfter);
        EXPECT_EQ(w.switches().isSfxOn, s.effectsAfter);
        EXPECT_EQ(music.State() == SLIDER_STATE::ON, s.musicAfter) << "the switch shows its setting";
        EXPECT_EQ(effects.State() == SLIDER_STATE::ON, s.effectsAfter);
        EXPECT_EQ(SoundController::Instance()->MusicSource->isPlaying(), s.musicAfter);
    }
    EXPECT_FALSE(w.SettingsOpen()) << "muting does not open the popup";

    // The record reaches storage at the next save point (the app's pause), not before.
    const std::string stored = Prefs::GetString("save");
    // Pausing and resuming the app is the save point; the last row left both switches off, so that
    // is what the stored record must say.
    Engine::Get().SendApplicationPause(true);
    Engine::Get().SendApplicationPause(false);
    auto reread = SaveData::FromJson(Prefs::GetString("save"), nullptr);
    ASSERT_TRUE(reread);
    EXPECT_FALSE(reread->GetSettingData().isBgmOn);
    EXPECT_FALSE(reread->GetSettingData().isSfxOn);
    EXPECT_NE(stored, Prefs::GetString("save"));
}

TEST(DesktopKeys, EnterPressesNextLevelOnlyOnceTheResultShowsIt) {
    KeysWorld w;
    ASSERT_TRUE(w.WaitForMission());
    w.Press(KeyCode::Return);
    ASSERT_TRUE(w.Until([&] { return w.gc().canUpdate(); }, 5.0));
    // Ends the match directly instead of playing it out; the result popup then needs frames to
    // appear and more to show its next-level button.
    w.gc().Win();
    PopupResult* result = w.gc().popupResult.get();
    ASSERT_TRUE(result);
    ASSERT_TRUE(w.Until([&] { return result->gameObject().activeInHierarchy(); }, 10.0));
    w.Press(KeyCode::Return);
    EXPECT_FALSE(result->nextLvButton->activeInHierarchy());
    EXPECT_TRUE(result->gameObject().activeInHierarchy()) << "nothing to press yet";
    w.Press(KeyCode::Escape);
    EXPECT_FALSE(w.SettingsOpen()) << "the result popup holds the screen";

    ASSERT_TRUE(w.Until([&] { return result->nextLvButton->activeInHierarchy(); }, 10.0));
    // Has to exist before the button is pressed, because the announcement and the scene reload
    // happen during that press.
    NewLevelListener& told = w.Spawn<NewLevelListener>();
    // Removing the record first proves that what is read back below was written by this button
    // press.
    Prefs::DeleteKey("save");
    w.Press(KeyCode::Space);
    EXPECT_EQ(told.level, 3) << "Next level was pressed: it announces the level the win raised";
    auto stored = SaveData::FromJson(Prefs::GetString("save"), nullptr);
    ASSERT_TRUE(stored) << "Next level saves the record before it reloads the game";
    EXPECT_EQ(stored->level, 3);
}

TEST(DesktopKeys, FocusLossPausesARunningMatchUntilTheSettingsClose) {
    KeysWorld w;
    ASSERT_TRUE(w.WaitForMission());
    Engine::Get().SendApplicationPause(true);
    w.Step(2);
    Engine::Get().SendApplicationPause(false);
    EXPECT_FALSE(w.SettingsOpen()) << "no match runs behind the mission popup";

    w.Press(KeyCode::Return);
    ASSERT_TRUE(w.Until([&] { return w.gc().canUpdate(); }, 5.0));
    Engine::Get().SendApplicationPause(true);
    w.Step(2);
    Engine::Get().SendApplicationPause(false);
    w.Step(30);
    EXPECT_TRUE(w.SettingsOpen());
    EXPECT_EQ(Time::timeScale, 0.f) << "the bots do not play on while the player is away";
    w.Press(KeyCode::Escape);
    EXPECT_EQ(Time::timeScale, 1.f);
}

TEST(DesktopKeys, ChipsAndTheHintTellTheKeysOfTheDeviceInUse) {
    KeysWorld w;
    ASSERT_TRUE(w.WaitForMission());
    w.Step();  // the popup's first frame
    KeyBinding* confirm = nullptr;
    for (KeyBinding* k : Engine::Get().FindObjectsOfType<KeyBinding>())
        if (k->action == DesktopAction::Confirm) confirm = k;
    ASSERT_TRUE(confirm);
    KeysHint* hint = Engine::Get().FindObjectOfType<KeysHint>();
    ASSERT_TRUE(hint);

    EXPECT_EQ(DesktopControls::deviceInUse(), InputDevice::Keyboard) << "a desktop has a keyboard";
    EXPECT_TRUE(confirm->chip->activeSelf());
    EXPECT_EQ(confirm->chipText->text, "Enter");
    EXPECT_NE(hint->text->text.find("WASD"), std::string::npos);

    // A pushed stick alone switches the device to the pad, without a button, and the prompts
    // change with it.
    GamepadSystem::Get().FeedStick({0.f, 0.9f});
    w.Step(2);
    EXPECT_EQ(DesktopControls::deviceInUse(), InputDevice::Gamepad);
    EXPECT_EQ(confirm->chipText->text, "A");
    EXPECT_NE(hint->text->text.find("Left stick"), std::string::npos);
    // Centres the stick again, so a held deflection does not compete with the pointer input that
    // follows.
    GamepadSystem::Get().FeedStick({0.f, 0.f});

    w.input.FeedPointer(PointerPhase::Down, 10, 10);
    w.Step();
    w.input.FeedPointer(PointerPhase::Up, 10, 10);
    w.Step();
    EXPECT_EQ(DesktopControls::deviceInUse(), InputDevice::Pointer);
    EXPECT_FALSE(confirm->chip->activeSelf());
    EXPECT_EQ(hint->text->text, "");

    w.Press(KeyCode::W);
    EXPECT_EQ(DesktopControls::deviceInUse(), InputDevice::Keyboard);
    EXPECT_TRUE(confirm->chip->activeSelf());
}

TEST(DesktopKeys, TheTutorialShowsTheSteeringKeysBesideTheDragHint) {
    KeysWorld w("Tutorial");
    w.Step(2);
    KeysHint* hint = Engine::Get().FindObjectOfType<KeysHint>();
    ASSERT_TRUE(hint);
    // The hint is looked up by type, so its parent is what proves that it sits in the drag guide.
    EXPECT_EQ(hint->gameObject().transform().parent()->gameObject().name, "HandGuide");
    EXPECT_NE(hint->text->text.find("arrow keys"), std::string::npos);
}

// ---- a real (virtual) controller through SDL

TEST(DesktopPad, AVirtualControllerConfirmsSteersPausesAndMayBeUnpluggedMidMatch) {
    // Kept for the end, where the subsystem is quit only if this start succeeded.
    const bool sdl = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    {
        // The inner scope destroys the pad first and then the world, both before SDL's controller
        // subsystem is shut down below.
        KeysWorld w;
        if (!sdl || !GamepadSystem::Get().Start()) GTEST_SKIP() << "SDL's game controllers do not start";
        VirtualPad pad("Virtual match pad");
        if (!pad.attached()) GTEST_SKIP() << "SDL has no virtual controllers: " << SDL_GetError();
        ASSERT_TRUE(w.WaitForMission());
        ASSERT_EQ(GamepadSystem::Get().connectedCount(), 1);

        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        w.Step();
        pad.Button(SDL_CONTROLLER_BUTTON_A, false);
        w.Step();
        EXPECT_FALSE(w.MissionShown()) << "A presses the mission's Play";
        ASSERT_TRUE(w.Until([&] { return w.gc().canUpdate(); }, 5.0));

        // Half a push down the screen still moves at full speed: the stick sets the heading.
        glm::vec3 before = w.LeaderAt();
        // The stick's y is positive upward, so -0.5 is half a push down; it must move the leader
        // along negative z with x nearly unchanged.
        pad.Stick(0.f, -0.5f);
        w.Advance(1.0);
        EXPECT_LT(w.LeaderAt().z - before.z, -1.5f) << "down the screen is toward the camera";
        EXPECT_NEAR(w.LeaderAt().x, before.x, 0.3f);

        pad.Button(SDL_CONTROLLER_BUTTON_START, true);
        w.Step();
        pad.Button(SDL_CONTROLLER_BUTTON_START, false);
        w.Step();
        EXPECT_TRUE(w.SettingsOpen());
        pad.Button(SDL_CONTROLLER_BUTTON_B, true);
        w.Step();
        pad.Button(SDL_CONTROLLER_BUTTON_B, false);
        w.Step();
        EXPECT_FALSE(w.SettingsOpen());
        EXPECT_EQ(Time::timeScale, 1.f);

        // Unplugged while steering: the leader stops and the match plays on.
        pad.Stick(1.f, 0.f);
        w.Step(10);
        pad.Detach();
        // Two frames let the unplugging take effect before the leader's resting position is taken.
        w.Step(2);
        before = w.LeaderAt();
        w.Advance(1.0);
        EXPECT_EQ(GamepadSystem::Get().connectedCount(), 0);
        EXPECT_LT(glm::length(w.LeaderAt() - before), 0.05f);
        EXPECT_TRUE(w.gc().canUpdate());
        // Game time must advance by nearly the full two seconds; a pause triggered by the
        // unplugging would hold it back.
        const double t = Time::timeAsDouble;
        w.Advance(2.0);
        EXPECT_GT(Time::timeAsDouble, t + 1.9);
    }
    if (sdl) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
