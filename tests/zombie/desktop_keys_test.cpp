// The zombie game at a desktop: keys and pad buttons press the same on-screen buttons a tap does, so the
// cool-downs, the pause and the panels behave as they do for a finger.
#include <gtest/gtest.h>

#include "menu/menu_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/gamepad.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_system.h"
#include "platform/storage/settings_store.h"
#include "support/test_world.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/leader/player.h"
#include "zombie/level/city_hud.h"
#include "zombie/level/city_level.h"
#include "zombie/level/game_manage.h"
#include "zombie/misc/zombie_keys.h"

namespace {
// Press and release each get a step of their own. Fed within one step, the press might not be
// seen, and without the release a second tap of the same key would not count as a new press.
void Tap(TestWorld& world, KeyCode key) {
    InputSystem::Get().FeedKey(key, true);
    world.Step();
    InputSystem::Get().FeedKey(key, false);
    world.Step();
}
void Tap(TestWorld& world, GamepadButton b) {
    GamepadSystem::Get().FeedButton(b, true);
    world.Step();
    GamepadSystem::Get().FeedButton(b, false);
    world.Step();
}

// The world is declared first, so it exists before the city's objects are built and is destroyed
// after the other members. The mesh and the resources are set before BuildCityObjects, and the HUD
// is built on the manager which that call returns.
struct City {
    TestWorld world{4};
    bool reloaded = false;
    CityObjects objs;
    City() {
        Prefs::Close();
        auto content = ZombieContent::Default();
        NavSystem::Get().SetNavMesh(CityNavMesh(content->city));
        ZombieResources::Install(content);
        objs = BuildCityObjects(*content);
        BuildCityHud(*objs.manage);
        // The scene registered as "game" merely sets a flag, so a press of Retry or Next can be
        // seen without building a second city.
        Engine::Get().RegisterScene({"game", [this] { reloaded = true; }, nullptr});
        world.Step(3);
    }
    ~City() {
        // The time scale is shared by the whole process; a test that ended while paused would
        // leave the next one standing still.
        Time::timeScale = 1;
        Prefs::Close();
    }
    GameObject* Panel(const char* name) { return Engine::Get().Find(name); }
};
}  // namespace

TEST(ZombieCityKeys, HealAndAddByKeyAndShoulderKeepTheirCoolDowns) {
    struct Case {
        const char* what;
        bool key;  // else the pad's shoulders
    };
    for (const Case c : {Case{"keys H and Z", true}, Case{"the pad's shoulders", false}}) {
        SCOPED_TRACE(c.what);
        City city;
        gameManage& gm = *city.objs.manage;
        player& pl = *city.objs.leader;
        const int before = pl.zombieCountTemp;
        auto add = [&] { c.key ? Tap(city.world, KeyCode::Z) : Tap(city.world, GamepadButton::ShoulderRight); };
        auto heal = [&] { c.key ? Tap(city.world, KeyCode::H) : Tap(city.world, GamepadButton::ShoulderLeft); };
        add();
        EXPECT_EQ(pl.zombieCountTemp, before + 1);
        // The DO flag is true while the button is ready and false while it cools down, so a second
        // press in that time must leave the count at before + 1.
        EXPECT_FALSE(gm.btnAddZombieDO);
        add();  // cooling down: nothing
        EXPECT_EQ(pl.zombieCountTemp, before + 1);
        heal();
        // Healing has a cool-down of its own: it works though the add button is still cooling.
        EXPECT_FALSE(gm.btnRecoverDO);
        // The half second beyond the cool-down keeps the check off the exact step on which it
        // ends.
        city.world.Advance(gm.btnAddZombieCD + 0.5);
        EXPECT_TRUE(gm.btnAddZombieDO);
        add();
        EXPECT_EQ(pl.zombieCountTemp, before + 2);
    }
}

TEST(ZombieCityKeys, EscapePausesAndResumesAndEnterPressesTheOpenPanelsMainButton) {
    City city;
    gameManage& gm = *city.objs.manage;
    Tap(city.world, KeyCode::Escape);
    GameObject* pause = city.Panel("pauseUI");
    EXPECT_EQ(Time::timeScale, 0.f);
    ASSERT_TRUE(pause && pause->activeSelf());
    Tap(city.world, KeyCode::Z);  // behind the pause panel the buttons are out of reach
    // The flag is still true, so the press never reached the button: a press that got through
    // would have started the cool-down.
    EXPECT_TRUE(gm.btnAddZombieDO);
    Tap(city.world, KeyCode::Return);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(pause->activeSelf());
    // Pause by pad and resume by keyboard: both devices work the same toggle, so they can be
    // mixed.
    Tap(city.world, GamepadButton::Pause);
    EXPECT_EQ(Time::timeScale, 0.f);
    Tap(city.world, KeyCode::Escape);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(pause->activeSelf());

    // Lost: Escape does not pause over the panel; Enter retries.
    gm.gameLose();
    // The panel is looked for 2.2 s of game time after the loss, not at once.
    city.world.Advance(2.2);
    ASSERT_TRUE(gm.gameLoseUI->activeSelf());
    Tap(city.world, KeyCode::Escape);
    EXPECT_EQ(Time::timeScale, 1.f);
    EXPECT_FALSE(city.reloaded);
    Tap(city.world, KeyCode::Return);
    EXPECT_TRUE(city.reloaded);
}

TEST(ZombieCityKeys, TheWinPanelsMainButtonIsNextOnThePadToo) {
    City city;
    gameManage& gm = *city.objs.manage;
    const int level = Prefs::GetInt("level");
    // The count is copied into n once, so the loop makes the right number of calls even if
    // enemyDie() lowers enemyCountTemp on the way.
    for (int n = gm.enemyCountTemp; n > 0; --n) gm.enemyDie("rival");
    city.world.Advance(2.2);
    ASSERT_TRUE(gm.gameWinUI->activeSelf());
    Tap(city.world, GamepadButton::Confirm);
    EXPECT_TRUE(city.reloaded);
    EXPECT_EQ(Prefs::GetInt("level"), level + 1);
}

TEST(ZombieCityKeys, ButtonsShowTheirKeyWhileAKeyOrPadIsInUseAndNotAfterATap) {
    City city;
    gameManage& gm = *city.objs.manage;
    // The chip a button carries: its text, or "" while it is hidden (or its button is).
    auto chip = [](const char* button) -> std::string {
        GameObject* b = Engine::Get().Find(button);
        Transform* c = b ? b->transform().Find("KeyChip") : nullptr;
        // A missing button, a missing chip and a chip under a closed panel read as "" alike;
        // activeInHierarchy() takes the parents into account. A chip that is visible but has no
        // text gives "?", so it can't pass for a hidden one.
        if (!c || !c->gameObject().activeInHierarchy()) return "";
        Transform* t = c->Find("Key");
        return t && t->GetComponent<UIText>() ? t->GetComponent<UIText>()->text : "?";
    };
    auto shown = [&] { return chip("btnRecover") + " " + chip("btnAddZombie") + " " + chip("btnPause"); };
    EXPECT_EQ(shown(), "H Z Esc") << "at a desktop the keyboard is in use from the start";

    InputSystem::Get().FeedPointer(PointerPhase::Down, 200, 300);
    city.world.Step();
    InputSystem::Get().FeedPointer(PointerPhase::Up, 200, 300);
    city.world.Step();
    // Three empty texts joined by two blanks, hence the string of exactly two spaces.
    EXPECT_EQ(shown(), "  ") << "a tap or click hides the chips";

    Tap(city.world, GamepadButton::Down);  // a pad button that does nothing in the city
    EXPECT_EQ(shown(), "LB RB Start");
    Tap(city.world, GamepadButton::Pause);
    EXPECT_EQ(chip("btnResume"), "A") << "the pause panel's Resume is the pad's main button: A";
    // The second press closes the pause panel, so the win part below starts from a running city.
    Tap(city.world, GamepadButton::Pause);

    Tap(city.world, KeyCode::A);  // steering counts as the keyboard in use
    EXPECT_EQ(shown(), "H Z Esc");
    EXPECT_EQ(chip("btnNext"), "") << "the win panel is closed";
    for (int n = gm.enemyCountTemp; n > 0; --n) gm.enemyDie("rival");
    city.world.Advance(2.2);
    ASSERT_TRUE(gm.gameWinUI->activeSelf());
    EXPECT_EQ(chip("btnNext"), "Enter");
    Tap(city.world, GamepadButton::Down);
    EXPECT_EQ(chip("btnNext"), "A");
}

TEST_F(MenuTest, ArrowsBrowseEnterPlaysAndClosesTheNoMoneyPanelFirst) {
    bool built = false;
    Engine::Get().RegisterScene({"game", [&] { built = true; }, nullptr});
    // With no coins the upgrade further down can't be paid for, which is what brings up the panel.
    Open({{"coin", 0}});
    Press(KeyCode::RightArrow);
    EXPECT_EQ(menu->zombieNum, 1);
    Press(KeyCode::LeftArrow);
    Press(KeyCode::LeftArrow);
    // From 1, two steps to the left go to 0 and then wrap round to the last type, 4.
    EXPECT_EQ(menu->zombieNum, 4);
    ASSERT_TRUE(Click("btnUpgradeSpeed"));  // no coins: the panel
    ASSERT_TRUE(menu->noMoneyUI->activeSelf());
    Press(KeyCode::Return);
    EXPECT_FALSE(menu->noMoneyUI->activeSelf());
    // While the panel is open Enter closes it and does nothing else; play starts with the next
    // main key, here Space.
    EXPECT_FALSE(built);
    Press(KeyCode::Space);
    world->Step(2);
    EXPECT_TRUE(built);
}
