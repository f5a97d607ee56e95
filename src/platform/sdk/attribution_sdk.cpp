/*
 * Keeps a shared table of clients by key, and has each client record its connects and purchases
 * both in memory and through its own AnalyticsLog. One global mutex guards the table; each
 * client's data has a mutex of its own, released before the log is written.
 */
#include "platform/sdk/attribution_sdk.h"

#include <map>

#include "platform/core/log.h"
#include "platform/sdk/build_settings.h"

namespace {
constexpr const char* kTag = "[AttributionClient] ";
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<AttributionClient>>& Clients() {
    static std::map<std::string, std::shared_ptr<AttributionClient>> clients;
    return clients;
}
}  // namespace

std::shared_ptr<AttributionClient> AttributionClient::GetInstance(const std::string& key) {
    std::lock_guard lock(g_mutex);
    auto& c = Clients()[key];
    if (!c) {
        if (!BuildSettings::IsAttributionKeyForm(key))
            Log::Warning("{}key {} is not 32 upper-case letters and digits", kTag, MaskSecret(key));
        c = std::make_shared<AttributionClient>(key);
    }
    return c;
}

// A caller that still holds a client's shared pointer keeps that client alive, while the next
// GetInstance makes a new one whose count starts at zero.
void AttributionClient::ResetAll() {
    std::lock_guard lock(g_mutex);
    Clients().clear();
}

void AttributionClient::Connect() {
    int n;
    {
        std::lock_guard lock(mutex_);
        n = ++connects_;
    }
    log_.Append("connect", {{"key", MaskSecret(key_)}, {"count", n}});
}

void AttributionClient::LogTransaction(const AttributionTransaction& t) {
    {
        std::lock_guard lock(mutex_);
        transactions_.push_back(t);
    }
    nlohmann::json params = {{"productId", t.productId}, {"currencyCode", t.currencyCode}, {"quantity", t.quantity},
                             {"unitPrice", t.unitPrice}};
    params["transactionId"] = t.transactionId.empty() ? nlohmann::json(nullptr) : nlohmann::json(t.transactionId);
    // The signature and receipt are reduced to a flag and a byte count, so their text stays out of
    // the file.
    params["hasSignature"] = !t.signature.empty();
    params["receiptBytes"] = t.receipt.size();
    log_.Append("purchase", params);
}

int AttributionClient::connects() const {
    std::lock_guard lock(mutex_);
    return connects_;
}

std::vector<AttributionTransaction> AttributionClient::transactions() const {
    std::lock_guard lock(mutex_);
    return transactions_;
}
