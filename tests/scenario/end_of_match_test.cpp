// How a match ends: completions in order, the podium, the level, the timeline of the popups.
#include "support/match_world.h"
#include "ants/main_ant.h"
#include "scenes/match_hud.h"
#include "ui/popup_result.h"
#include "ui/popup_win.h"
#include "ui/score_board.h"
#include "ui/score_result_item_ui.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_text.h"

namespace {
// Level 5: the player and three bots, no random alternatives.
constexpr int kLevel = 5;

bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

// The finished popup laid out on a 1080 x 1920 screen (reference units, y up): what a person sees
// between its parts.
struct ResultLayout {
    explicit ResultLayout(PopupResult& popup) {
        UISystem::Get().UpdateLayout({1080.f, 1920.f});
        panel = Laid(popup.background->gameObject());
        for (auto& row : popup.scoreResultItemUis)
            if (row->gameObject().activeInHierarchy()) rows.push_back(Laid(row->gameObject()));
        if (popup.myRankItem->gameObject().activeInHierarchy()) rows.push_back(Laid(popup.myRankItem->gameObject()));
        for (const Ref<GameObject>& b : {popup.nextLvButton, popup.retryButton})
            if (Shown(b)) button = Laid(*b);
        if (Shown(popup.loseTag)) stamp = Laid(*popup.loseTag);
    }
    static Rect Laid(const GameObject& go) {
        const UINode* n = UISystem::Get().FindNode(go);
        EXPECT_NE(n, nullptr) << go.name << " was not laid out";
        return n ? n->screenRect : Rect{};
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    }
    // The button sits right under the last row shown, inside the panel, with nothing hidden between.
    void ExpectButtonRightBelowTheRows(size_t shownRows) const {
        ASSERT_EQ(rows.size(), shownRows);
        ASSERT_GT(button.height, 0) << "no button shown";
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i].yMax(), rows[i - 1].y) << "row " << i;
        const float gap = rows.back().y - button.yMax();
        EXPECT_GT(gap, Em(0.3f));
        EXPECT_LT(gap, Em(1.5f)) << "an empty band of " << gap / Em(1) << " em above the button";
        EXPECT_GT(button.y - panel.y, Em(0.3f));
        EXPECT_LT(button.y - panel.y, Em(1.2f)) << "the panel reaches far below its button";
        EXPECT_GT(panel.yMax() - rows.front().yMax(), Em(2.5f)) << "no room for the title above the rows";
    }
    Rect panel, button, stamp;
    std::vector<Rect> rows;
};

struct EndWorld : MatchWorld {
    EndWorld() {
        EXPECT_TRUE(Load(kLevel, 4, false));
        EXPECT_TRUE(StartPlay());
        EXPECT_EQ(gc().teams.size(), 4u);
    }
    PopupResult& result() { return *gc().popupResult; }
    std::string RowName(size_t i) { return result().scoreResultItemUis.at(i)->teamName->text; }
    std::string RowRank(size_t i) { return result().scoreResultItemUis.at(i)->rankText->text; }
};
}  // namespace

TEST(EndOfMatch, PlayerThirdAfterTwoBotsWinsTheLevel) {
    EndWorld w;
    int win = w.gc().winScore;
    w.Report(w.team(1), 20);
    w.Report(w.team(2), win);
    w.Report(w.team(3), win + 5);
    EXPECT_FALSE(w.gc().gameEnded);
    EXPECT_FALSE(w.team(2).mainAnt->gameObject().activeInHierarchy());
    w.Report(w.team(0), win);
    EXPECT_TRUE(w.gc().gameEnded);
    EXPECT_FALSE(w.gc().canUpdate());
    EXPECT_EQ(w.save().level, kLevel + 1);
    const MatchResult& r = w.gc().result();
    EXPECT_TRUE(r.won);
    EXPECT_EQ(r.playerRank, 3);
    EXPECT_EQ(r.podium, (std::vector<Faction>{Faction::TEAM_3, Faction::TEAM_4, Faction::TEAM_1}));
    EXPECT_EQ(w.Count("complete"), 3);
    EXPECT_EQ(w.Count("match_end"), 1);

    // 2 s win banner, 5 s result popup, rows 0.3 s apart, next level 0.5 s after the last.
    w.Advance(1.9);
    EXPECT_FALSE(w.gc().popupWin->gameObject().activeSelf());
    w.Advance(0.2);
    EXPECT_TRUE(w.gc().popupWin->gameObject().activeSelf());
    w.Advance(2.95);
    EXPECT_FALSE(w.gc().popupWin->gameObject().activeSelf());
    EXPECT_TRUE(w.result().gameObject().activeSelf());
    EXPECT_EQ(w.RowName(2), "YOU");
    EXPECT_EQ(w.RowRank(2), "#3");
    EXPECT_NE(w.RowName(0), "YOU");
    w.Advance(1.2);
    EXPECT_FALSE(Shown(w.result().nextLvButton));
    w.Advance(0.4);
    EXPECT_TRUE(Shown(w.result().nextLvButton));
    EXPECT_FALSE(Shown(w.result().retryButton));
    EXPECT_FALSE(Shown(w.result().loseTag));  // a win carries no lose stamp
    EXPECT_FALSE(Shown(w.result().myRankItem->gameObject()));
    EXPECT_TRUE(w.result().confettiPs->IsAlive());
    EXPECT_NE(FindButton(HudNames::kNextLevelButton), nullptr);
    w.Advance(0.5);  // the last row's scale-in ends
    ResultLayout(w.result()).ExpectButtonRightBelowTheRows(3);
}

TEST(EndOfMatch, ThreeBotsFirstLoseAndTheResultOpensASecondLater) {
    EndWorld w;
    int win = w.gc().winScore;
    w.Report(w.team(0), win - 1);
    for (size_t i = 1; i <= 3; ++i) w.Report(w.team(i), win);
    EXPECT_TRUE(w.gc().gameEnded);
    EXPECT_EQ(w.save().level, kLevel);
    EXPECT_FALSE(w.gc().result().won);
    EXPECT_EQ(w.gc().result().playerRank, 4);
    for (size_t i = 1; i <= 3; ++i) EXPECT_FALSE(w.team(i).teamHolder->gameObject().activeSelf()) << i;
    w.Advance(0.9);
    EXPECT_FALSE(w.result().gameObject().activeSelf());
    w.Advance(0.2);
    ASSERT_TRUE(w.result().gameObject().activeSelf());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(w.RowRank(i), "#" + std::to_string(i + 1));
    // Three rows, then the player's own rank, the stamp a second later, retry half a second after.
    w.Advance(1.0);
    EXPECT_TRUE(Shown(w.result().myRankItem->gameObject()));
    EXPECT_EQ(w.result().myRankItem->rankText->text, "#4");
    EXPECT_EQ(w.result().myRankItem->teamName->text, "You");
    EXPECT_FALSE(Shown(w.result().loseTag));
    w.Advance(1.0);
    EXPECT_TRUE(Shown(w.result().loseTag));
    EXPECT_FALSE(Shown(w.result().retryButton));
    w.Advance(0.6);
    EXPECT_TRUE(Shown(w.result().retryButton));
    EXPECT_FALSE(Shown(w.result().nextLvButton));
    // The player's rank row under the podium, the stamp in the panel clear of every row.
    ResultLayout layout(w.result());
    layout.ExpectButtonRightBelowTheRows(4);
    ASSERT_GT(layout.stamp.height, 0);
    EXPECT_TRUE(layout.panel.Contains(layout.stamp.min()) && layout.panel.Contains(layout.stamp.min() + layout.stamp.size()));
    for (const Rect& row : layout.rows) EXPECT_FALSE(ResultLayout::Overlap(layout.stamp, row));
}

TEST(EndOfMatch, ACompletedBotLeavesTheFieldButItsNestStays) {
    EndWorld w;
    Team& bot = w.team(2);
    w.Report(bot, w.gc().winScore);
    EXPECT_FALSE(w.gc().gameEnded);
    EXPECT_TRUE(bot.completed);
    EXPECT_FALSE(bot.mainAnt->gameObject().activeSelf());
    for (auto& ant : bot.mainAnt->GetListAnts()) EXPECT_FALSE(ant->gameObject().activeSelf());
    EXPECT_TRUE(bot.nest->gameObject().activeInHierarchy());
    EXPECT_EQ(ScoreBoard::Instance()->GetRank(bot), 1);
    // The match goes on: another team passes the completed one in sugar but not in rank.
    w.Report(w.team(1), w.gc().winScore - 1);
    EXPECT_EQ(ScoreBoard::Instance()->GetRank(bot), 1);
    EXPECT_EQ(ScoreBoard::Instance()->GetRank(w.team(1)), 2);
    EXPECT_TRUE(w.gc().canUpdate());
}

TEST(EndOfMatch, ContactsAfterTheEndChangeNothing) {
    EndWorld w;
    w.Report(w.team(0), w.gc().winScore);
    ASSERT_TRUE(w.gc().gameEnded);
    int level = w.save().level;
    auto completed = ScoreBoard::Instance()->completedTop;
    w.Report(w.team(1), w.gc().winScore * 2);
    w.Report(w.team(0), w.gc().winScore * 2);
    EXPECT_EQ(ScoreBoard::Instance()->completedTop, completed);
    EXPECT_FALSE(w.team(1).completed);
    EXPECT_EQ(w.save().level, level);
    EXPECT_EQ(w.Count("match_end"), 1);
    // The podium of a win taken first: the player, then the live ranking.
    w.Advance(6.0);
    EXPECT_EQ(w.RowName(0), "YOU");
    EXPECT_EQ(w.RowRank(1), "#2");
}

TEST(EndOfMatch, ATwoTeamMatchShowsTwoPodiumRows) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(1, 4, false));
    ASSERT_TRUE(w.StartPlay());
    ASSERT_EQ(w.gc().teams.size(), 2u);
    w.Report(w.team(0), w.gc().winScore);
    w.Advance(7.0);
    PopupResult& result = *w.gc().popupResult;
    ASSERT_TRUE(result.finished());
    EXPECT_TRUE(result.scoreResultItemUis[0]->gameObject().activeSelf());
    EXPECT_TRUE(result.scoreResultItemUis[1]->gameObject().activeSelf());
    EXPECT_FALSE(result.scoreResultItemUis[2]->gameObject().activeSelf());
    EXPECT_EQ(result.scoreResultItemUis[1]->rankText->text, "#2");
    EXPECT_TRUE(result.nextLvButton->activeSelf());
    // The missing third place leaves no gap.
    ResultLayout(result).ExpectButtonRightBelowTheRows(2);
}
