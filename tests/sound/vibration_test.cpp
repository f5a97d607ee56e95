/*
 * Plays the vibration calls against a recording vibrator, first directly and then through a button
 * click. The tests set the platform flag or the settings switches, trigger the feedback and read
 * back what the recorder holds. The click tests install a recorder that also samples the sound
 * sources at the moment of each pulse, so they can check the order of pulse and sound as well as
 * their presence.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "sound_fixture.h"
#include "ui/button_sound.h"
#include "sound/vibration.h"

namespace {
using VibrationTest = SoundWorld;

TEST_F(VibrationTest, PatternsPlayOnlyWithTheSwitchOnAndOnAPhone) {
    // The expected record of one call: a pulse carries its length and an empty timing, a pattern
    // carries its timing and a length of 0.
    struct Pattern {
        void (*play)();
        const char* kind;
        int milliseconds;
        std::vector<long> timing;
    };
    const Pattern patterns[] = {
        {&Vibration::VibratePop, "pulse", 50, {}},
        {&Vibration::VibratePeek, "pulse", 100, {}},
        {&Vibration::VibrateNope, "pattern", 0, {0, 50, 50, 50}},
    };
    // Four combinations of platform and switch, three patterns each: of the twelve plays, the
    // three with both flags true must record a call.
    for (bool mobile : {true, false}) {
        for (bool on : {true, false}) {
            Application::isMobilePlatform = mobile;
            Settings().isVibrateOn = on;
            for (const Pattern& p : patterns) {
                SCOPED_TRACE(::testing::Message() << p.kind << p.milliseconds << " mobile " << mobile << " on " << on);
                // The recorder lives through the whole loop, so without this the second pattern
                // would still see the first one's call.
                vibrator->calls.clear();
                p.play();
                if (!(mobile && on)) {
                    EXPECT_TRUE(vibrator->calls.empty());
                    continue;
                }
                ASSERT_EQ(vibrator->calls.size(), 1u);
                EXPECT_EQ(vibrator->calls[0].kind, p.kind);
                EXPECT_EQ(vibrator->calls[0].milliseconds, p.milliseconds);
                EXPECT_EQ(vibrator->calls[0].pattern, p.timing);
                EXPECT_EQ(vibrator->calls[0].repeat, -1);
            }
        }
    }
}

TEST_F(VibrationTest, InitPreparesTheVibratorOnAPhoneOnly) {
    Application::isMobilePlatform = false;
    Vibration::Init();
    EXPECT_TRUE(vibrator->calls.empty());
    Application::isMobilePlatform = true;
    Vibration::Init();
    ASSERT_EQ(vibrator->calls.size(), 1u);
    EXPECT_EQ(vibrator->calls[0].kind, "init");
}

// Notes whether the click sound had already started when the pulse came.
struct OrderVibrator : RecordingVibrator {
    std::vector<bool> soundBeforePulse;
    // Records first, then samples both effect sources; no sound controller counts as no sound.
    // Overriding this overload hides the base's others, which the using line brings back.
    void Vibrate(int ms) override {
        RecordingVibrator::Vibrate(ms);
        SoundController* sc = SoundController::Instance();
        soundBeforePulse.push_back(sc && (sc->EffectsSource->isPlaying() || sc->BackUpEffectSource->isPlaying()));
    }
    using RecordingVibrator::Vibrate;
};

struct ClickFeedback : SoundWorld {
    OrderVibrator* order = nullptr;
    SoundController* sound = nullptr;
    Button* button = nullptr;
    ClickFeedback() {
        order = &InstallVibrator(std::make_unique<OrderVibrator>());
        sound = &Sound();
        GameObject& canvas = UIFactory::CreateCanvas("Canvas");
        button = &UIFactory::CreateButton(canvas.transform(), "PlayButton", "Play", Colors::black);
        AddButtonSound(button->gameObject());
        AddButtonSound(button->gameObject());  // once per button however often it is asked
        world.Step();
    }
};

TEST_F(ClickFeedback, EveryClickPulsesThenSoundsInThatOrder) {
    int clicks = 0;
    // Assigned after the feedback was added, so the checks below also prove that assigning a
    // handler doesn't drop the feedback.
    button->onClick = [&clicks] { ++clicks; };  // the scene's own handler stays first
    ASSERT_TRUE(UISystem::Get().Click("PlayButton"));
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(order->calls.size(), 1u);
    EXPECT_EQ(order->calls[0].milliseconds, 50);
    // One sample, taken while neither source played; with the source playing after the click, this
    // proves the pulse came first.
    EXPECT_EQ(order->soundBeforePulse, std::vector<bool>{false});
    EXPECT_TRUE(sound->EffectsSource->isPlaying());
    EXPECT_FLOAT_EQ(sound->EffectsSource->volume, 0.6f);
    EXPECT_EQ(button->gameObject().GetComponents<ButtonSound>().size(), 1u);
}

TEST_F(ClickFeedback, SwitchesOffSilenceTheirHalfOfTheFeedback) {
    Settings().isVibrateOn = false;
    button->onClick.Invoke();
    EXPECT_TRUE(order->calls.empty());
    EXPECT_TRUE(sound->EffectsSource->isPlaying());

    // The first click's sound may still be playing and would spoil the last check.
    sound->EffectsSource->Stop();
    Settings().isVibrateOn = true;
    Settings().isSfxOn = false;
    button->onClick.Invoke();
    EXPECT_EQ(order->calls.size(), 1u);
    EXPECT_FALSE(sound->EffectsSource->isPlaying());
}

TEST_F(ClickFeedback, ARemovedFeedbackLeavesTheButtonQuiet) {
    Engine::Get().Destroy(*button->GetComponent<ButtonSound>());
    world.Step();
    button->onClick.Invoke();
    EXPECT_TRUE(order->calls.empty());
    EXPECT_FALSE(sound->EffectsSource->isPlaying());
}
}  // namespace
