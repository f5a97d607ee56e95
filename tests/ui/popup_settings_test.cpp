/*
 * These tests run the settings popup without a window, through the same hook that adds it and the
 * sound controller to the persistent scene. The fixture builds the scene, steps the world once and
 * opens the popup. Presses then go by object name through the UI system, and the results are read
 * from the shared settings, the music source, the time scale and the saved text. Settings a test
 * wants shown must be written before the popup first opens. The last test drives a bare switch
 * without the popup.
 */
#include <gtest/gtest.h>

#include "startup/scene_controller.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "sound/sound_fixture.h"
#include "ui/button_sound.h"
#include "ui/popup_settings.h"

namespace {
// The persistent scene's part of it: a top canvas with the hook's sound controller and settings popup.
struct SettingsPopup : SoundWorld {
    TopCanvas* top = nullptr;
    PopupSettings* popup = nullptr;
    SoundController* sound = nullptr;

    // The sound controller and the popup are looked up only after awakening and one step. The cast
    // leaves `popup` null if the canvas holds another kind of popup, which the first test asserts
    // against.
    void Build() {
        GameObject& topGo = UIFactory::CreateCanvas("TopCanvas", 100);
        top = &topGo.AddComponent<TopCanvas>();
        AddSoundAndSettingsToPersistent(topGo.transform());
        Engine::Get().FlushAwake();
        world.Step();
        sound = SoundController::Instance();
        popup = dynamic_cast<PopupSettings*>(top->popupSettings.get());
    }
    // Advances a tenth of a second beyond the scale-in, so that the popup has its full size when a
    // test presses or measures it.
    void Open() {
        popup->Show();
        world.Advance(BasePopup::kScaleInSeconds + 0.1);
    }
    bool Click(const std::string& name) { return UISystem::Get().Click(name); }
    // Holds only if the state and both faces agree: the face of the wanted state is active and the
    // other is not. A switch that changed its state but not its picture fails here.
    static bool Shows(SliderButton& s, SLIDER_STATE want) {
        bool on = want == SLIDER_STATE::ON;
        return s.State() == want && s.onState->activeSelf() == on && s.offState->activeSelf() == !on;
    }
};

TEST_F(SettingsPopup, TheHookBuildsAWiredPopupUnderTheTopCanvasHiddenAtFirst) {
    Build();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->gameObject().dontDestroyOnLoad());
    EXPECT_TRUE(sound->MusicSource->isPlaying());
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_EQ(popup->transform().parent(), &top->transform());
    // A hidden popup must not take presses, or its buttons would work from behind the game.
    for (const std::string& name : {SettingsNames::kMusicSwitch, SettingsNames::kSfxSwitch,
                                    SettingsNames::kVibrationSwitch, SettingsNames::kCloseButton}) {
        EXPECT_FALSE(Click(name)) << name << " is pressable while the popup is hidden";
    }
    Open();
    // The three switches and the close button; a fifth button, or one without its click sound,
    // fails the test.
    std::vector<Button*> buttons = popup->gameObject().GetComponentsInChildren<Button>();
    EXPECT_EQ(buttons.size(), 4u);
    for (Button* b : buttons) EXPECT_NE(b->GetComponent<ButtonSound>(), nullptr) << b->gameObject().name;
}

TEST_F(SettingsPopup, FirstShowingGivesEachSwitchItsSettingAndChangesNothing) {
    // Neighbouring settings differ, so a switch wired to the next one's setting would show the
    // wrong face. They are written before Build so that the music finds itself switched off.
    Settings() = SettingData{false, true, false};
    Build();
    Open();
    EXPECT_TRUE(Shows(*popup->musicSliderButton, SLIDER_STATE::OFF));
    EXPECT_TRUE(Shows(*popup->audioSliderButton, SLIDER_STATE::ON));
    EXPECT_TRUE(Shows(*popup->vibraSliderButton, SLIDER_STATE::OFF));
    EXPECT_FALSE(Settings().isBgmOn);
    EXPECT_TRUE(Settings().isSfxOn);
    EXPECT_FALSE(Settings().isVibrateOn);
    EXPECT_FALSE(sound->MusicSource->isPlaying());

    // Set up once: reopening does not read the settings again.
    popup->Hide();
    // Changed behind the popup's back: were the settings read again on opening, the switch would
    // now show OFF.
    Settings().isSfxOn = false;
    Open();
    EXPECT_TRUE(Shows(*popup->audioSliderButton, SLIDER_STATE::ON));
}

TEST_F(SettingsPopup, SwitchesFlipTheirSettingsWhichAreSavedAtTheNextSavePoint) {
    Build();
    Open();
    // Writes the three settings while they are still on, so the check after the presses has an old
    // save to find.
    save->Save();
    // Lets the music play for a second, so that starting again from the beginning can later be
    // told from resuming where it stopped.
    world.Advance(1.0);
    AudioSource& music = *sound->MusicSource;

    ASSERT_TRUE(Click(SettingsNames::kMusicSwitch));
    EXPECT_FALSE(Settings().isBgmOn);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(Shows(*popup->musicSliderButton, SLIDER_STATE::OFF));
    ASSERT_TRUE(Click(SettingsNames::kSfxSwitch));
    EXPECT_FALSE(Settings().isSfxOn);
    ASSERT_TRUE(Click(SettingsNames::kVibrationSwitch));
    EXPECT_FALSE(Settings().isVibrateOn);
    EXPECT_TRUE(Shows(*popup->vibraSliderButton, SLIDER_STATE::OFF));

    // Only in memory until the app is paused (or resumed, or quits).
    EXPECT_NE(Prefs::GetString("save").find(R"("isBgmOn":true,"isSfxOn":true,"isVibrateOn":true)"),
              std::string::npos);
    // The pause is a save point: the same three settings must now be found as false in the stored
    // text.
    Engine::Get().SendApplicationPause(true);
    EXPECT_NE(Prefs::GetString("save").find(R"("isBgmOn":false,"isSfxOn":false,"isVibrateOn":false)"),
              std::string::npos);

    world.Advance(0.5);
    ASSERT_TRUE(Click(SettingsNames::kMusicSwitch));
    EXPECT_TRUE(Settings().isBgmOn);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_LT(music.time(), 0.05f);  // from its beginning
    EXPECT_TRUE(Shows(*popup->musicSliderButton, SLIDER_STATE::ON));
}

TEST_F(SettingsPopup, ClosingAlwaysSetsTheTimeScaleToOne) {
    Build();
    // Stopped, slowed and already normal: closing sets one whatever the scale was, rather than
    // restoring an earlier value.
    for (float paused : {0.f, 0.5f, 1.f}) {
        SCOPED_TRACE(paused);
        world.SetTimeScale(paused);
        Open();  // the scale-in runs on unscaled time
        EXPECT_FLOAT_EQ(popup->scaleContent->localScale().x, 1.f);
        ASSERT_TRUE(Click(SettingsNames::kCloseButton));
        EXPECT_FALSE(popup->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
    }
}

TEST_F(SettingsPopup, AHeldSwitchIsTheSelectedObjectUntilReleased) {
    Build();
    Open();
    auto& ui = UISystem::Get();
    // The node's rectangle is read directly below, so the layout has to be up to date first.
    ui.UpdateLayout();
    GameObject& sw = popup->vibraSliderButton->gameObject();
    glm::vec2 at = ui.FindNode(sw)->screenRect.center();
    ui.PointerDown(at);
    EXPECT_EQ(ui.selectedGameObject(), &sw);
    ui.PointerUp(at);
    EXPECT_EQ(ui.selectedGameObject(), nullptr);
}

TEST(SliderButton, EverySetCallsBackAndShowsBothPairs) {
    TestWorld world;
    auto& sw = world.Spawn<SliderButton>("Switch");
    auto& eng = Engine::Get();
    GameObject* faces[4];
    for (auto*& f : faces) f = &eng.CreateObject("face", &sw.transform());
    sw.onState.Reset(faces[0]);
    sw.offState.Reset(faces[1]);
    sw.onState2.Reset(faces[2]);
    sw.offState2.Reset(faces[3]);
    // Counts the callbacks, so that a set without a change of state can be told from one that was
    // ignored.
    int calls = 0;
    sw.onStateSwitch = [&calls] { ++calls; };

    sw.SetState(SLIDER_STATE::OFF);
    sw.SetState(SLIDER_STATE::OFF);  // the same state still calls back
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(faces[0]->activeSelf());
    EXPECT_TRUE(faces[1]->activeSelf());
    EXPECT_FALSE(faces[2]->activeSelf());
    EXPECT_TRUE(faces[3]->activeSelf());
    // A click flips OFF to ON and goes through the same callback, the third so far.
    sw.OnClick();
    EXPECT_EQ(sw.State(), SLIDER_STATE::ON);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(faces[0]->activeSelf() && faces[2]->activeSelf());
    EXPECT_FALSE(faces[1]->activeSelf() || faces[3]->activeSelf());

    sw.onState2.Reset(nullptr);  // the second pair is optional
    sw.offState2.Reset(nullptr);
    sw.OnClick();
    EXPECT_EQ(sw.State(), SLIDER_STATE::OFF);
}
}  // namespace
