// The persistent sound controller and settings popup inside a real headless match: the pause shows the
// popup, closing it resumes play, and the player's pick-ups, deliveries and nest level-ups give their
// pulses and sound, and the small feedback of play (pick-up, delivery, full team, recruit, theft) sounds
// for the player's own team only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "ants/my_main_ant.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "startup/scene_controller.h"
#include "match/game_controller.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "scenes/match_runner.h"
#include "sound_fixture.h"
#include "ui/popup_settings.h"
#include "sound/vibration.h"
#include "platform/ui/text_mesh_3d.h"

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

// The feedback rows of the effect table by their volumes (each row's is its own), as the channels play them.
struct HeardSounds {
    std::map<float, const char*> byVolume{
        {0.35f, "pick_up"}, {0.55f, "delivery"}, {0.5f, "team_full"}, {0.52f, "recruit"}, {0.45f, "theft"}};
    std::map<std::string, int> heard;
    float last[2] = {-1.f, -1.f};
    // After a frame: a channel whose volume changed to a row's while playing has just started that row.
    void Look() {
        SoundController* sc = SoundController::Instance();
        AudioSource* ch[2] = {sc->EffectsSource.get(), sc->BackUpEffectSource.get()};
        for (int i = 0; i < 2; ++i) {
            if (!ch[i] || !ch[i]->isPlaying()) {
                last[i] = -1.f;
                continue;
            }
            if (ch[i]->volume != last[i])
                if (auto it = byVolume.find(ch[i]->volume); it != byVolume.end()) ++heard[it->second];
            last[i] = ch[i]->volume;
        }
    }
};

TEST_F(SoundInAMatch, PlayersPickUpsAndDeliveriesSoundAndTheFullTeamRecruitsAndTheftsToo) {
    HeardSounds ears;
    ASSERT_TRUE(runner.RunUntil(
        [&] {
            ears.Look();
            return ears.heard["pick_up"] > 0 && ears.heard["delivery"] > 0;
        },
        90.0))
        << "a match of the autopilot picks up and delivers";

    MyMainAnt* leader = Engine::Get().FindObjectOfType<MyMainAnt>();
    ASSERT_NE(leader, nullptr);
    ASSERT_TRUE(leader->team && leader->team->IsMe());
    const std::map<std::string, int> before = ears.heard;
    auto after = [&](const std::function<void()>& act, int frames = 2) {
        for (int i = 0; i < 20; ++i) runner.Step(), ears.Look();  // past every sound's gap
        ears.heard.clear();
        act();
        for (int i = 0; i < frames; ++i) runner.Step(), ears.Look();
        return ears.heard;
    };
    // Rivals among themselves make no sound; the player's recruit and thefts either way do.
    EXPECT_TRUE(after([] { MatchEvents::Theft(Faction::TEAM_2, Faction::TEAM_3, 1); }).empty());
    EXPECT_TRUE(after([] { MatchEvents::Recruit(Faction::TEAM_2, Faction::NONE); }).empty());
    EXPECT_EQ(after([] { MatchEvents::Recruit(Faction::TEAM_1, Faction::NONE); })["recruit"], 1);
    EXPECT_EQ(after([] { MatchEvents::Theft(Faction::TEAM_1, Faction::TEAM_2, 1); })["theft"], 1);
    vibrator->calls.clear();
    EXPECT_EQ(after([] { MatchEvents::Theft(Faction::TEAM_2, Faction::TEAM_1, 1); })["theft"], 1);
    EXPECT_EQ(Count("pulse", Vibration::kPopMilliseconds), 0) << "a theft won is heard, not felt";

    // The team at its limit: a knock as the full tag shows, once until it fills again.
    auto full = after([&] { leader->isTeamFullSugar = false; }, 1);
    full = after([&] { leader->OnTeamFullSugar(true); });
    EXPECT_EQ(full["team_full"], 1);
    EXPECT_TRUE(after([] {}).empty()) << "still full: no second knock";

    // The effects switch silences all of it.
    Settings().isSfxOn = false;
    EXPECT_TRUE(after([] { MatchEvents::Recruit(Faction::TEAM_1, Faction::NONE); }).empty());
}
}  // namespace
