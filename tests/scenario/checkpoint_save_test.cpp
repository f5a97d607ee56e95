// The checkpoints are in the stored record when they happen, not at the next pause or quit: a process
// that ends right after one (a browser tab closed after a win, an app killed) keeps it.
#include "support/match_world.h"

namespace {
std::optional<SaveData> Stored() { return SaveData::FromJson(Prefs::GetString(GameConstant::saveKey)); }
}  // namespace

TEST(CheckpointSave, TheFinishedTutorialAndAWonLevelAreStoredWhenTheyHappen) {
    MatchWorld w;
    ASSERT_TRUE(w.Load(5, 4, false));
    ASSERT_TRUE(w.StartPlay());
    w.save().completeTutorial = false;
    w.gc().OnMissionConfirm();
    auto afterConfirm = Stored();
    ASSERT_TRUE(afterConfirm);
    EXPECT_TRUE(afterConfirm->completeTutorial);

    w.Report(w.team(0), w.gc().winScore);
    ASSERT_TRUE(w.gc().gameEnded);
    auto afterWin = Stored();
    ASSERT_TRUE(afterWin);
    EXPECT_EQ(afterWin->level, 6);
}
