// The HUD layout as content: the shipped file loads, a broken one is refused naming the file and the
// field, and a match scene on a broken one stops the game instead of playing without its HUD.
#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "content/resource_controller.h"
#include "scenes/match_hud.h"
#include "support/match_world.h"
#include "ui/hud_layout.h"

namespace {
// Starts each error on its own line, to be streamed behind a failed check; no errors give an empty
// string.
std::string Errors(const LoadResult& r) {
    std::string out;
    for (const auto& e : r.errors) out += "\n  " + e.ToString();
    return out;
}
}  // namespace

TEST(HudLayout, TheShippedLayoutLoadsWithoutErrorsOrWarnings) {
    LoadResult result;
    auto layout = HudLayout::LoadFromDirectory(kShippedContent, result);
    // The layout is dereferenced below, so a refused load has to end the test here.
    ASSERT_TRUE(layout) << Errors(result);
    EXPECT_TRUE(result.warnings.empty());
    // Each part keeps inside its parent: an anchor is a share of it.
    EXPECT_GT(layout->resultPopup.width, layout->resultRow.size.x);
    EXPECT_GT(layout->missionPopup.size.x, layout->missionText.size.x);
}

TEST(HudLayout, ABrokenFileIsRefusedNamingTheFileAndTheField) {
    struct Case {
        // A top-level entry goes by its bare key, a member by part and key joined with a dot, as
        // in levelText.font.
        const char* field;  // the field the error must name
        std::function<void(nlohmann::json&)> spoil;
    };
    // Each case spoils one thing: a missing key, a wrong type or a value out of range, such as an
    // anchor of 1.5. The last adds a key that differs from scoreBoard in case alone, with the real
    // one still in place.
    const Case cases[] = {
        {"resultRow", [](nlohmann::json& j) { j.erase("resultRow"); }},
        {"levelText.font", [](nlohmann::json& j) { j["levelText"]["font"] = "big"; }},
        {"levelText.font", [](nlohmann::json& j) { j["levelText"]["font"] = 0; }},
        {"scoreBoard.size", [](nlohmann::json& j) { j["scoreBoard"]["size"] = {10, -2}; }},
        {"scoreBoard.spacing", [](nlohmann::json& j) { j["scoreBoard"].erase("spacing"); }},
        {"pauseButton.anchor", [](nlohmann::json& j) { j["pauseButton"]["anchor"] = {1.5, 1}; }},
        {"pauseButton.pos", [](nlohmann::json& j) { j["pauseButton"]["pos"] = {0}; }},
        {"winText.corner", [](nlohmann::json& j) { j["winText"]["corner"] = 1; }},
        {"loseStamp.outline", [](nlohmann::json& j) { j["loseStamp"]["outline"] = -0.1; }},
        {"resultPopup.width", [](nlohmann::json& j) { j["resultPopup"]["width"] = nullptr; }},
        {"handIcon", [](nlohmann::json& j) { j["handIcon"] = 2.4; }},
        {"joystickArea", [](nlohmann::json& j) { j["joystickArea"] = {0, 0, 1, 1.25}; }},
        {"bannerBand", [](nlohmann::json& j) { j["bannerBand"] = -4; }},
        {"scoreboard", [](nlohmann::json& j) { j["scoreboard"] = j["scoreBoard"]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // A fresh copy per case keeps an earlier case's damage from causing the error looked for
        // here.
        ContentCopy copy;
        copy.Edit(kHudLayoutFile, c.spoil);
        LoadResult result;
        EXPECT_FALSE(HudLayout::LoadFromDirectory(copy.dir(), result));
        ASSERT_FALSE(result.errors.empty());
        // File and field must match on the same error, but it needn't be the first one reported.
        bool named = false;
        for (const auto& e : result.errors)
            named = named || (e.file == copy.path(kHudLayoutFile) && e.field == c.field);
        EXPECT_TRUE(named) << Errors(result);
    }
}

TEST(HudLayout, AMissingOrMalformedFileIsRefusedNamingTheFile) {
    for (bool missing : {true, false}) {
        ContentCopy copy;
        // The text breaks off after a comma, so it fails as JSON; that is why the file alone is
        // checked here and no field.
        if (missing) copy.Remove(kHudLayoutFile);
        else copy.Write(kHudLayoutFile, "{\"bannerBand\": 4,");
        LoadResult result;
        EXPECT_FALSE(HudLayout::LoadFromDirectory(copy.dir(), result));
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors.front().file, copy.path(kHudLayoutFile));
    }
}

TEST(HudLayout, AMatchOnABrokenLayoutStopsTheGameNamingTheField) {
    ContentCopy copy;
    copy.Edit(kHudLayoutFile, [](nlohmann::json& j) { j["countDown"]["font"] = "large"; });
    // The directory is a static that outlives this test, so it is put back at the end for the
    // tests that follow.
    const std::string saved = ResourceController::contentDirectory;
    ResourceController::contentDirectory = copy.dir();
    {
        // The inner scope tears the world down while the spoiled copy is still the content
        // directory, before the restore.
        MatchWorld w;
        EXPECT_FALSE(w.Load(1, 1));
        EXPECT_EQ(GameController::Instance(), nullptr);
        // The quit shows up as a flag and an exit code, which lets the test process carry on and
        // read them.
        EXPECT_TRUE(Application::quitRequested);
        EXPECT_EQ(Application::quitCode, ResourceController::kBrokenContentExitCode);
        EXPECT_EQ(w.log.Count("hud.json: countDown.font"), 1);
    }
    ResourceController::contentDirectory = saved;
}
