// The game's catalogue object: loaded on creation, and a broken catalogue stops the start-up.
#include <gtest/gtest.h>

#include "content/resource_controller.h"
#include "content_fixture.h"
#include "support/test_world.h"

namespace {
// Points the controller's static content directory at dir for one scope. The member initialiser
// saves the old path before the constructor body overwrites it; the destructor puts it back and
// clears the static quit flags, which would otherwise carry over from the broken-content test into
// later ones.
struct ContentDirectory {
    std::string saved = ResourceController::contentDirectory;
    explicit ContentDirectory(const std::string& dir) { ResourceController::contentDirectory = dir; }
    ~ContentDirectory() {
        ResourceController::contentDirectory = saved;
        Application::quitRequested = false;
        Application::quitCode = 0;
    }
};
}  // namespace

TEST(ResourceController, LoadsTheShippedCatalogueOnCreation) {
    TestWorld world;
    ContentDirectory dir(kShippedContent);
    // The directory must be set before this line, because spawning the controller already loads
    // the catalogue.
    auto& rc = world.Spawn<ResourceController>("ResourceController");
    ASSERT_EQ(ResourceController::Instance(), &rc);
    EXPECT_TRUE(rc.loaded());
    EXPECT_FALSE(Application::quitRequested);
    EXPECT_GT(ResourceController::Instance()->followerTemplate.speed, ResourceController::Instance()->leaderTemplate.speed);
    EXPECT_FALSE(rc.antSkins.empty());
    EXPECT_EQ(rc.GetLevelData(1), rc.levelDatas.front());
}

TEST(ResourceController, ABrokenCatalogueIsLoggedAndStopsTheGame) {
    TestWorld world;
    ContentCopy copy;
    // Indices count from zero, so this breaks the first bot of the fourth level entry, and the
    // expected log message carries the same path.
    copy.Edit("levels.json", [](nlohmann::json& j) { j["levelDatas"][3]["bots"][0]["type"] = "FOO"; });
    ContentDirectory dir(copy.dir());
    auto& rc = world.Spawn<ResourceController>("ResourceController");
    EXPECT_FALSE(rc.loaded());
    EXPECT_TRUE(rc.levelDatas.empty()) << "nothing of a broken catalogue is used";
    EXPECT_TRUE(Application::quitRequested);
    EXPECT_EQ(Application::quitCode, ResourceController::kBrokenContentExitCode);
    EXPECT_EQ(world.log.Count("[ResourceController] " + copy.path("levels.json") +
                              ": levelDatas[3].bots[0].type: unknown bot type \"FOO\""),
              1);
    ASSERT_FALSE(rc.loadResult().ok());
}
