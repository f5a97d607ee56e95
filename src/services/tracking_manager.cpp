/*
 * Sends first-day events to cloud analytics and event analytics alike. Start launches
 * TrackFirstOpen, which stamps day0 in the save data, waits for the cloud SDK, then logs the event
 * and saves. The level methods check their range, build an event name and go through
 * TrackDay0Event, which sends only while FBUtils::IsDay0 holds.
 */
#include "services/tracking_manager.h"

#include "app/fb_utils.h"
#include "app/game_constant.h"
#include "app/save_controller.h"
#include "platform/core/log.h"
#include "services/cloud_analytics_manager.h"
#include "services/event_analytics_manager.h"

namespace {
// The format is known only at run time, hence fmt::runtime; "d0_level{0}_enter" with level 3 gives
// "d0_level3_enter".
std::string LevelEvent(const std::string& format, int level) { return fmt::format(fmt::runtime(format), level); }
}  // namespace

void TrackingManager::Start() { StartCoroutine(TrackFirstOpen()); }

Coroutine TrackingManager::TrackFirstOpen() {
    auto* save = SaveController::Instance();
    if (!save) {
        Log::Error("{}no save controller: first open not tracked", CLASS_TAG);
        co_return;
    }
    SaveData& data = save->GetSaveData();
    // -1 means that no first launch is recorded yet.
    if (data.day0 != -1) co_return;
    // Stamped before the wait, so that another run of this routine in the meantime stops at the
    // check above.
    data.day0 = FBUtils::GetLocalTimeStamp();
    WaitUntil ready{[] { return CloudAnalyticsManager::isCloudReady(); }};  // named: GCC 12 awaitable bug
    co_await std::move(ready);
    CloudAnalyticsManager::LogEvent(GameConstant::TrackingKey::d0_first_open);
    EventAnalyticsManager::LogEvent(GameConstant::TrackingKey::d0_first_open);
    // Looked up again, as the save controller may have gone during the wait.
    if (auto* s = SaveController::Instance()) s->Save();
}

void TrackingManager::TrackDay0Event(const std::string& eventName) {
    if (!FBUtils::IsDay0()) return;
    CloudAnalyticsManager::LogEvent(eventName);
    EventAnalyticsManager::LogEvent(eventName);
}

void TrackingManager::TrackLevelEnter(int level) {
    if (level >= 1 && level <= kLastTrackedLevel) TrackDay0Event(LevelEvent(GameConstant::TrackingKey::d0_level_enter, level));
}

void TrackingManager::TrackLevelWin(int level) {
    if (level >= 1 && level <= kLastTrackedLevel) TrackDay0Event(LevelEvent(GameConstant::TrackingKey::d0_level_win, level));
}
