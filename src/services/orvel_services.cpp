/*
 * Keeps one hub object alive across scenes and starts the service managers below it. Awake settles
 * which hub stays, then Start runs Initialize, which looks up attribution, cloud analytics, event
 * analytics and ads in that order and keeps a reference to each. A missing manager is logged and
 * the sequence goes on with the next.
 */
#include "services/orvel_services.h"

#include "platform/core/log.h"
#include "services/ads_manager.h"
#include "services/attribution_manager.h"
#include "services/cloud_analytics_manager.h"
#include "services/event_analytics_manager.h"

namespace Orvel::Services {

namespace {
const bool kHubReset = (Engine::RegisterReset(&OrvelServices::ResetState), true);
}  // namespace

void OrvelServices::Awake() {
    OrvelServices* current = s_instance.get();
    // A second hub, as when its scene loads again, removes its own object and leaves the first one
    // registered.
    if (current && current != this) {
        Engine::Get().Destroy(gameObject());
        return;
    }
    s_instance.Reset(this);
    Engine::Get().DontDestroyOnLoad(gameObject());
}

void OrvelServices::Start() { Initialize(); }

void OrvelServices::Initialize() {
    Log::Warning("{}Initialize AttributionManager", CLASS_TAG);
    attribution_.Reset(GetComponentInChildren<AttributionManager>(true));
    if (auto* m = attribution_.get()) m->Initialize();
    else Log::Error("{}no AttributionManager below the hub", CLASS_TAG);

    Log::Warning("{}Initialize CloudAnalyticsManager", CLASS_TAG);
    cloud_.Reset(GetComponentInChildren<CloudAnalyticsManager>(true));
    if (auto* m = cloud_.get()) m->Initialize();
    else Log::Error("{}no CloudAnalyticsManager below the hub", CLASS_TAG);

    Log::Warning("{}Initialize EventAnalyticsManager", CLASS_TAG);
    events_.Reset(GetComponentInChildren<EventAnalyticsManager>(true));
    if (auto* m = events_.get()) m->Initialize();
    else Log::Error("{}no EventAnalyticsManager below the hub", CLASS_TAG);

    Log::Warning("{}Initialize AdsManager", CLASS_TAG);
    ads_.Reset(GetComponentInChildren<AdsManager>(true));
    if (!ads_) Log::Error("{}no AdsManager below the hub", CLASS_TAG);
    // A static call, so it is made even when no AdsManager was found above; it asks for
    // interstitials and a banner, without rewarded ads.
    AdsManager::Initialize(/*rewarded=*/false, /*interstitial=*/true, /*banner=*/true);
}

}  // namespace Orvel::Services
