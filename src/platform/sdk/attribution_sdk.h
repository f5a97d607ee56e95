#pragma once
// Local stand-in of the install-attribution SDK: records its connects and purchases, in memory and
// as JSON lines in "attribution.jsonl" in the data folder. The key itself is never written.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sdk/analytics_log.h"

struct AttributionTransaction {
    std::string productId;
    std::string currencyCode;
    int quantity = 0;
    double unitPrice = 0;
    std::string transactionId;  // empty when there is none
    std::string receipt;
    std::string signature;      // empty when there is none
};

class AttributionClient {
public:
    static constexpr const char* kFile = "attribution.jsonl";

    // One client per key, alive for the whole run.
    static std::shared_ptr<AttributionClient> GetInstance(const std::string& key);
    // Forgets every client (a fresh app run, for tests).
    static void ResetAll();

    void Connect();
    void LogTransaction(const AttributionTransaction& transaction);

    int connects() const;
    std::vector<AttributionTransaction> transactions() const;

    explicit AttributionClient(std::string key) : key_(std::move(key)) {}

private:
    std::string key_;
    mutable std::mutex mutex_;
    int connects_ = 0;
    std::vector<AttributionTransaction> transactions_;
    AnalyticsLog log_{kFile};
};
