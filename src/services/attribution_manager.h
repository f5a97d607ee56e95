/*
 * Keeps one static client and connection flag, shared by the pause handler and the purchase
 * methods, beside a reference to the latest manager to wake. Initialize or Connect has to come
 * before the first purchase.
 */
#pragma once
// Connects the install-attribution SDK and reports purchases to it.
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdk/attribution_sdk.h"

namespace Orvel::Services {

class AttributionManager : public Behaviour {
public:
    static inline const std::string CLASS_TAG = "[AttributionManager] ";

    // Null after ResetState until another manager's Awake runs.
    static AttributionManager* instance() { return s_instance.get(); }
    static inline std::shared_ptr<AttributionClient> attributionClient;  // set by Connect
    static inline bool isIntialized = false;

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void Connect();
    void LogIosPurchase(const std::string& productId, const std::string& currencyCode, int quantity, double unitPrice,
                        const std::string& transactionId, const std::string& receipt);
    void LogAndroidPurchase(const std::string& productId, const std::string& currencyCode, int quantity,
                            double unitPrice, const std::string& receipt, const std::string& signature);

    // Statics outlive the world they were set in; a flag left true would stop the next world's
    // resume from connecting.
    static void ResetState() {
        s_instance.Reset(nullptr);
        attributionClient.reset();
        isIntialized = false;
    }

private:
    static inline Ref<AttributionManager> s_instance;
};

}  // namespace Orvel::Services

// The game reaches the services by their plain names.
using Orvel::Services::AttributionManager;
