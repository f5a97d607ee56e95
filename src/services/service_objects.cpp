/*
 * Creates the long-lived service objects in code: a hub with four managers as its children, then
 * four objects that stand alone. Each is made to survive scene loads in one of three ways: by its
 * own Awake, by a flag on the component or by a call to the engine.
 */
#include "services/service_objects.h"

#include "platform/core/engine.h"
#include "services/ads_manager.h"
#include "services/attribution_manager.h"
#include "services/cloud_analytics_manager.h"
#include "services/event_analytics_manager.h"
#include "services/game_config.h"
#include "services/orvel_services.h"
#include "services/rating_controller.h"
#include "services/tracking_manager.h"
#include "services/version_marker.h"

GameObject& BuildServiceObjects() {
    auto& e = Engine::Get();
    auto& root = e.CreateObject("OrvelServices");
    // No persistence call is needed here: the hub's Awake makes it, and the managers below hang
    // from the same object.
    root.AddComponent<OrvelServices>();
    // The hub's Start searches its children for the managers, so all four have to be attached
    // before it runs.
    e.CreateObject("AttributionManager", &root.transform()).AddComponent<AttributionManager>();
    e.CreateObject("CloudAnalyticsManager", &root.transform()).AddComponent<CloudAnalyticsManager>();
    e.CreateObject("EventAnalyticsManager", &root.transform()).AddComponent<EventAnalyticsManager>();
    e.CreateObject("AdsManager", &root.transform()).AddComponent<AdsManager>();

    auto& config = e.CreateObject("GameConfig");
    config.AddComponent<GameConfig>().dontDestroyOnLoad = true;
    auto& tracking = e.CreateObject("TrackingManager");
    tracking.AddComponent<TrackingManager>().dontDestroyOnLoad = true;
    auto& rating = e.CreateObject("RatingController");
    rating.AddComponent<RatingController>().dontDestroyOnLoad = true;
    auto& marker = e.CreateObject("VersionMarker");
    marker.AddComponent<VersionMarker>();
    // VersionMarker is a plain Behaviour that does not persist by itself, so the engine is told
    // directly.
    e.DontDestroyOnLoad(marker);
    return root;
}
