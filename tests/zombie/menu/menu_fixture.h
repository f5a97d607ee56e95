/*
 * Gives each menu test its own world and settings store. SetUp() resets the shared state, Open()
 * then stores the given values, builds the menu and runs one step for its start, and only after
 * that may a test browse or click. TearDown() undoes the static settings, which would otherwise
 * reach the next test.
 */
#pragma once
// A headless menu scene on a fresh in-memory store, with the purchase events captured.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event_stream.h"
#include "platform/input/input_system.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_system.h"
#include "support/test_world.h"
#include "zombie/menu/main_manage.h"
#include "zombie/menu/zombie_menu_scene.h"

class MenuTest : public ::testing::Test {
protected:
    static MenuContent Content() {
        MenuContent c;
        c.zombieObj = {"zombie0", "zombie1", "zombie2", "zombie3", "zombie4"};
        c.zombieXS = {1.0f, 1.25f, 1.33f, 1.5f, 2.0f};
        c.skillStr = {"skill 0", "skill 1", "skill 2", "skill 3", "skill 4"};
        c.zombieUnlockLevel = {1, 2, 3, 4, 5};
        return c;
    }

    void SetUp() override {
        world = std::make_unique<TestWorld>();
        Prefs::Close();
        mainManage::devKeys = false;
        events.clear();
        EventStream::SetCapture(&events);
    }
    void TearDown() override {
        EventStream::Close();
        mainManage::devKeys = false;
        // A test's hook may refer to that test's local variables, so it is dropped here before
        // they can be used again.
        ZombieMenuScene::createModel = nullptr;
        world.reset();
        Prefs::Close();
    }

    // Stores the values, builds the menu, runs its start.
    mainManage& Open(const std::map<std::string, int>& stored = {}) {
        for (auto& [k, v] : stored) Prefs::SetInt(k, v);
        menu = &ZombieMenuScene::Build(Content());
        world->Step();
        return *menu;
    }
    // Browses forward to the type.
    void Show(int type) {
        while (menu->zombieNum != type) menu->btnNext();
    }
    bool Click(const std::string& name) { return UISystem::Get().Click(name); }
    void Press(KeyCode key) {
        InputSystem::Get().FeedKey(key, true);
        world->Step();
        InputSystem::Get().FeedKey(key, false);
        world->Step();
    }
    // Looks at the parent, because the price is hidden together with the button that holds it.
    static bool PriceShown(const Ref<UIText>& t) { return t->transform().parent()->gameObject().activeSelf(); }

    std::unique_ptr<TestWorld> world;
    mainManage* menu = nullptr;
    std::vector<std::string> events;
};
