// The level controller's rules: set-up, rewards and stored values, announcements, the buttons and cool-downs.
#include <gtest/gtest.h>

#include "zombie/level/btn_lock.h"
#include "zombie_fixture.h"

namespace {

// A level controller that sets itself up on a small scene: walk points, a name list template, hints.
struct LevelScene : ZombieFixture {
    GameObject* hints[2] = {};
    UIText* levelText = nullptr;
    UIText* nameTemplate = nullptr;

    // The prefs, the walk points and every reference are in place before SetEnabled(true), because
    // the set-up that the tests inspect happens in the two steps after it. Anything assigned later
    // than that would not take part in the set-up.
    explicit LevelScene(int storedLevel, uint64_t seed = 1) : ZombieFixture(seed) {
        Prefs::SetInt("level", storedLevel);
        Prefs::SetInt("coin", 40);
        // Nine points in a row at z = 30, with x running from -40 to 40 in steps of 10. No two
        // share a position, so a pair of x and z is enough to tell one start point from another.
        for (int i = 0; i < 9; ++i) {
            GameObject& w = Engine::Get().CreateObject("enemyWalkPoint");
            w.tag = "enemyWalkPoint";
            w.transform().SetPosition(glm::vec3(-40.f + 10.f * i, 0, 30));
        }
        // Both hints begin inactive, so finding them active at level 1 proves that the set-up
        // switched them on.
        for (int i = 0; i < 2; ++i) {
            hints[i] = &Engine::Get().CreateObject(i ? "playTis" : "controlTis");
            hints[i]->SetActive(false);
        }
        GameObject& list = Engine::Get().CreateObject("nameList");
        GameObject& entry = Engine::Get().CreateObject("nameInUI", &list.transform());
        nameTemplate = &entry.AddComponent<UIText>();
        entry.SetActive(false);
        levelText = &Engine::Get().CreateObject("levelText").AddComponent<UIText>();
        gm->controlTis.Reset(hints[0]);
        gm->playTis.Reset(hints[1]);
        gm->nameInUI.Reset(nameTemplate);
        gm->levelText.Reset(levelText);
        gm->zombieObj = ZombieResources::ZombieTemplates();
        gm->zombieCountLevel = content->zombieCountLevel;
        for (const glm::vec4& c : content->hordeColors) gm->zombieColor.push_back(Texture2D{"horde", c});
        gm->playerScript.Reset(leader);
        gm->SetEnabled(true);
        world.Step(2);
    }
    // Empty references are skipped, so the pointers returned can be used without a null check.
    // They belong to the scene and must not be kept after it.
    std::vector<enemy*> Rivals() {
        std::vector<enemy*> out;
        for (auto& r : gm->rivals)
            if (r) out.push_back(r.get());
        return out;
    }
};

// The whole set-up is checked at the lowest level: one rival with two zombies, its name label
// cloned from the inactive template under the same parent, and the walk points left active.
TEST(LevelSetup, LevelOneShowsTheHintsAndOneRivalOfTwoZombies) {
    LevelScene s(1);
    EXPECT_EQ(s.levelText->text, "Level  1 - Shanghai");
    EXPECT_TRUE(s.hints[0]->activeSelf());
    EXPECT_TRUE(s.hints[1]->activeSelf());
    ASSERT_EQ(s.Rivals().size(), 1u);
    EXPECT_EQ(s.gm->enemyCountTemp, 1);
    enemy& r = *s.Rivals()[0];
    EXPECT_EQ(r.zombieCountTemp, 2);
    ASSERT_TRUE(r.nameInUI);
    EXPECT_EQ(r.nameInUI->GetComponent<UIText>()->text, r.nameText);
    EXPECT_EQ(r.nameInUI->transform().parent(), s.nameTemplate->transform().parent());
    EXPECT_TRUE(r.nameInUI->activeSelf());
    EXPECT_EQ(r.nameText, r.plainName + gameManage::kDecoration);
    EXPECT_EQ(s.leader->zombieCountTemp, s.leader->zombieCount) << "the player's starting horde";
    for (GameObject* go : Engine::Get().FindGameObjectsWithTag("enemyWalkPoint"))
        EXPECT_TRUE(go->activeSelf()) << "every walk point is active again after the set-up";
}

TEST(LevelSetup, LaterLevelsHideTheHintsAndStartRivalsApartWithTheirDrawnHordes) {
    // The sizes are gathered over all twelve seeds, outside the loop, since the five rivals of one
    // scene need not draw every possible size.
    std::set<int> sizes;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        LevelScene s(5, seed);
        EXPECT_FALSE(s.hints[0]->activeSelf());
        EXPECT_EQ(s.levelText->text, "Level  5 - Singapore");
        const auto rivals = s.Rivals();
        ASSERT_EQ(rivals.size(), 5u);
        std::set<std::pair<float, float>> starts;
        // The table is indexed by the level number itself, so level 5 reads entry 5. A rival may
        // start with two fewer zombies than that entry or one more, which makes four sizes.
        const int z = s.content->zombieCountLevel[5];
        for (enemy* r : rivals) {
            sizes.insert(r->zombieCountTemp);
            EXPECT_GE(r->zombieCountTemp, z - 2);
            EXPECT_LE(r->zombieCountTemp, z + 1);
            starts.insert({r->transform().position().x, r->transform().position().z});
        }
        EXPECT_EQ(starts.size(), rivals.size()) << "no two rivals start at the same walk point";
    }
    EXPECT_EQ(sizes.size(), 4u) << "z - 2 to z + 1";
}

TEST(LevelRewards, WinningStoresTheRewardAndTheNextLevelNotTheShownBalance) {
    struct Case {
        int level, reward;
    };
    // The expected rewards fit 30 + 20 x level up to level 30: 50 at level 1, 90 at level 3 and
    // 630 at level 30. Level 44 would give 910 by that sum but still pays 630, so the reward has a
    // ceiling.
    for (const Case c : {Case{1, 50}, Case{3, 90}, Case{30, 630}, Case{44, 630}}) {
        ZombieFixture f;
        f.gm->countCheck();
        f.gm->level = c.level;
        f.gm->coinCount = 12;
        // With two rivals left, the first death may only announce itself and the second must win
        // the level.
        f.gm->enemyCountTemp = 2;
        f.gm->enemyDie("Linda" + std::string(gameManage::kDecoration));
        EXPECT_FALSE(f.gm->won);
        EXPECT_EQ(f.gm->announcement, "Linda" + std::string(gameManage::kDecoration) + gameManage::kDestroyed);
        f.gm->enemyDie("Lily" + std::string(gameManage::kDecoration));
        EXPECT_TRUE(f.gm->won);
        // The stored balance is the shown one plus the reward: at level 3 that is 12 + 90 = 102,
        // while coinCount stays 12.
        EXPECT_EQ(Prefs::GetInt("coin"), 12 + c.reward) << c.level;
        EXPECT_EQ(Prefs::GetInt("level"), c.level + 1);
        EXPECT_EQ(f.gm->coinCount, 12) << "the balance on screen stays without the reward";
        EXPECT_FALSE(f.gm->winShown);
        f.Run(1.8);
        EXPECT_FALSE(f.gm->announcementShown) << "the announcement goes after 1.7 s";
        EXPECT_FALSE(f.gm->winShown);
        // The two runs add up: 1.8 s lies past the announcement's end and before the panel, and
        // 2.1 s lies just past the panel's delay.
        f.Run(0.3);
        EXPECT_TRUE(f.gm->winShown) << "the win panel comes 2 s after the last rival";
    }
}

TEST(LevelRewards, KillCoinsAreShownAtOnceAndStoredOnlyWhenTheLevelEnds) {
    ZombieFixture f;
    Prefs::SetInt("coin", 5);
    f.gm->coinCount = 5;
    f.gm->coinAdd();
    f.gm->coinAdd();
    EXPECT_EQ(f.gm->coinCount, 7);
    EXPECT_EQ(Prefs::GetInt("coin"), 5);
    f.gm->btnMain();  // leaving early stores nothing
    EXPECT_EQ(Prefs::GetInt("coin"), 5);
    // Losing writes the shown balance, so the two kill coins that btnMain() left out of the store
    // arrive now: 5 + 2 = 7.
    f.gm->gameLose();
    EXPECT_EQ(Prefs::GetInt("coin"), 7);
    f.Run(1.9);
    EXPECT_FALSE(f.gm->loseShown);
    f.Run(0.2);
    EXPECT_TRUE(f.gm->loseShown);
}

// A level with a lock overlay, one rival and short cool-downs: 4 s for healing and 2 s for adding
// a zombie. The times run in the button tests are chosen around these two values.
struct Buttons : ZombieFixture {
    btnLock* lock = nullptr;
    enemy* rival = nullptr;
    Buttons() {
        lock = &Engine::Get().CreateObject("btnLock").AddComponent<btnLock>();
        rival = &Rival("Gary");
        gm->btnRecoverCD = 4;
        gm->btnAddZombieCD = 2;
        gm->playerScript.Reset(leader);
        world.Step();
    }
};

TEST(LevelButtons, HealIsFreeButWaitsForItsCoolDown) {
    Buttons b;
    zombie& mine = b.Zombie(0, b.leader->transform(), glm::vec3(0.f));
    zombie& theirs = b.Zombie(0, b.rival->transform(), glm::vec3(9, 0, 0), 0);
    mine.hpTemp = 10;
    theirs.hpTemp = 10;
    b.gm->btnRecover(*b.lock);
    EXPECT_FLOAT_EQ(mine.hpTemp, mine.HP_player);
    EXPECT_FLOAT_EQ(theirs.hpTemp, 10) << "only the player's horde is healed";
    EXPECT_FALSE(b.gm->btnRecoverDO);
    EXPECT_FLOAT_EQ(b.lock->fill(), 1.f);
    // Hurt again on purpose: if the second press healed during the cool-down, the value would jump
    // back to HP_player.
    mine.hpTemp = 10;
    b.Run(1.0);
    b.gm->btnRecover(*b.lock);  // still cooling down: nothing
    EXPECT_FLOAT_EQ(mine.hpTemp, 10);
    // One second of the four has passed, so 1 - 1/4 = 0.75 of the overlay remains. The tolerance
    // of 0.03 allows for about 0.12 s of frame rounding.
    EXPECT_NEAR(b.lock->fill(), 0.75f, 0.03f) << "the overlay shows the time left";
    // Paused, the cool-down stands still.
    b.gm->btnPause();
    // Ten seconds is far longer than the whole cool-down, so a timer that ran on during the pause
    // would have finished here.
    b.Run(10.0);
    EXPECT_NEAR(b.lock->fill(), 0.75f, 0.03f);
    EXPECT_FALSE(b.gm->btnRecoverDO);
    b.gm->btnResume();
    // Unpaused time is now 1.0 + 2.9 = 3.9 s, just short of the 4 s. The next 0.2 s takes it to
    // 4.1 s.
    b.Run(2.9);
    EXPECT_FALSE(b.gm->btnRecoverDO);
    b.Run(0.2);
    EXPECT_TRUE(b.gm->btnRecoverDO);
    EXPECT_FALSE(b.lock->coolingDown);
    b.gm->btnRecover(*b.lock);
    EXPECT_FLOAT_EQ(mine.hpTemp, mine.HP_player);
}

TEST(LevelButtons, AddMakesOneZombieAndWaitsForItsCoolDown) {
    Buttons b;
    b.leader->zombieObj = ZombieResources::ZombieTemplates();
    b.leader->level = 1;
    // Starting from nine, two presses in a row must give ten and not eleven, because the second
    // falls into the cool-down. Reaching ten also brings the scale of targetPoints to 2.
    b.leader->zombieCountTemp = 9;
    b.gm->btnAddZombie(*b.lock);
    b.gm->btnAddZombie(*b.lock);
    EXPECT_EQ(b.leader->zombieCountTemp, 10);
    EXPECT_FLOAT_EQ(b.leader->targetPoints->localScale().x, 2.f);
    b.Run(2.1);
    EXPECT_TRUE(b.gm->btnAddZombieDO);
    b.gm->btnAddZombie(*b.lock);
    EXPECT_EQ(b.leader->zombieCountTemp, 11);
}

}  // namespace
