#include "platform/ui/selectable.h"
#include "services/more_game_button.h"
#include "services_fixture.h"

namespace {
// The services environment is a base, so it has cleared the store and the service statics before
// this constructor creates its objects.
struct RatingTest : ServicesTest {
    RatingController* rating = nullptr;
    SaveData* save = nullptr;
    RatingTest() {
        ReviewSettings s;
        // A reply that takes time leaves a gap between request and launch, which is why the tests
        // advance the world before reading the counts.
        s.latency = 0.2;
        ReviewManager::Configure(s);
        auto& e = Engine::Get();
        e.CreateObject("SaveController").AddComponent<SaveController>();
        e.CreateObject("GameConfig").AddComponent<GameConfig>();
        rating = &e.CreateObject("RatingController").AddComponent<RatingController>();
        e.FlushAwake();
        // Points into the live save data, so a test sees the controller's changes at once and can
        // set the flag itself.
        save = &SaveController::Instance()->GetSaveData();
    }
};
}  // namespace

TEST_F(RatingTest, PromptIsRequestedAtMostOnceAtTheConfiguredLevel) {
    rating->CheckToShow(1);
    world().Advance(1);
    EXPECT_EQ(ReviewManager::requests(), 0);
    EXPECT_FALSE(save->askedRating);

    rating->CheckToShow(2);  // a win of level 2 (saved level 3, minus one)
    EXPECT_TRUE(save->askedRating);
    EXPECT_FALSE(Prefs::HasKey("save")) << "in memory until the next save point";
    world().Advance(1);
    EXPECT_EQ(ReviewManager::requests(), 1);
    EXPECT_EQ(ReviewManager::launches(), 1);

    // Same level as before, so only the saved flag can hold this one back.
    rating->CheckToShow(2);
    world().Advance(1);
    EXPECT_EQ(ReviewManager::requests(), 1);
}

TEST_F(RatingTest, AlreadyAskedOrAnotherConfiguredLevel) {
    GameConfig::Instance()->level_to_show_rating = 5;
    rating->CheckToShow(2);
    world().Advance(1);
    EXPECT_EQ(ReviewManager::requests(), 0);
    // Level 5 now matches the config, which leaves the flag as the only reason for no request.
    save->askedRating = true;
    rating->CheckToShow(5);
    world().Advance(1);
    EXPECT_EQ(ReviewManager::requests(), 0);
}

TEST_F(RatingTest, TwoRequestsInQuickSuccessionLeaveOnlyTheLaterRoutine) {
    rating->RequestStoreReview();
    // Three frames let the first request go out but are too few for its 0.2 s reply, so the second
    // call arrives while the first routine is still waiting.
    world().Step(3);
    rating->ShowNativeRatingPopup();
    world().Advance(1);
    EXPECT_EQ(ReviewManager::requests(), 2);
    EXPECT_EQ(ReviewManager::launches(), 1) << "the first routine was stopped before its launch";
}

TEST_F(RatingTest, FailedLaunchIsLoggedByNameAndAFailedRequestIsSilent) {
    struct Case {
        ReviewErrorCode request, launch;
        int launches;
        int logged;
    };
    const Case cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::PlayStoreNotFound, 1, 1},
        {ReviewErrorCode::NoActiveNetwork, ReviewErrorCode::NoError, 0, 0},
    };
    for (const auto& c : cases) {
        // The expected counts are per case, so the launch made by the first case must not carry
        // over into the second.
        ReviewManager::Reset();
        ReviewSettings s;
        s.latency = 0.1;
        s.requestError = c.request;
        s.launchError = c.launch;
        ReviewManager::Configure(s);
        LogCapture log;
        rating->RequestStoreReview();
        world().Advance(1);
        EXPECT_EQ(ReviewManager::launches(), c.launches);
        EXPECT_EQ(log.Count("[RatingController] Store review get error: PlayStoreNotFound"), c.logged);
        // The shorter text would also match a differently worded review message, so zero here
        // shows that a failed request logs none at all.
        EXPECT_EQ(log.Count("Store review"), c.logged);
    }
}

TEST_F(ServicesTest, MoreGamesButtonOpensThePublishersStoreSearch) {
    BuildSettings b;
    b.storePublisher = "Orvel+Games";
    BuildSettings::Set(b);
    auto& go = Engine::Get().CreateObject("MoreGames");
    auto& button = go.AddComponent<Button>();
    go.AddComponent<MoreGameButton>();
    Engine::Get().FlushAwake();
    // Two clicks must give two entries: the button does not use itself up, and the plus sign in
    // the publisher's name reaches the address unchanged.
    button.OnClick();
    button.OnClick();
    EXPECT_EQ(UrlOpener::opened(),
              (std::vector<std::string>{"market://search?q=pub:Orvel+Games", "market://search?q=pub:Orvel+Games"}));
}
