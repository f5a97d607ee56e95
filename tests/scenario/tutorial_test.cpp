// The tutorial's steps: the first touch, the first level-up, the congratulation in real time.
#include "support/match_world.h"
#include "ants/my_main_ant.h"
#include "match/tutorial_controller.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_text.h"
#include "ui/score_board.h"
#include "world/my_nest.h"
#include "world/sugar.h"

namespace {
struct TutorialWorld : MatchWorld {
    // Autopilot is off, so touches come from the test alone. EXPECT is used because ASSERT cannot
    // return from a constructor.
    TutorialWorld() { EXPECT_TRUE(Load(1, 1, false, "Tutorial")); Step(2); }
    // Valid only while the tutorial scene is loaded: with any other controller the cast gives
    // null.
    TutorialController& tc() { return *dynamic_cast<TutorialController*>(GameController::Instance()); }
    // Press and release get a step each, so the game sees them one after the other.
    void Touch() {
        InputSystem::Get().FeedPointer(PointerPhase::Down, 270, 700);
        Step(1);
        InputSystem::Get().FeedPointer(PointerPhase::Up, 270, 700);
        Step(1);
    }
    // The sugar that brings the first level-up; at() throws if the catalogue has no such entry.
    int need() { return catalogue().nestLevelDatas.at(1).sugarNeed; }
};
}  // namespace

TEST(Tutorial, OneColonyPlayableAtOnceWithEnoughSugar) {
    TutorialWorld w;
    ASSERT_NE(dynamic_cast<TutorialController*>(GameController::Instance()), nullptr);
    EXPECT_EQ(w.gc().teams.size(), 1u);
    EXPECT_TRUE(w.gc().canUpdate());
    EXPECT_EQ(ScoreBoard::Instance(), nullptr);
    EXPECT_TRUE(w.tc().handGuide->activeSelf());
    EXPECT_FALSE(w.tc().ribbon->activeSelf());
    int sugar = 0;
    for (Sugar* s : Engine::Get().FindObjectsOfType<Sugar>()) sugar += s->score;
    // At least half as much again as the level-up takes, in whole numbers: a need of 15 would ask
    // for 22.
    EXPECT_GE(sugar, w.need() * 3 / 2);
    EXPECT_LT(w.need(), w.gc().winScore);  // the first level-up comes well before the default total
    w.Advance(3);
    EXPECT_FALSE(w.gc().popupMission);
}

TEST(Tutorial, FirstTouchStartsTheGuideOnce) {
    TutorialWorld w;
    w.Touch();
    EXPECT_EQ(w.tc().step(), 1);
    EXPECT_FALSE(w.tc().handGuide->activeSelf());
    EXPECT_TRUE(w.tc().ribbon->activeSelf());
    EXPECT_EQ(w.tc().guideText->text, "Collect sugar and bring back to your nest to upgrade its level.");
    int sent = w.log.Count("d0_tutorial_start");
    // The guide would write the same sentence again, so the text is altered first to make a second
    // write visible.
    w.tc().guideText->SetText("changed");
    w.Touch();
    EXPECT_EQ(w.tc().guideText->text, "changed");
    EXPECT_EQ(w.log.Count("d0_tutorial_start"), sent);
}

TEST(Tutorial, LevelUpBeforeTheFirstTouchChangesNothing) {
    TutorialWorld w;
    // The same amount ends play in the next test, where a touch comes first; here the step has not
    // begun.
    w.tc().myNest->AddSugarCheat(w.need());
    EXPECT_FALSE(w.gc().gameEnded);
    EXPECT_TRUE(w.gc().canUpdate());
}

TEST(Tutorial, FirstLevelUpStopsPlayAndCongratulatesInRealTime) {
    TutorialWorld w;
    w.Touch();
    // Cleared first, so finding it true below shows that this level-up set it.
    w.save().completeTutorial = false;
    w.tc().myNest->AddSugarCheat(w.need());
    EXPECT_TRUE(w.gc().gameEnded);
    EXPECT_FALSE(w.gc().canUpdate());
    EXPECT_FALSE(w.tc().ribbon->activeSelf());
    w.gc().CheatTimeScale(0);  // pausing does not hold the congratulation back
    // The checks at 1.9 s and 2.1 s bracket a congratulation that comes after 2 s.
    w.Advance(1.9);
    EXPECT_FALSE(w.tc().nextLvButton->activeSelf());
    w.Advance(0.2);
    EXPECT_TRUE(w.tc().nextLvButton->activeSelf());
    EXPECT_TRUE(w.tc().ribbon->activeSelf());
    EXPECT_EQ(w.tc().guideText->text, "Congratulations!!!");
    EXPECT_TRUE(w.save().completeTutorial);
    w.gc().CheatTimeScale(1);
    EXPECT_EQ(w.log.Count("ShowInterstitialAd"), 0);
    // Kept so that WaitForReload can tell the new controller from this one; it is not used after
    // the reload.
    GameController* old = GameController::Instance();
    w.tc().NextLevel();
    ASSERT_TRUE(w.WaitForReload(old));
    EXPECT_EQ(Engine::Get().activeScene(), "Game");
    // A null cast shows that the new scene runs an ordinary controller, not the tutorial's.
    EXPECT_EQ(dynamic_cast<TutorialController*>(GameController::Instance()), nullptr);
}
