/*
 * Drives the menu the way a player would and checks that screen, store and purchase events agree.
 * A test usually stores its values through Open(), browses with Show() or the arrow buttons,
 * clicks by button name, and then reads the menu's fields beside Prefs and the captured events.
 * Tests with a table of cases call TearDown() and SetUp() themselves, so that no case inherits
 * coins, levels or events from the one before. Some tests call a handler directly, which reaches
 * it even when its button is hidden or covered.
 */
#include <climits>

#include "menu_fixture.h"
#include "platform/core/engine.h"
#include "zombie/menu/menu_walker.h"

TEST_F(MenuTest, FirstStartOnAnEmptyStoreWritesTheDefaultsAndShowsTheFirstPrices) {
    Open();
    EXPECT_EQ(Prefs::GetInt("level"), 1);
    EXPECT_EQ(Prefs::GetInt("zombie0"), 1);
    EXPECT_EQ(menu->coinText->text, "0");
    EXPECT_EQ(menu->skillText->text, "skill 0");
    EXPECT_EQ(menu->lifeSlider->value(), 0.f);
    EXPECT_EQ(menu->atkSlider->value(), 0.f);
    EXPECT_EQ(menu->speedSlider->value(), 0.f);
    EXPECT_EQ(menu->pieceTextSpeed->text, "50");
    EXPECT_EQ(menu->pieceTextLife->text, "10");
    EXPECT_EQ(menu->pieceTextAtk->text, "10");
    // Browsing is not limited to unlocked types, and the price texts are updated for a locked one
    // too.
    Show(1);  // unlocked at level 2, but its prices show in the panel all the same
    EXPECT_EQ(menu->pieceTextLife->text, "12");  // floor(1.25 x 10)
    EXPECT_EQ(menu->pieceTextAtk->text, "12");
    EXPECT_FALSE(Prefs::HasKey("coin"));  // a missing key reads as 0 and is not written
}

// The price is factor x 10 x (upgrade level + 1). The balance is compared with the unrounded
// price, but the amount shown and charged is rounded down, and the cases at 26 and 27 coins pin
// that difference.
TEST_F(MenuTest, LifeAndAttackPurchasesCompareTheFloatPriceAndChargeItsFloor) {
    struct Case {
        const char* what;
        int type;
        int upgradeLevel;
        int coins;
        const char* shown;
        bool bought;
        int coinsAfter;
    };
    // For type 2 at level 1 the price is 1.33 x 10 x 2 = 26.6. So 26 coins are refused although 26
    // is shown, while 27 coins are accepted and one is left after paying 26.
    const Case cases[] = {
        {"x1 with exactly the price", 0, 0, 10, "10", true, 0},
        {"x1 one coin short", 0, 0, 9, "10", false, 9},
        {"x1.25 at level 1: 25 shown and charged", 1, 1, 25, "25", true, 0},
        {"x1.33 at level 1: 26 shown, yet 26 coins are not enough for 26.6", 2, 1, 26, "26", false, 26},
        {"x1.33 at level 1: 27 coins buy it for 26", 2, 1, 27, "26", true, 1},
        {"x2 at the last level", 4, 9, 200, "200", true, 0},
    };
    for (const char* upgrade : {"life", "atk"}) {
        const bool life = std::string(upgrade) == "life";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(upgrade) + ": " + c.what);
            // The framework calls these only once around the whole test, so each case renews the
            // world, the store and the event list by hand.
            TearDown();
            SetUp();
            const std::string key = life ? mainManage::LifeKey(c.type) : mainManage::AtkKey(c.type);
            // Level 10 is above every unlock level in the fixture's content, so the life and
            // attack buttons can be clicked for each type in the table.
            Open({{"level", 10}, {"coin", c.coins}, {key, c.upgradeLevel}});
            Show(c.type);
            const Ref<UIText>& price = life ? menu->pieceTextLife : menu->pieceTextAtk;
            EXPECT_EQ(price->text, c.shown);

            ASSERT_TRUE(Click(life ? "btnUpgradeLife" : "btnUpgradeAtk"));
            EXPECT_EQ(menu->coinCount, c.coinsAfter);
            EXPECT_EQ(menu->coinText->text, std::to_string(c.coinsAfter));
            EXPECT_EQ(Prefs::GetInt("coin"), c.bought ? c.coinsAfter : c.coins);
            EXPECT_EQ(Prefs::GetInt(key), c.upgradeLevel + (c.bought ? 1 : 0));
            // Every attempt gives exactly one answer: the no-money panel when refused, or the
            // success text when bought.
            EXPECT_EQ(menu->noMoneyUI->activeSelf(), !c.bought);
            EXPECT_EQ(menu->succesText->gameObject().activeSelf(), c.bought);
            const Ref<Slider>& slider = life ? menu->lifeSlider : menu->atkSlider;
            // The bar shows a tenth for each upgrade level, so a purchase at level 9 fills it to
            // 1.0.
            EXPECT_FLOAT_EQ(slider->value(), 0.1f * static_cast<float>(c.upgradeLevel + (c.bought ? 1 : 0)));
            if (c.bought) {
                ASSERT_EQ(events.size(), 1u);
                EXPECT_NE(events[0].find("\"event\": \"purchase\""), std::string::npos) << events[0];
                EXPECT_NE(events[0].find(std::string("\"upgrade\": \"") + upgrade + "\""), std::string::npos);
                EXPECT_NE(events[0].find("\"type\": " + std::to_string(c.type)), std::string::npos);
                // The event must carry the amount really taken from the balance, which for 27
                // coins is 27 - 1 = 26.
                EXPECT_NE(events[0].find("\"price\": " + std::to_string(c.coins - c.coinsAfter)), std::string::npos);
            } else {
                EXPECT_TRUE(events.empty());
            }
            // At level 10 the bar is full and the price, with its button, is gone.
            const bool top = c.bought && c.upgradeLevel + 1 == mainManage::kMaxUpgradeLevel;
            EXPECT_EQ(PriceShown(price), !top);
            if (top) {
                EXPECT_FALSE(Click(life ? "btnUpgradeLife" : "btnUpgradeAtk"));
            }
        }
    }
}

TEST_F(MenuTest, SpeedPurchasesPayTheTableAndStopAtLevelTen) {
    struct Case {
        int speedLevel;
        int coins;
        bool bought;
        const char* priceAfter;  // "" when hidden
    };
    // Speed costs 50 x (level + 1), whatever type is shown. At level 4 that is 250, so 1000 coins
    // become 750 and the next price reads 300. At level 9 the last step costs 500, after which no
    // price is left to show.
    const Case cases[] = {{0, 50, true, "100"}, {0, 49, false, "50"}, {4, 1000, true, "300"}, {9, 500, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed level " + std::to_string(c.speedLevel) + " with " + std::to_string(c.coins));
        TearDown();
        SetUp();
        Open({{"coin", c.coins}, {"speedLevel", c.speedLevel}});
        ASSERT_TRUE(Click("btnUpgradeSpeed"));
        const int price = 50 * (c.speedLevel + 1);
        EXPECT_EQ(Prefs::GetInt("coin"), c.bought ? c.coins - price : c.coins);
        EXPECT_EQ(Prefs::GetInt("speedLevel"), c.speedLevel + (c.bought ? 1 : 0));
        EXPECT_EQ(menu->noMoneyUI->activeSelf(), !c.bought);
        EXPECT_FLOAT_EQ(menu->speedSlider->value(), 0.1f * static_cast<float>(c.speedLevel + (c.bought ? 1 : 0)));
        // An empty expected text stands for a hidden price, so its first character decides which
        // check applies.
        EXPECT_EQ(PriceShown(menu->pieceTextSpeed), *c.priceAfter != '\0');
        if (*c.priceAfter) {
            EXPECT_EQ(menu->pieceTextSpeed->text, c.priceAfter);
        }
        if (c.bought) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_NE(events[0].find("\"upgrade\": \"speed\""), std::string::npos) << events[0];
            EXPECT_NE(events[0].find("\"price\": " + std::to_string(price)), std::string::npos);
        }
    }
}

// The clicks fail because the buttons are hidden, so the handlers are called directly to show that
// they keep the limit themselves. With 5000 coins a refusal cannot come from lack of money.
TEST_F(MenuTest, AHandlerCalledPastTheTopLevelChangesNothing) {
    Open({{"coin", 5000}, {"speedLevel", 10}, {mainManage::LifeKey(0), 10}, {mainManage::AtkKey(0), 10}});
    EXPECT_FALSE(Click("btnUpgradeSpeed"));  // hidden
    menu->btnUpgradeSpeed();
    menu->btnUpgradeLife();
    menu->btnUpgradeAtk();
    EXPECT_EQ(Prefs::GetInt("coin"), 5000);
    EXPECT_EQ(Prefs::GetInt("speedLevel"), 10);
    EXPECT_EQ(Prefs::GetInt(mainManage::LifeKey(0)), 10);
    EXPECT_FLOAT_EQ(menu->lifeSlider->value(), 1.f);
    EXPECT_TRUE(events.empty());
}

// Values are brought to the nearest end of their range: speed 15 becomes 10, life -3 becomes 0,
// coins -20 become 0 and level -1 becomes 1. The old number is kept under the same key with
// ".corrupt" added, and the four repairs must leave at least four log entries.
TEST_F(MenuTest, StoredLevelsOutOfRangeAreKeptAsideAndReplaced) {
    Open({{"speedLevel", 15}, {mainManage::LifeKey(0), -3}, {"coin", -20}, {"level", -1}});
    EXPECT_EQ(Prefs::GetInt("speedLevel"), 10);
    EXPECT_EQ(Prefs::GetInt("speedLevel.corrupt"), 15);
    EXPECT_EQ(Prefs::GetInt(mainManage::LifeKey(0)), 0);
    EXPECT_EQ(Prefs::GetInt(mainManage::LifeKey(0) + ".corrupt"), -3);
    EXPECT_EQ(Prefs::GetInt("coin"), 0);
    EXPECT_EQ(Prefs::GetInt("level"), 1);
    EXPECT_FALSE(PriceShown(menu->pieceTextSpeed));
    EXPECT_EQ(menu->pieceTextLife->text, "10");
    EXPECT_GE(world->log.Count("kept as"), 4);
}

TEST_F(MenuTest, BrowsingWrapsBothWaysAndShowsAFreshModelWithItsBirthEffect) {
    Open({{"level", 10}});
    GameObject* first = menu->zombieTemp.get();
    ASSERT_NE(first, nullptr);
    // The menu opens on type 0, so stepping back wraps to 4, the last of the five, and the model
    // shown before must be gone.
    ASSERT_TRUE(Click("btnPrevious"));
    EXPECT_EQ(menu->zombieNum, 4);
    EXPECT_EQ(menu->skillText->text, "skill 4");
    EXPECT_TRUE(first->destroyed());
    ASSERT_TRUE(menu->zombieTemp);
    EXPECT_EQ(menu->zombieTemp->name, "zombie4");
    EXPECT_EQ(menu->zombieTemp->transform().childCount(), 1);  // the birth effect rides on the model
    ASSERT_TRUE(Click("btnNext"));
    EXPECT_EQ(menu->zombieNum, 0);
    EXPECT_EQ(menu->skillText->text, "skill 0");
    // From type 0, five steps visit 1, 2, 3, 4 and then 0 again.
    for (int i = 1; i <= 5; ++i) {
        menu->btnNext();
        EXPECT_EQ(menu->zombieNum, i % 5);
    }
}

TEST_F(MenuTest, ATypeIsLockedBelowItsUnlockLevel) {
    struct Case {
        int storedLevel;
        int type;
        bool locked;
    };
    // The fixture unlocks type t at level t + 1, and reaching that level is enough: type 2 is
    // locked at level 2 and open at level 3.
    const Case cases[] = {{1, 0, false}, {1, 1, true}, {2, 2, true}, {3, 2, false}, {4, 4, true}, {5, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.storedLevel) + ", type " + std::to_string(c.type));
        TearDown();
        SetUp();
        Open({{"level", c.storedLevel}, {"coin", 1000}});
        Show(c.type);
        EXPECT_EQ(menu->propertyUI->activeSelf(), !c.locked);
        EXPECT_EQ(menu->lockText->activeSelf(), c.locked);
        if (c.locked) {
            // The number shown is the unlock level, which here equals type + 1. The words before
            // it come from the content's default text.
            EXPECT_EQ(menu->unlockText->text, "Unlock at the third level " + std::to_string(c.type + 1));
            EXPECT_FALSE(Click("btnUpgradeLife"));
        }
        EXPECT_TRUE(Click("btnUpgradeSpeed"));  // speed is for the whole horde, locked type or not
    }
}

TEST_F(MenuTest, DevKeysActOnlyWithTheFlag) {
    struct Case {
        const char* what;
        bool flag;
        int coins;
        int coinsAfterTwoInserts;
    };
    // Each Insert adds 1000, so 30 becomes 2030 after two. From INT_MAX - 500 the first press
    // would already pass the largest int, so the balance stops there and the second press leaves
    // it unchanged.
    const Case cases[] = {
        {"without the flag nothing happens", false, 30, 30},
        {"with it, Insert twice gives +2000 at once and stored", true, 30, 2030},
        {"the balance stops at the largest integer", true, INT_MAX - 500, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The flag is set after SetUp(), which turns it off for every case.
        mainManage::devKeys = c.flag;
        Prefs::SetString("save", "{\"level\": 4}");  // the ant game's record
        Open({{"coin", c.coins}, {"speedLevel", 3}});
        Press(KeyCode::Insert);
        Press(KeyCode::Insert);
        EXPECT_EQ(menu->coinCount, c.coinsAfterTwoInserts);
        EXPECT_EQ(menu->coinText->text, std::to_string(c.coinsAfterTwoInserts));
        EXPECT_EQ(Prefs::GetInt("coin"), c.coinsAfterTwoInserts);

        // With the flag, Delete clears more than the menu's own keys, since the other game's
        // "save" record goes too. The balance on screen is not read again, so it keeps its old
        // number.
        Press(KeyCode::Delete);
        EXPECT_EQ(Prefs::HasKey("save"), !c.flag);
        EXPECT_EQ(Prefs::HasKey("speedLevel"), !c.flag);
        EXPECT_EQ(Prefs::HasKey("level"), !c.flag);
        EXPECT_EQ(menu->coinText->text, std::to_string(c.coinsAfterTwoInserts));  // the screen stays as it was
    }
}

TEST_F(MenuTest, DeleteDoesNothingElseInItsFrame) {
    mainManage::devKeys = true;
    Open({{"coin", 7}});
    // Both keys go down before a single step, so the menu sees them in the same frame. If Insert
    // acted as well, the coin key would be back in the store and coinCount would read 1007.
    InputSystem::Get().FeedKey(KeyCode::Delete, true);
    InputSystem::Get().FeedKey(KeyCode::Insert, true);
    world->Step();
    EXPECT_FALSE(Prefs::HasKey("coin"));
    EXPECT_EQ(menu->coinCount, 7);
}

TEST_F(MenuTest, TheConfirmationFadesAwayAndPlaysAgainOnTheNextPurchase) {
    // 100 coins pay for both purchases, 50 for speed and 10 for life, so neither click opens the
    // no-money panel.
    Open({{"coin", 100}});
    ASSERT_TRUE(Click("btnUpgradeSpeed"));
    GameObject& success = menu->succesText->gameObject();
    EXPECT_TRUE(success.activeSelf());
    EXPECT_EQ(menu->succesText->text, "Upgrade Success！");
    world->Advance(1.0);
    EXPECT_TRUE(success.activeSelf());
    ASSERT_TRUE(Click("btnUpgradeLife"));  // again before it went: its appearance starts over
    // Two seconds have now passed since the first purchase but only one since the second. The
    // final 1.5 s takes the second appearance to 2.5 s, when it must be gone.
    world->Advance(1.0);
    EXPECT_TRUE(success.activeSelf());
    world->Advance(1.5);
    EXPECT_FALSE(success.activeSelf());
}

TEST_F(MenuTest, TheNoMoneyPanelCoversTheMenuUntilItsButtonClosesIt) {
    // Five coins are fewer than the first speed price of 50, so the click opens the panel. Time
    // alone does not close it, and while it is open it takes the clicks meant for the buttons
    // below.
    Open({{"coin", 5}});
    ASSERT_TRUE(Click("btnUpgradeSpeed"));
    ASSERT_TRUE(menu->noMoneyUI->activeSelf());
    world->Advance(5.0);
    EXPECT_TRUE(menu->noMoneyUI->activeSelf());
    EXPECT_FALSE(Click("btnPlay"));  // under the panel
    ASSERT_TRUE(Click("btnNoMoneyOk"));
    EXPECT_FALSE(menu->noMoneyUI->activeSelf());
    EXPECT_TRUE(Click("btnNext"));
}

TEST_F(MenuTest, PlayLoadsTheLevelScene) {
    bool built = false;
    // A small scene under the name "game" only records that it was built, so the test needs
    // nothing from the real level.
    Engine::Get().RegisterScene({"game", [&] { built = true; }, nullptr});
    Open();
    ASSERT_TRUE(Click("btnPlay"));
    world->Step(2);
    EXPECT_TRUE(built);
    EXPECT_EQ(Engine::Get().activeScene(), "game");
}

// When the hook is set, the menu asks it for each model and keeps the object it returns. Both the
// first model and the one made by browsing must come this way, with the type's name, its number
// and the walk target.
TEST_F(MenuTest, TheModelHookMakesTheShownModel) {
    std::vector<std::string> made;
    // The hook holds a reference to the local list, so it must not outlive this test. TearDown()
    // clears it.
    ZombieMenuScene::createModel = [&](const std::string& name, int type, const glm::vec3& p, const glm::quat& r,
                                       Transform* target) {
        made.push_back(name + "/" + std::to_string(type) + "/" + (target ? target->name() : "none"));
        GameObject& go = Engine::Get().CreateObject("hooked");
        go.transform().SetPositionAndRotation(p, r);
        return &go;
    };
    Open();
    menu->btnPrevious();
    EXPECT_EQ(made, (std::vector<std::string>{"zombie0/0/menuTarget", "zombie4/4/menuTarget"}));
    EXPECT_EQ(menu->zombieTemp->name, "hooked");
}

TEST_F(MenuTest, TheStandInWalksAmongTheTargetsPoints) {
    Open();
    world->Step();  // the model made in the menu's start starts a frame later
    auto* walker = menu->zombieTemp->GetComponent<menuWalker>();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->targetPointS.size(), 5u);  // the target and its four points
    std::vector<const Transform*> visited;
    glm::vec3 start = menu->zombieTemp->transform().position();
    float farthest = 0;
    // Over 1800 steps the walker has to stay within 1.41 in x and 0.91 in z at every step. The
    // list collects the different points it headed for, and at least three of the five must turn
    // up.
    for (int i = 0; i < 60 * 30; ++i) {
        world->Step();
        const Transform* p = walker->targetPoint.get();
        if (p && std::find(visited.begin(), visited.end(), p) == visited.end()) visited.push_back(p);
        glm::vec3 pos = menu->zombieTemp->transform().position();
        farthest = std::max(farthest, Vec::Distance(pos, start));
        EXPECT_LE(std::abs(pos.x), 1.41f);
        EXPECT_LE(std::abs(pos.z), 0.91f);
    }
    EXPECT_GE(visited.size(), 3u);
    EXPECT_GT(farthest, 1.f);
}
