// The live scoreboard's rows and ranking, the result rows and the popups' scale-in.
#include <set>

#include "support/match_world.h"
#include "support/test_world.h"
#include "platform/tween/tween.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "ui/base_popup.h"
#include "ui/popup_result.h"
#include "ui/score_board.h"
#include "ui/score_item.h"
#include "ui/score_result_item_ui.h"

namespace {
// Level 5 with seed 6 and no autopilot, run until play has begun. The checks are EXPECT because
// gtest's ASSERT can't be used in a constructor, so a failed load doesn't stop the test body.
struct BoardWorld : MatchWorld {
    BoardWorld() {
        EXPECT_TRUE(Load(5, 6, false));
        EXPECT_TRUE(StartPlay());
    }
    ScoreBoard& board() { return *ScoreBoard::Instance(); }
    // Finds the row by faction, not by its place on the board, so it stays right after a
    // re-ranking. The parameter hides the inherited team(), hence the detour through w_team.
    ScoreItem& row(size_t team) { return *board()._dictionaryUI.at(w_team(team).faction); }
    Team& w_team(size_t i) { return team(i); }
};
}  // namespace

TEST(ScoreBoardRows, OneRowPerTeamThePlayersOnTopAndHighlighted) {
    BoardWorld w;
    // The loop below looks up four teams, so a wrong count ends the test first.
    ASSERT_EQ(w.board()._scoreItems.size(), 4u);
    std::set<std::string> names;
    for (size_t i = 0; i < 4; ++i) {
        ScoreItem& r = w.row(i);
        EXPECT_EQ(r.scoreSlider->maxValue, static_cast<float>(w.gc().winScore));
        EXPECT_EQ(r.focus->activeSelf(), i == 0);
        // The player's bar in its own colour, every bot's in its team's colour, each row with its marker.
        const Faction f = w.team(i).faction;
        EXPECT_EQ(r.sliderColor->color, i == 0 ? r.myColor : ResourceController::Instance()->GetAntColor(f));
        EXPECT_EQ(r.marker->sprite, MarkerShapeName(ResourceController::Instance()->GetFactionMarker(f)));
        names.insert(r.teamNameText->text);
    }
    EXPECT_EQ(w.row(0).teamNameText->text, "You");
    EXPECT_EQ(w.row(0).transform().GetSiblingIndex(), 0);
    EXPECT_EQ(names.size(), 4u);  // bot names never repeat
    EXPECT_EQ(w.board().GetTeamName(w.team(0)), "YOU");
}

TEST(ScoreBoardRows, RankByDeliveredSugarTiesKeepTeamOrderCompletedStayFirst) {
    BoardWorld w;
    w.Report(w.team(1), 12);
    w.Report(w.team(2), 30);
    w.Report(w.team(0), 5);
    // With 5, 12 and 30 reported for teams 0, 1 and 2, the order is 2, 1, 0. Ranks asked by team
    // count from 1, so team 0 is third; ranks asked by number and sibling indices count from 0.
    EXPECT_EQ(w.board().GetRank(w.team(0)), 3);
    EXPECT_EQ(w.board().GetRank(0), &w.team(2));
    EXPECT_EQ(w.row(2).transform().GetSiblingIndex(), 0);
    EXPECT_EQ(w.row(0).transform().GetSiblingIndex(), 2);
    w.Report(w.team(0), 12);  // a tie: the player, earlier in the team list, ranks first
    EXPECT_EQ(w.board().GetRank(w.team(0)), 2);
    EXPECT_EQ(w.board().GetRank(w.team(1)), 3);

    w.Report(w.team(3), w.gc().winScore);
    ASSERT_TRUE(w.team(3).completed);
    // One short of the winning score, so team 2 closes in without completing and can't pass team
    // 3.
    w.Report(w.team(2), w.gc().winScore - 1);
    w.Report(w.team(3), w.gc().winScore + 40);  // a completed row keeps its score
    EXPECT_EQ(w.board().GetRank(w.team(3)), 1);
    EXPECT_EQ(w.row(3).score, w.gc().winScore);
    // Adding a team that has already completed must not leave a second entry.
    w.board().AddTop(w.team(3));
    EXPECT_EQ(w.board().completedTop.size(), 1u);
}

TEST(ScoreBoardRows, ABarTweenRestartsFromWhereItIs) {
    BoardWorld w;
    Slider& bar = *w.row(1).scoreSlider;
    w.Report(w.team(1), 20);
    w.Advance(0.25);
    float mid = bar.value();
    EXPECT_GT(mid, 0.f);
    EXPECT_LT(mid, 20.f);
    w.Report(w.team(1), 40);
    w.Step(1);
    // A tween started again from zero would fall below the value caught halfway to 20.
    EXPECT_GE(bar.value(), mid);
    w.Advance(0.6);
    EXPECT_FLOAT_EQ(bar.value(), 40.f);
}

TEST(ResultRows, RowsWithoutTextsFillWhatTheyHave) {
    TestWorld world;
    auto& go = Engine::Get().CreateObject("Row");
    auto& row = go.AddComponent<ScoreResultItemUI>();
    row.Load("Ants", 2);  // neither text: nothing to fill, no failure
    auto& rank = Engine::Get().CreateObject("Rank", &go.transform()).AddComponent<UIText>();
    row.rankText.Reset(&rank);
    row.Load("Ants", 2);
    // With just the rank text attached, the name is skipped and rank 2 becomes "#2".
    EXPECT_EQ(rank.text, "#2");
}

TEST(Popups, ScaleInRunsOnRealTimeAndRestartsOnReopen) {
    TestWorld world;
    auto& root = Engine::Get().CreateObject("Popup");
    auto& content = Engine::Get().CreateObject("Content", &root.transform());
    auto& popup = root.AddComponent<BasePopup>();
    popup.scaleContent.Reset(&content.transform());
    // Inactive before it wakes, so the popup starts closed and Show does the opening.
    root.SetActive(false);
    Engine::Get().FlushAwake();
    // Game time stands still from here, so the content can grow only on real time; the 40 frames
    // below give it about 0.67 s.
    Time::timeScale = 0;
    popup.Show();
    EXPECT_EQ(content.transform().localScale(), glm::vec3(0.f));
    for (int i = 0; i < 40; ++i) Engine::Get().Frame(1.0 / 60.0);
    EXPECT_NEAR(content.transform().localScale().x, 1.f, 1e-4f);
    popup.Hide();
    // The content had reached full scale, so a zero here shows that reopening starts the animation
    // over.
    popup.Show();
    EXPECT_EQ(content.transform().localScale(), glm::vec3(0.f));
}
