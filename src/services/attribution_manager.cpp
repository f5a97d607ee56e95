/*
 * Connects the attribution client and turns store purchases into transactions for it. Connect,
 * reached through Initialize or a resume that finds no connection made, obtains the client that
 * both purchase methods need; before that they log an error and drop the purchase.
 */
#include "services/attribution_manager.h"

#include "platform/core/log.h"
#include "platform/sdk/build_settings.h"

namespace Orvel::Services {

namespace {
// Exists for its initialiser, which registers the reset during static initialisation; the comma
// operator supplies the bool.
const bool kAttributionReset = (Engine::RegisterReset(&AttributionManager::ResetState), true);
}  // namespace

void AttributionManager::Awake() { s_instance.Reset(this); }

void AttributionManager::Initialize() {
    Log::Warning("{}Initialize", CLASS_TAG);
    Connect();
}

void AttributionManager::Connect() {
    Log::Warning("{}Connect", CLASS_TAG);
    attributionClient = AttributionClient::GetInstance(BuildSettings::Get().attributionKey);
    attributionClient->Connect();
    // Records that Connect ran, not that the SDK confirmed anything.
    isIntialized = true;
}

void AttributionManager::OnApplicationPause(bool paused) {
    // Covers a resume that comes before Initialize; once connected, later resumes do nothing.
    if (!paused && !isIntialized) Connect();
}

void AttributionManager::LogIosPurchase(const std::string& productId, const std::string& currencyCode, int quantity,
                                        double unitPrice, const std::string& transactionId,
                                        const std::string& receipt) {
    Log::Warning("{}LogIosPurchase {}", CLASS_TAG, productId);
    if (!attributionClient) {
        Log::Error("{}LogIosPurchase before Connect; not reported", CLASS_TAG);
        return;
    }
    // The fields are positional, and the empty last one is the signature, which only the Android
    // variant supplies.
    attributionClient->LogTransaction({productId, currencyCode, quantity, unitPrice, transactionId, receipt, ""});
}

void AttributionManager::LogAndroidPurchase(const std::string& productId, const std::string& currencyCode,
                                            int quantity, double unitPrice, const std::string& receipt,
                                            const std::string& signature) {
    Log::Warning("{}LogAndroidPurchase {}", CLASS_TAG, productId);
    if (!attributionClient) {
        Log::Error("{}LogAndroidPurchase before Connect; not reported", CLASS_TAG);
        return;
    }
    // Here the transaction id is the empty field.
    attributionClient->LogTransaction({productId, currencyCode, quantity, unitPrice, "", receipt, signature});
}

}  // namespace Orvel::Services
