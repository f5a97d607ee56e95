/*
 * Asks for a store review when the level matches the configured one. CheckToShow marks the save
 * data and hands over to a coroutine that requests the review flow, waits, launches it and waits
 * again. RequestStoreReview by itself skips the level and asked-before checks.
 */
#include "services/rating_controller.h"

#include "app/save_controller.h"
#include "platform/core/log.h"
#include "platform/sdk/review_sdk.h"
#include "services/game_config.h"

void RatingController::CheckToShow(int level) {
    auto* save = SaveController::Instance();
    if (!save) {
        Log::Error("{}no save controller: no rating prompt", CLASS_TAG);
        return;
    }
    SaveData& data = save->GetSaveData();
    auto* config = GameConfig::Instance();
    if (!config) {
        Log::Error("{}no GameConfig: no rating prompt", CLASS_TAG);
        return;
    }
    // The match is exact: with a threshold of 2, level 3 does not prompt, even if level 2 was
    // never checked.
    if (data.askedRating || level != config->level_to_show_rating) return;
    // Set before the request, so a flow that fails is not tried again from here.
    data.askedRating = true;
    RequestStoreReview();
}

void RatingController::RequestStoreReview() {
    StopAllCoroutines();
    StartCoroutine(CreateStoreReview());
}

Coroutine RatingController::CreateStoreReview() {
    // Lives in the coroutine's frame and so lasts through both waits.
    ReviewManager manager;
    auto request = manager.RequestReviewFlow();
    // A named awaitable: GCC 12 destroys a temporary one with captures twice.
    WaitUntil requested{[request] { return request.isDone(); }};
    co_await std::move(requested);
    if (request.Error() != ReviewErrorCode::NoError) co_return;
    auto launch = manager.LaunchReviewFlow(request.GetResult());
    WaitUntil launched{[launch] { return launch.isDone(); }};
    co_await std::move(launched);
    if (launch.Error() != ReviewErrorCode::NoError)
        Log::Error("{}Store review get error: {}", CLASS_TAG, ToString(launch.Error()));
}
