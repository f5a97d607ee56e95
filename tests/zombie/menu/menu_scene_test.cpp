/*
 * Loads the menu through its registered scene and content file, once with the default path and
 * once with a broken file. In the second case no menu may appear, and the error must be both
 * logged and shown.
 */
#include <filesystem>
#include <fstream>

#include "menu_fixture.h"
#include "platform/core/engine.h"

TEST_F(MenuTest, TheRegisteredSceneBuildsTheMenuFromItsContentFile) {
    ZombieMenuScene::Register();
    Engine::Get().waitForSceneWork = true;
    Engine::Get().LoadScene("main");
    world->Step(3);
    EXPECT_EQ(Engine::Get().activeScene(), "main");
    auto* m = Engine::Get().FindObjectOfType<mainManage>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->zombieObj.size(), 5u);
    EXPECT_EQ(m->coinText->text, "0");
    EXPECT_TRUE(m->zombieTemp);
    EXPECT_EQ(Prefs::GetInt("level"), 1);
}

TEST_F(MenuTest, ABrokenContentFileIsReportedOnScreenAndInTheLog) {
    const std::string path = std::string(SC_TEST_OUTPUT) + "/broken_menu.json";
    std::filesystem::create_directories(SC_TEST_OUTPUT);
    // The only fault is the factor 0, which has to be above 0.
    std::ofstream(path) << R"({"zombieObj": ["a"], "zombieXS": [0], "skillStr": ["x"], "zombieUnlockLevel": [1]})";
    const std::string saved = ZombieMenuScene::contentPath();
    ZombieMenuScene::contentPath() = path;
    ZombieMenuScene::Register();
    Engine::Get().waitForSceneWork = true;
    Engine::Get().LoadScene("main");
    world->Step(3);
    // The path is shared by all tests, so it is put back before the first check that could end
    // this test early.
    ZombieMenuScene::contentPath() = saved;
    EXPECT_EQ(Engine::Get().FindObjectOfType<mainManage>(), nullptr);
    EXPECT_EQ(world->log.Count(path + ": zombieXS[0]"), 1);
    GameObject* shown = Engine::Get().Find("ContentError");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->GetComponent<UIText>()->text.find("zombieXS[0]"), std::string::npos);
}
