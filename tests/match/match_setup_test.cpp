// The level set-up, the countdown and the mission gate, on the real "Game" scene.
#include <set>

#include "support/match_world.h"
#include "ants/main_ant.h"
#include "ants/ant_child.h"
#include "match/lost_ant_controller.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_text.h"
#include "ui/score_board.h"

namespace {
// Loads the real match scene and follows it from set-up to play: the map's scale, the teams and
// their numbering, the countdown, the mission popup and the supply of strays. Load takes the level
// and a seed, and the first Step lets the controller start; the teams appear after a further short
// delay. Tests that need the match running go on through StartPlay or confirm the mission
// themselves. Expected values are worked out from the same catalogue the scene uses, so most of
// them follow the authored content.
glm::vec3 MapScaleFor(MatchWorld& w) { return w.gc().map->localScale(); }
}  // namespace

TEST(MatchSetUp, MapScaleFollowsTheLevelBands) {
    // Each pair is a level and the index of its entry in mapScale, taken at both edges of a band.
    const std::pair<int, size_t> cases[] = {{1, 0}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {20, 2}};
    for (auto [level, entry] : cases) {
        MatchWorld w;
        ASSERT_TRUE(w.Load(level, 1, false)) << level;
        w.Step(1);
        glm::vec2 want = w.catalogue().sceneValues.mapScale.at(entry);
        // The map lies flat, so the entry's y becomes the scale along z and the height stays 1.
        EXPECT_EQ(MapScaleFor(w), glm::vec3(want.x, 1.f, want.y)) << "level " << level;
    }
}

TEST(MatchSetUp, LaysOutTeamsAfterTheRealTimeDelayInNumberingOrder) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(5, 3, false));
    w.Step(1);  // the controller starts: listeners, level text, map; teams wait 0.2 s
    EXPECT_TRUE(w.gc().teams.empty());
    EXPECT_EQ(w.gc().levelText->text, "Level 5");
    w.runner.RunUntil([&] { return !w.gc().teams.empty(); }, 1.0);
    EXPECT_NEAR(w.runner.gameSeconds(), 0.2, 0.02);
    // Levels are numbered from 1 and the list from 0, so level 5 is entry 4.
    LevelData level = w.catalogue().levelDatas.at(4);
    std::vector<BotAntType> lineUp;
    for (auto& b : level.bots)
        for (int k = 0; k < b.num; ++k) lineUp.push_back(b.type);
    // The extra team is the player's. Just the fixed bots are counted here, so the test relies on
    // level 5 adding none by draw.
    ASSERT_EQ(w.gc().teams.size(), lineUp.size() + 1);
    EXPECT_EQ(w.gc().myTeam, &w.team(0));
    Bounds map = w.gc().mapCollider->bounds();
    for (size_t i = 0; i < w.gc().teams.size(); ++i) {
        Team& t = w.team(i);
        // Faction values start at 1, so the player at index 0 is faction 1 and the bots follow
        // from 2.
        EXPECT_EQ(FactionValue(t.faction), static_cast<int>(i) + 1);
        ASSERT_TRUE(t.teamHolder && t.mainAnt && t.nest);
        EXPECT_EQ(t.teamHolder->gameObject().name, "TEAM_" + std::to_string(i + 1));
        EXPECT_EQ(t.mainAnt->transform().parent(), t.teamHolder.get());
        EXPECT_EQ(t.mainAnt->team, &t);
        EXPECT_EQ(t.nest->team, &t);
        glm::vec3 nest = t.nest->transform().position();
        glm::vec3 leader = t.mainAnt->transform().position();
        EXPECT_NEAR(leader.x, nest.x + 0.5f, 1e-4f);
        EXPECT_NEAR(leader.z, nest.z, 1e-4f);
        // Extents are half sizes: a nest keeps at least 1 unit away from the map's edge, with a
        // little room for rounding.
        EXPECT_LE(std::abs(nest.x - map.center.x), map.extents.x - 1.f + 1e-4f);
        EXPECT_LE(std::abs(nest.z - map.center.z), map.extents.z - 1.f + 1e-4f);
        // The player has no bot type. Bot types are keyed by faction value, so the team at index 1
        // has key 2 and takes the first entry of the line-up.
        if (i > 0) {
            EXPECT_EQ(w.gc().botTypes().at(i + 1), lineUp[i - 1]);
        }
    }
    int sum = 0;
    for (int i = 0; i < level.winNestLevelRequire; ++i) sum += w.catalogue().nestLevelDatas[i].sugarNeed;
    EXPECT_EQ(w.gc().winScore, sum);
    EXPECT_EQ(w.gc().missionText->text,
              "Build up your nest to <color=red>LV." + std::to_string(level.winNestLevelRequire) + "</color> to win!");
    // One stray per team, one scoreboard row per team, fifteen cubes per team.
    EXPECT_EQ(LostAntController::Instance()->strays().size(), w.gc().teams.size());
    EXPECT_EQ(ScoreBoard::Instance()->_scoreItems.size(), w.gc().teams.size());
}

TEST(MatchSetUp, RandomAlternativesAreNumberedAfterTheFixedLineUp) {
    struct Case { float percent; BotAntType expected; };
    // 100 percent reaches any draw and -1 reaches none, so the outcome is fixed whatever the seed.
    for (Case c : {Case{100.f, BotAntType::OPTIMIZER}, Case{-1.f, BotAntType::HARRASER}}) {
        MatchWorld w;
        // Comes first so that there is a catalogue to edit; the edits in turn have to be made
        // before Load, since the match builds its teams from them.
        ASSERT_TRUE(MatchRunner::EnsurePersistent());
        LevelData& l = w.catalogue().levelDatas.at(0);
        l.bots = {{BotAntType::DUMB, 2}};
        l.randomBots = {{c.percent, {{BotAntType::OPTIMIZER, 1}}}, {0.f, {{BotAntType::HARRASER, 1}}}};
        ASSERT_TRUE(w.Load(1, 9, false));
        // Long enough to pass the 0.2 s delay before the teams are laid out.
        w.Advance(0.3);
        // The player, two fixed bots and one drawn bot.
        ASSERT_EQ(w.gc().teams.size(), 4u);
        EXPECT_EQ(w.gc().botTypes().at(2), BotAntType::DUMB);
        EXPECT_EQ(w.gc().botTypes().at(3), BotAntType::DUMB);
        EXPECT_EQ(w.gc().botTypes().at(4), c.expected) << c.percent;
        EXPECT_EQ(w.team(3).faction, Faction::TEAM_4);
    }
}

TEST(MatchSetUp, CountdownNeverShowsItsFullLengthAndMissionHoldsPlay) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(2, 1, false));
    std::set<std::string> shown;
    TimeController* tc = nullptr;
    bool missionSeen = false;
    w.runner.RunUntil([&] {
        // Fetched anew on each call because the controller may not exist yet in the first frames.
        tc = TimeController::Instance();
        // Text counts as shown when its object is active and it is not empty. The set drops the
        // repeats from frame to frame.
        if (tc && tc->countDownStartText && tc->countDownStartText->gameObject().activeSelf() &&
            !tc->countDownStartText->text.empty())
            shown.insert(tc->countDownStartText->text);
        if (w.gc().popupMission->activeSelf()) missionSeen = true;
        // Also checked in the frame where the popup appears, so play is held until the mission is
        // confirmed.
        EXPECT_FALSE(w.gc().canUpdate());
        return missionSeen;
    }, 10.0);
    // An exact match, so a flash of the starting length would show up as a fourth entry.
    EXPECT_EQ(shown, (std::set<std::string>{"2s", "1s", "0s"}));
    ASSERT_TRUE(missionSeen);
    EXPECT_TRUE(tc->started);  // the countdown ended before the camera's flight
    // Cleared first, so that finding it true afterwards proves the confirmation set it.
    w.save().completeTutorial = false;
    w.gc().OnMissionConfirm();
    EXPECT_TRUE(w.gc().canUpdate());
    EXPECT_FALSE(w.gc().popupMission->activeSelf());
    EXPECT_TRUE(w.save().completeTutorial);
}

TEST(MatchSetUp, StraysAreReplacedFiveRealSecondsAfterRecruitmentUpToTwenty) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(5, 2, false));
    ASSERT_TRUE(w.StartPlay());
    LostAntController& lost = *LostAntController::Instance();
    ASSERT_EQ(lost.strays().size(), 4u);
    // Taken before the recruitment, which removes the ant from the list of strays.
    AntChild* stray = lost.strays().front().get();
    w.team(1).AddAnt(*stray);
    EXPECT_EQ(lost.strays().size(), 3u);
    w.gc().CheatTimeScale(0);  // real-time delay: pausing does not hold it back (and no leader roams)
    // The two advances bracket the five seconds: nothing new at 4.9, one more at 5.1.
    w.Advance(4.9);
    EXPECT_EQ(lost.created(), 4);
    w.Advance(0.2);
    EXPECT_EQ(lost.created(), 5);
    EXPECT_EQ(lost.strays().size(), 4u);
    while (lost.created() < LostAntController::kMaxCreated) lost.CreatAntChild();
    // By now the limit has been reached. It applies to strays ever created, not to those still
    // free, so the next recruitment leaves the list one shorter for good.
    int before = static_cast<int>(lost.strays().size());
    w.team(2).AddAnt(*lost.strays().back().get());
    // Past the five seconds again, so a replacement would have arrived by now if one were still
    // allowed.
    w.Advance(5.5);
    EXPECT_EQ(lost.created(), LostAntController::kMaxCreated);
    EXPECT_EQ(static_cast<int>(lost.strays().size()), before - 1);
    w.gc().CheatTimeScale(1);
}
