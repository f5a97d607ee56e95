#pragma once
// A headless world with a save controller on an in-memory store, a recording vibrator on a phone, and
// the sound controller as the persistent scene builds it.
#include <gtest/gtest.h>

#include <memory>

#include "app/save_controller.h"
#include "platform/audio/audio_system.h"
#include "platform/sdk/vibrator.h"
#include "platform/storage/settings_store.h"
#include "support/test_world.h"
#include "ui/settings_scene_hook.h"
#include "sound/sound_controller.h"
#include "sound/synth_library.h"

struct SoundWorld : ::testing::Test {
    TestWorld world;
    SaveController* save = nullptr;
    RecordingVibrator* vibrator = nullptr;

    SoundWorld() {
        Prefs::Close();
        Prefs::DeleteAll();
        SaveController::firstSkinName = [] { return std::string("Classic"); };
        save = &world.Spawn<SaveController>("SaveController");
        InstallVibrator(std::make_unique<RecordingVibrator>());
        Application::isMobilePlatform = true;
    }
    ~SoundWorld() override {
        VibratorDevice::Install(nullptr);
        Application::isMobilePlatform = false;
        Prefs::DeleteAll();
    }

    template <class V> V& InstallVibrator(std::unique_ptr<V> v) {
        V& ref = *v;
        vibrator = &ref;
        VibratorDevice::Install(std::move(v));
        return ref;
    }

    SettingData& Settings() { return save->GetSaveData().GetSettingData(); }

    // Built, woken and started (its Start runs in the first frame), its sounds made.
    SoundController& Sound() {
        SynthLibrary::WaitUntilReady();
        SoundController& sc = BuildSoundController();
        Engine::Get().FlushAwake();
        world.Step();
        return sc;
    }

    static int Voices() { return AudioSystem::Get().activeVoiceCount(); }
};
