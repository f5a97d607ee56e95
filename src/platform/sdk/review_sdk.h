#pragma once
// Local stand-in of the platform's in-app review API: request a review flow, then launch it. Each
// step completes after a latency with a configurable outcome ("review.json" in the data folder).
#include <memory>
#include <string>

#include "platform/sdk/sdk_runtime.h"

enum class ReviewErrorCode {
    NoError = 0,
    NoActiveNetwork,
    PlayStoreNotFound,
    InvalidRequest,
    ErrorRequestingFlow,
};
const char* ToString(ReviewErrorCode code);

struct ReviewInfo {
    int id = 0;
};

struct ReviewSettings {
    static constexpr const char* kFileName = "review.json";
    double latency = 0.3;                                  // "latency": seconds per step
    ReviewErrorCode requestError = ReviewErrorCode::NoError;  // "request_error": a code name
    ReviewErrorCode launchError = ReviewErrorCode::NoError;   // "launch_error"
    static ReviewSettings FromFile(const std::string& path);
};

// An asynchronous step; a routine waits until isDone.
template <class T>
class ReviewOperation {
public:
    ReviewOperation() : s_(std::make_shared<State>()) {}
    bool isDone() const { return s_->done; }
    ReviewErrorCode Error() const { return s_->error; }
    const T& GetResult() const { return s_->result; }
    void Finish(ReviewErrorCode error, T result = {}) {
        s_->error = error;
        s_->result = std::move(result);
        s_->done = true;
    }

private:
    struct State {
        bool done = false;
        ReviewErrorCode error = ReviewErrorCode::NoError;
        T result{};
    };
    std::shared_ptr<State> s_;
};

class ReviewManager {
public:
    ReviewOperation<ReviewInfo> RequestReviewFlow();
    ReviewOperation<SdkUnit> LaunchReviewFlow(const ReviewInfo& info);

    // Process-wide outcome settings and record (tests configure and read them).
    static void Configure(const ReviewSettings& settings);
    static ReviewSettings CurrentSettings();
    static int requests();
    static int launches();
    static void Reset();
};
