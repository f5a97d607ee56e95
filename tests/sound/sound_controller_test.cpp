/*
 * Exercises the sound controller on a headless world: which of its two effect channels a sound
 * takes, how a row of the sound table sets the volume, and how the music pauses, fades, changes
 * and obeys its setting. Most tests take a controller that is already woken and started, issue
 * commands, advance the world and then read the audio sources directly. Settings belong to the
 * save data and can be changed at any point in a test.
 */
#include <gtest/gtest.h>

#include "sound/synth_library.h"
#include "sound_fixture.h"

namespace {
using SoundControllerTest = SoundWorld;

TEST_F(SoundControllerTest, MusicPlaysFromTheSceneUnlessTheSettingIsOff) {
    SoundController& on = Sound();
    EXPECT_TRUE(on.MusicSource->isPlaying());
    EXPECT_FLOAT_EQ(on.MusicSource->volume, on.maximuBGMVolume);
    EXPECT_TRUE(on.MusicSource->loop);

    // The first controller must be gone before another is built, so that Instance() can be the new
    // one; the step lets the destruction take effect.
    Engine::Get().Destroy(on.gameObject());
    world.Step();
    // Set before the controller is built, because the music starts, or stays silent, as the
    // controller starts up.
    Settings().isBgmOn = false;
    SoundController& off = Sound();
    EXPECT_EQ(SoundController::Instance(), &off);
    EXPECT_FALSE(off.MusicSource->isPlaying());
}

TEST_F(SoundControllerTest, WithEffectsOffNothingPlaysAndTheMusicIsUntouched) {
    SoundController& sc = Sound();
    Settings().isSfxOn = false;
    // The music already holds a voice, so the test compares with this count rather than with zero.
    int before = Voices();
    sc.Play(SoundEnum::UPGRADE_NEST, true);
    sc.Play(SynthLibrary::Click(), true, 1.f, 1.f);
    EXPECT_EQ(Voices(), before);
    EXPECT_FALSE(sc.EffectsSource->isPlaying());
    EXPECT_FALSE(sc.BackUpEffectSource->isPlaying());
    EXPECT_TRUE(sc.MusicSource->isPlaying());
    EXPECT_FALSE(sc.MusicSource->isPaused());

    Settings().isSfxOn = true;  // read at every use
    sc.Play(SoundEnum::UPGRADE_NEST, false);
    EXPECT_TRUE(sc.EffectsSource->isPlaying());
}

TEST_F(SoundControllerTest, QuickEffectsTakeTheSecondChannelAndLayerThere) {
    SoundController& sc = Sound();
    auto clip = SynthLibrary::LevelUp();
    sc.Play(clip, false, 0.9f, 1.f);
    EXPECT_TRUE(sc.EffectsSource->isPlaying());
    EXPECT_FALSE(sc.BackUpEffectSource->isPlaying());

    sc.Play(clip, false, 0.7f, 1.f);
    EXPECT_TRUE(sc.BackUpEffectSource->isPlaying());
    // The first channel's volume is still that of its own sound, which shows the second call did
    // not touch it.
    EXPECT_FLOAT_EQ(sc.EffectsSource->volume, 0.9f);

    int before = Voices();
    sc.Play(clip, false, 0.3f, 1.5f);  // both busy: the second channel again, over its current sound
    // One voice more, not the same number: the new sound is laid over the one already on the
    // second channel instead of cutting it off.
    EXPECT_EQ(Voices(), before + 1);
    EXPECT_FLOAT_EQ(sc.BackUpEffectSource->volume, 0.3f);
    EXPECT_FLOAT_EQ(sc.BackUpEffectSource->pitch, 1.5f);
    EXPECT_FLOAT_EQ(sc.EffectsSource->volume, 0.9f);

    world.Advance(clip->length() + 0.1);  // the first channel is free again
    EXPECT_FALSE(sc.EffectsSource->isPlaying());
    sc.Play(clip, false, 0.5f, 1.f);
    EXPECT_TRUE(sc.EffectsSource->isPlaying());
    EXPECT_FLOAT_EQ(sc.EffectsSource->volume, 0.5f);
}

TEST_F(SoundControllerTest, TableRowsGiveTheirVolumeAndMissingNamesPlayNothing) {
    SoundController& sc = BuildSoundController();
    // The table is filled before the controller wakes, so this test builds it by hand instead of
    // calling Sound(), which would wake it first.
    sc.soundDatas = {
        {SoundEnum::WIN, SynthLibrary::Win(), -1.f},
        {SoundEnum::LOSE, SynthLibrary::Lose(), 0.4f},
        {SoundEnum::UPGRADE_NEST, SynthLibrary::LevelUp(), 0.2f},
        {SoundEnum::UPGRADE_NEST, SynthLibrary::LevelUp(), 0.6f},  // a later row replaces an earlier one
    };
    Engine::Get().FlushAwake();
    world.Step();

    struct Case {
        SoundEnum name;
        bool plays;
        float volume;
    };
    // A volume of -1 in the table stands for full volume, so WIN plays at 1. UPGRADE_NEST has rows
    // of 0.2 and 0.6 and plays at 0.6. BUTTON_CLICK and NONE have no row.
    for (Case c : {Case{SoundEnum::WIN, true, 1.f}, Case{SoundEnum::LOSE, true, 0.4f},
                   Case{SoundEnum::UPGRADE_NEST, true, 0.6f}, Case{SoundEnum::BUTTON_CLICK, false, 0.f},
                   Case{SoundEnum::NONE, false, 0.f}}) {
        SCOPED_TRACE(static_cast<int>(c.name));
        // Both channels are freed so that each case lands on the first one; a sound left over from
        // the previous case would send it to the second.
        sc.EffectsSource->Stop();
        sc.BackUpEffectSource->Stop();
        // No row uses this volume, so finding it unchanged afterwards proves the channel was left
        // alone.
        sc.EffectsSource->volume = 0.123f;
        sc.Play(c.name, false);
        EXPECT_EQ(sc.EffectsSource->isPlaying(), c.plays);
        if (c.plays) {
            EXPECT_FLOAT_EQ(sc.EffectsSource->volume, c.volume);
            EXPECT_FLOAT_EQ(sc.EffectsSource->pitch, 1.f);
        } else {
            EXPECT_FLOAT_EQ(sc.EffectsSource->volume, 0.123f);
        }
    }
    // A name without a row is passed over quietly, with no warning in the log.
    EXPECT_TRUE(world.log.Lines().empty());
}

TEST_F(SoundControllerTest, TheDuckPausesTheMusicAndFadesItBackOnUnscaledTime) {
    SoundController& sc = Sound();
    AudioSource& music = *sc.MusicSource;
    // Some playing time first, so that resuming can be told from starting over at zero.
    world.Advance(0.5);
    float playedBefore = music.time();
    sc.Play(SoundEnum::WIN, true);
    EXPECT_TRUE(music.isPaused());

    world.SetTimeScale(0);  // a paused game does not hold the duck
    // Counted from the WIN sound, the music is still paused at 1.4 s, runs again but nearly silent
    // at 1.55 s, is near 0.125 at 2.05 s and is back at full volume by 2.65 s.
    world.Advance(1.4);
    EXPECT_TRUE(music.isPaused());
    EXPECT_NEAR(music.time(), playedBefore, 0.02f);
    world.Advance(0.15);
    EXPECT_FALSE(music.isPaused());
    EXPECT_TRUE(music.isPlaying());
    EXPECT_LT(music.volume, 0.05f);
    world.Advance(0.5);
    EXPECT_NEAR(music.volume, 0.125f, 0.02f);
    world.Advance(0.6);
    EXPECT_FLOAT_EQ(music.volume, sc.maximuBGMVolume);
    EXPECT_GT(music.time(), playedBefore + 0.5f);  // resumed, not restarted
}

TEST_F(SoundControllerTest, TheMusicSwitchStopsAndRestartsFromTheBeginning) {
    SoundController& sc = Sound();
    AudioSource& music = *sc.MusicSource;
    world.Advance(2.0);
    EXPECT_GT(music.time(), 1.5f);

    sc.SwitchBGM();
    EXPECT_FALSE(Settings().isBgmOn);
    EXPECT_FALSE(music.isPlaying());
    sc.ResumeBGM();  // only with music on
    EXPECT_FALSE(music.isPlaying());

    sc.SwitchBGM();
    EXPECT_TRUE(Settings().isBgmOn);
    EXPECT_TRUE(music.isPlaying());
    // Two seconds had been played before the switch, so a position near zero means a fresh start
    // and not a resume.
    EXPECT_LT(music.time(), 0.05f);

    sc.SwitchSFX();
    EXPECT_FALSE(Settings().isSfxOn);
    sc.SwitchSFX();
    EXPECT_TRUE(Settings().isSfxOn);
}

TEST_F(SoundControllerTest, MusicCommandsFollowTheirRules) {
    SoundController& sc = Sound();
    AudioSource& music = *sc.MusicSource;
    auto other = SynthLibrary::Win();

    sc.PauseBGM();
    EXPECT_TRUE(music.isPaused());
    sc.ResumeBGM();
    EXPECT_TRUE(music.isPlaying());

    // A change of music fades out over 1 s first.
    sc.PlayBGM(other, false);
    // Halfway through the fade the old clip is still playing at half volume; the new one takes
    // over only once the fade is done, at full volume straight away.
    world.Advance(0.5);
    EXPECT_NE(music.clip, other);
    EXPECT_NEAR(music.volume, sc.maximuBGMVolume * 0.5f, 0.02f);
    world.Advance(0.55);
    EXPECT_EQ(music.clip, other);
    EXPECT_FLOAT_EQ(music.volume, sc.maximuBGMVolume);
    EXPECT_TRUE(music.isPlaying());

    // With music off the clip changes but stays silent; PlayMusic and PlayBGM() start it anyway.
    Settings().isBgmOn = false;
    // Turning the setting off directly does not go through the controller, so the music is stopped
    // here to give the next checks a silent start.
    sc.StopBGM();
    sc.PlayBGM(SynthLibrary::Tune(), true);
    // The second argument is true this time, and the clip has changed with no time advanced: there
    // is no fade to wait for.
    EXPECT_EQ(music.clip, SynthLibrary::Tune());
    EXPECT_FALSE(music.isPlaying());
    sc.PauseBGM();
    sc.PlayMusic(other);
    EXPECT_EQ(music.clip, other);
    EXPECT_TRUE(music.isPlaying());
    sc.StopBGM();
    EXPECT_FALSE(music.isPlaying());
    // UnMute also starts stopped music, although the music setting is still off.
    sc.UnMute();
    EXPECT_TRUE(music.isPlaying());
}
}  // namespace
