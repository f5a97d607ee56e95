#pragma once
// The day-0 funnel: first open, tutorial and the first ten levels, sent to both analytics services
// only on the day of the first launch.
//   TrackingManager::TrackDay0Event(GameConstant::TrackingKey::d0_tutorial_start);
//   TrackingManager::TrackLevelEnter(level);   // "d0_level{0}_enter", levels 1 to 10
//   TrackingManager::TrackLevelWin(level);     // "d0_level{0}_win", levels 1 to 10
#include <string>

#include "app/singleton.h"
#include "platform/core/coroutine.h"

class TrackingManager : public Singleton<TrackingManager> {
public:
    static inline const std::string CLASS_TAG = "[TrackingManager] ";
    static constexpr int kLastTrackedLevel = 10;

    void Start() override;
    // Records the first launch once per installation and sends "d0_first_open" when the cloud SDK is ready.
    Coroutine TrackFirstOpen();
    // Sends eventName to both analytics services if today is the launch day.
    static void TrackDay0Event(const std::string& eventName);
    // The level events of the funnel; levels outside 1 to 10 send nothing.
    static void TrackLevelEnter(int level);
    static void TrackLevelWin(int level);
};
