// The persistent sound controller and settings popup inside a real headless match: the pause shows the
// popup, closing it resumes play, and the player's pick-ups, deliveries and nest level-ups give their
// pulses and sound.
#include <gtest/gtest.h>

#include <algorithm>

#include "startup/scene_controller.h"
#include "match/game_controller.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "scenes/match_runner.h"
#include "sound_fixture.h"
#include "ui/popup_settings.h"
#include "sound/vibration.h"

namespace {
struct SoundInAMatch : SoundWorld {
    MatchRunner runner;
    PopupSettings* popup = nullptr;

    void SetUp() override {
        Engine::Get().DontDestroyOnLoad(save->gameObject());
        ASSERT_TRUE(MatchRunner::EnsurePersistent());
        GameObject& topGo = UIFactory::CreateCanvas("TopCanvas", 100);
        topGo.AddComponent<TopCanvas>().dontDestroyOnLoad = true;
        AddSoundAndSettingsToPersistent(topGo.transform());
        Engine::Get().FlushAwake();
        popup = dynamic_cast<PopupSettings*>(TopCanvas::Instance()->popupSettings.get());
        ASSERT_NE(popup, nullptr);

        MatchRunOptions o;
        o.level = 1;
        o.seed = 7;
        ASSERT_TRUE(runner.Load(o));
        ASSERT_TRUE(runner.RunUntil([] { return GameController::Instance()->canUpdate(); }, 15.0));
    }
    int Count(const char* kind, int ms) const {
        return static_cast<int>(std::count_if(vibrator->calls.begin(), vibrator->calls.end(),
                                              [&](auto& c) { return c.kind == kind && c.milliseconds == ms; }));
    }
};

TEST_F(SoundInAMatch, PauseShowsTheSettingsAndClosingThemResumesPlay) {
    SoundController* sound = SoundController::Instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->MusicSource->isPlaying());  // across the scene load

    GameController::Instance()->Pause();
    EXPECT_TRUE(popup->gameObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(Time::timeScale, 0.f);
    double pausedAt = Time::timeAsDouble;
    runner.Step(40);
    EXPECT_EQ(Time::timeAsDouble, pausedAt);

    ASSERT_TRUE(UISystem::Get().Click(SettingsNames::kSfxSwitch));
    EXPECT_FALSE(Settings().isSfxOn);
    ASSERT_TRUE(UISystem::Get().Click(SettingsNames::kCloseButton));
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale, 1.f);
    runner.Step(10);
    EXPECT_GT(Time::timeAsDouble, pausedAt);
}

TEST_F(SoundInAMatch, PickUpsPulseDeliveriesBuzzAndLevelUpsSound) {
    AudioSource& effects = *SoundController::Instance()->EffectsSource;
    bool levelUpSound = false;
    ASSERT_TRUE(runner.RunUntil(
        [&] {
            // No button is pressed meanwhile, so an effect now is the nest's level-up, at its row's volume.
            levelUpSound = levelUpSound || (effects.isPlaying() && effects.volume == 0.8f);
            return levelUpSound && Count("pattern", 0) > 0;
        },
        90.0));
    EXPECT_GT(Count("pulse", Vibration::kPeekMilliseconds), 0);

    // With vibration off the match gives no pulse at all.
    Settings().isVibrateOn = false;
    vibrator->calls.clear();
    runner.Step(600);
    EXPECT_TRUE(vibrator->calls.empty());
}
}  // namespace
