// The shipped content loads; a broken file is refused with the file and the field named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "zombie/content/zombie_content.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/menu/menu_content.h"
#include "zombie/level/city_level.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A private copy of the shipped JSON files that a test may damage freely. The directory lives as
// long as the object, so loading has to happen while it is in scope.
struct TempDir {
    fs::path path;
    TempDir() {
        // The process id keeps test runs in parallel apart and the object's address keeps two live
        // copies in one process apart. An address can come round again, hence the remove_all()
        // before the directory is made.
        path = fs::temp_directory_path() / ("zombie_content_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(path);
        fs::create_directories(path);
        for (const auto& e : fs::directory_iterator(ZombieContent::DefaultDir()))
            if (e.path().extension() == ".json") fs::copy_file(e.path(), path / e.path().filename());
    }
    ~TempDir() { fs::remove_all(path); }
    // Parses the file, lets the caller change the document and writes it back whole. On a file
    // that is missing or malformed the parser throws, which fails the test rather than testing an
    // empty document.
    void Edit(const std::string& file, const std::function<void(json&)>& change) {
        json doc;
        {
            // The inner scope closes the input before the same path is opened for writing, which
            // truncates it.
            std::ifstream in(path / file);
            in >> doc;
        }
        change(doc);
        // The temporary stream is flushed and closed at the end of this statement, so a following
        // Load reads the complete file.
        std::ofstream(path / file) << doc.dump(1);
    }
    void Write(const std::string& file, const std::string& text) { std::ofstream(path / file) << text; }
};

std::string Joined(const std::vector<ZombieContentError>& errors) {
    std::string s;
    for (const auto& e : errors) s += e.ToString() + "\n";
    return s;
}

TEST(ZombieContent, ShippedContentLoadsAndHoldsWhatTheLevelsNeed) {
    std::vector<ZombieContentError> errors;
    auto c = ZombieContent::Load(ZombieContent::DefaultDir(), errors);
    ASSERT_TRUE(c) << Joined(errors);
    ASSERT_EQ(c->zombies.size(), 5u);
    for (size_t t = 0; t < c->zombies.size(); ++t) {
        // A type's number must equal its place in the list, since zombies are looked up as
        // zombies[zombieNum].
        EXPECT_EQ(c->zombies[t].zombieNum, static_cast<int>(t));
        EXPECT_EQ(c->zombies[t].level, static_cast<int>(t) + 1) << "type t is drawn from level t + 1";
    }
    EXPECT_GE(c->city.enemyWalkPoints.size(), 7u);
    EXPECT_GE(c->city.createPeoplePoints.size(), 8u);
    EXPECT_GE(c->hordeColors.size(), 7u);
    // Entries 0 and 1 are not held to the minimum of 3; the check begins at index 2.
    for (size_t i = 2; i < c->zombieCountLevel.size(); ++i) EXPECT_GE(c->zombieCountLevel[i], 3);
    for (const char* t : {"FX/Birth_fx", "FX/people_hit", "FX/Corpse_hit", "FX/FX_getCoin", "bullet", "peoplePoint"})
        EXPECT_GT(c->lifetimes.count(t), 0u) << t << " needs a lifetime";
}

TEST(ZombieContent, TheMenuShowsExactlyTheCitysZombieTypes) {
    MenuContent menu;
    const MenuContentResult r = LoadMenuContent(DefaultMenuContentPath(), menu);
    ASSERT_TRUE(r.ok) << r.Summary();
    auto c = ZombieContent::Default();
    ASSERT_TRUE(c);
    // The content has to be installed before Has() is asked about its prefabs.
    ZombieResources::Install(c);
    ASSERT_EQ(menu.typeCount(), static_cast<int>(c->zombies.size()));
    for (int t = 0; t < menu.typeCount(); ++t) {
        EXPECT_EQ(menu.zombieObj[static_cast<size_t>(t)], "zombie" + std::to_string(t)) << "its upgrade keys are named by its type";
        EXPECT_TRUE(ZombieResources::Has(menu.zombieObj[static_cast<size_t>(t)]));
        // The menu unlocks type t at level t + 1, the same level the shipped city content gives
        // that type; a change to one file needs the other changed as well.
        EXPECT_EQ(menu.zombieUnlockLevel[static_cast<size_t>(t)], t + 1);
    }
}

TEST(ZombieContent, ABrokenFileNamesTheFileAndTheField) {
    // One fault: the file it goes into, the path of the field the error must name, and the edit
    // that makes it.
    struct Case {
        std::string file, field;
        std::function<void(json&)> change;
    };
    // Indices in the paths count from zero. A bad element is reported by its own index, as in
    // zombies[1].HP, while a list that is too short is reported as a whole: erasing element 4
    // gives "zombies", not "zombies[4]". Values out of range, of the wrong kind, missing, or
    // naming something unknown are represented. A player colour equal to a horde's is reported on
    // playerColor.
    const std::vector<Case> cases = {
        {"zombie_types.json", "zombies[1].HP", [](json& j) { j["zombies"][1]["HP"] = -5; }},
        {"zombie_types.json", "zombies[2].zombieNum", [](json& j) { j["zombies"][2]["zombieNum"] = 7; }},
        {"zombie_types.json", "zombies[0].atkObj", [](json& j) { j["zombies"][0]["atkObj"] = "FX/nothing"; }},
        {"zombie_types.json", "zombies[3].atkCount", [](json& j) { j["zombies"][3]["atkCount"] = "many"; }},
        {"zombie_types.json", "zombies[1].atkDistLong", [](json& j) { j["zombies"][1]["atkDistLong"] = 0; }},
        {"zombie_types.json", "zombies[2].kuangbaoCD", [](json& j) { j["zombies"][2]["kuangbaoCD"] = 0; }},
        {"zombie_types.json", "zombies[4].atkDistCircle", [](json& j) { j["zombies"][4].erase("atkDistCircle"); }},
        {"zombie_types.json", "zombies[0].level", [](json& j) { j["zombies"][0]["level"] = 0; }},
        {"zombie_types.json", "zombies", [](json& j) { j["zombies"].erase(4); }},
        {"zombie_types.json", "bullet.speed", [](json& j) { j["bullet"]["speed"] = 0; }},
        {"zombie_rules.json", "enemy.checkCD", [](json& j) { j["enemy"]["checkCD"] = -1; }},
        {"zombie_rules.json", "people[1].afraidDist", [](json& j) { j["people"][1]["afraidDist"] = nullptr; }},
        {"zombie_rules.json", "create.createCD", [](json& j) { j["create"]["createCD"] = 0; }},
        {"zombie_rules.json", "zombieCountLevel[3]", [](json& j) { j["zombieCountLevel"][3] = 2; }},
        {"zombie_rules.json", "player.zombieCount", [](json& j) { j["player"]["zombieCount"] = 0; }},
        {"zombie_rules.json", "player.btnRecoverCD", [](json& j) { j["player"]["btnRecoverCD"] = 0; }},
        {"zombie_rules.json", "hordeColors[2]", [](json& j) { j["hordeColors"][2] = "green"; }},
        {"zombie_rules.json", "hordeColors", [](json& j) { j["hordeColors"].erase(6); }},
        {"zombie_rules.json", "playerColor", [](json& j) { j["playerColor"] = j["hordeColors"][3]; }},
        {"zombie_rules.json", "lifetimes.peoplePoint", [](json& j) { j["lifetimes"].erase("peoplePoint"); }},
        {"zombie_rules.json", "lifetimes.bullet", [](json& j) { j["lifetimes"]["bullet"] = 0; }},
        {"city.json", "enemyWalkPoint", [](json& j) { j["enemyWalkPoint"] = json::array({{0, 0, 0}}); }},
        {"city.json", "createPeoplePoint[0]", [](json& j) { j["createPeoplePoint"][0] = {-30, 0, -30}; }},
        {"city.json", "enemyWalkPoint[2]", [](json& j) { j["enemyWalkPoint"][2] = {500, 0, 0}; }},
        {"city.json", "buildings[3].size", [](json& j) { j["buildings"][3]["size"] = {4, -1, 4}; }},
        {"city.json", "playerStart", [](json& j) { j["playerStart"] = {-10, 0, -10}; }},
        {"zombie_animator.json", "states[2].behaviours[0].str",
         [](json& j) { j["states"][2]["behaviours"][0]["str"] = "no_clip"; }},
        {"people_animator.json", "states[0].behaviours[0].gl",
         [](json& j) { j["states"][0]["behaviours"][0]["gl"] = 150; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the one edit is the only difference from content that
        // loads.
        TempDir dir;
        dir.Edit(c.file, c.change);
        std::vector<ZombieContentError> errors;
        auto loaded = ZombieContent::Load(dir.path.string(), errors);
        EXPECT_FALSE(loaded) << c.file << " " << c.field;
        bool named = false;
        for (const auto& e : errors)
            named |= e.file == (dir.path / c.file).string() && e.field == c.field;
        EXPECT_TRUE(named) << "want " << c.file << ": " << c.field << "\ngot\n" << Joined(errors);
    }
}

TEST(ZombieContent, UnreadableFilesAreRefusedNotThrown) {
    // Three ways to fail before any field is looked at: text that does not parse, valid JSON with
    // an array at the top, and 70 balanced nested arrays. Load is called without a try, so an
    // exception would fail the test.
    const std::pair<std::string, std::string> cases[] = {
        {"city.json", "{ not json"},
        {"zombie_rules.json", "[1, 2, 3]"},
        {"zombie_types.json", std::string(70, '[') + std::string(70, ']')},
    };
    for (const auto& [file, text] : cases) {
        TempDir dir;
        dir.Write(file, text);
        std::vector<ZombieContentError> errors;
        EXPECT_FALSE(ZombieContent::Load(dir.path.string(), errors));
        // front() on an empty vector is undefined, so the test stops here if no error was
        // reported.
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().file, (dir.path / file).string()) << Joined(errors);
    }
}

TEST(ZombieContent, AGeneratedCityRoundTripsThroughTheFileFormatAndBakes) {
    // The first argument is the number of buildings along a side: 6 gives the 6 * 6 = 36 expected
    // below.
    CityLayout big = GenerateCity(6, 12.f, 8.f, "Test City");
    TempDir dir;
    dir.Write("big.json", CityLayoutToJson(big));
    CityLayout read;
    std::vector<ZombieContentError> errors;
    ASSERT_TRUE(LoadCityLayout((dir.path / "big.json").string(), read, errors)) << Joined(errors);
    EXPECT_EQ(read.buildings.size(), 36u);
    EXPECT_EQ(read.enemyWalkPoints.size(), big.enemyWalkPoints.size());
    EXPECT_GE(read.enemyWalkPoints.size(), 7u);
    EXPECT_GE(read.createPeoplePoints.size(), 8u);
    std::string error;
    // The mesh is built from the layout read back, not from the generated one, so anything the
    // file format lost would show here.
    EXPECT_TRUE(CityNavMesh(read, &error)) << error;
}

}  // namespace
