#pragma once
// The one-time in-app rating prompt, offered once the player reaches a remotely configured level.
#include <string>

#include "app/singleton.h"
#include "platform/core/coroutine.h"

class RatingController : public Singleton<RatingController> {
public:
    static inline const std::string CLASS_TAG = "[RatingController] ";

    // Requests the review flow if it was never requested and level is the configured one.
    void CheckToShow(int level);
    // Restarts the review routine: only the latest request runs.
    void RequestStoreReview();
    void ShowNativeRatingPopup() { RequestStoreReview(); }

private:
    Coroutine CreateStoreReview();
};
