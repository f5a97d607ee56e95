// Player profiles: read from content with errors by file and field; a camera-bound profile ignores what
// the camera does not show; decisions wait for reaction delays drawn from the profile's own range.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"
#include "ants/autopilot.h"
#include "ants/move_script.h"
#include "ants/my_main_ant.h"
#include "ants/player_profile.h"
#include "platform/core/random.h"
#include "platform/input/joystick.h"
#include "platform/ui/camera.h"
#include "scenes/tournament.h"

namespace {

TEST(PlayerProfiles, ShippedFileHasTheThreeAndExpertIsThePlainAutopilot) {
    LoadResult result;
    auto profiles = LoadPlayerProfiles("", result);
    ASSERT_TRUE(profiles) << result.Summary();
    for (const char* name : {"novice", "casual", "expert"}) EXPECT_NE(FindPlayerProfile(*profiles, name), nullptr) << name;
    const PlayerProfile& expert = *FindPlayerProfile(*profiles, "expert");
    const PlayerProfile plain;
    EXPECT_TRUE(expert.seesWholeMap);
    EXPECT_TRUE(expert.reactsAtOnce());
    EXPECT_EQ(expert.steerNoiseDegrees, plain.steerNoiseDegrees);
    EXPECT_EQ(expert.turnDegreesPerSecond, plain.turnDegreesPerSecond);
    EXPECT_EQ(expert.chooseAmong, 1);
    EXPECT_EQ(expert.stickChance, 0.f);
    EXPECT_EQ(expert.deliverShare, Autopilot().deliverShare);
    // The others are harder to be than the expert.
    const PlayerProfile& novice = *FindPlayerProfile(*profiles, "novice");
    EXPECT_FALSE(novice.seesWholeMap);
    EXPECT_GT(novice.reactionMin, 0.f);
}

TEST(PlayerProfiles, BrokenEntriesNameTheFileAndField) {
    const std::string expert = R"({"name": "expert"})";
    struct Case {
        std::string doc;
        std::string field;
    } cases[] = {
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "sight": 3}]})", "profiles[1].sight"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "view": "eyes"}]})", "profiles[1].view"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "reactionSeconds": [0.9, 0.2]}]})",
         "profiles[1].reactionSeconds"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "reactionSeconds": [0.1, 9]}]})",
         "profiles[1].reactionSeconds[1]"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "reactionSeconds": 0.3}]})", "profiles[1].reactionSeconds"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "chooseAmong": 0}]})", "profiles[1].chooseAmong"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "deliverShare": 1.5}]})", "profiles[1].deliverShare"},
        {R"({"profiles": [)" + expert + R"(, {"name": "a", "viewMargin": 0.6}]})", "profiles[1].viewMargin"},
        {R"({"profiles": [)" + expert + R"(, {"name": ""}]})", "profiles[1].name"},
        {R"({"profiles": [)" + expert + R"(, {"view": "map"}]})", "profiles[1].name"},
        {R"({"profiles": [)" + expert + "," + expert + R"(]})", "profiles[1].name"},
        {R"({"profiles": [{"name": "casual"}]})", "profiles"},
        {R"({"profiles": {"name": "casual"}})", "profiles"},
        {R"({"levels": []})", "levels"},
    };
    for (const auto& c : cases) {
        LoadResult result;
        auto profiles = ReadPlayerProfiles("assets/profiles.json", nlohmann::json::parse(c.doc), result);
        EXPECT_FALSE(profiles) << c.doc;
        ASSERT_FALSE(result.errors.empty()) << c.doc;
        EXPECT_EQ(result.errors.front().file, "assets/profiles.json");
        EXPECT_EQ(result.errors.front().field, c.field) << c.doc << ": " << result.Summary();
    }
    LoadResult missing;
    EXPECT_FALSE(LoadPlayerProfiles("/nonexistent-folder", missing));
    ASSERT_FALSE(missing.errors.empty());
    EXPECT_NE(missing.errors.front().file.find("profiles.json"), std::string::npos);
}

TEST(PlayerProfiles, OwnGeneratorRepeatsAndStaysInItsRanges) {
    ProfileRandom a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float x = a.Range(0.25f, 0.6f);
        EXPECT_EQ(x, b.Range(0.25f, 0.6f));
        differs = differs || x != c.Range(0.25f, 0.6f);
        ASSERT_GE(x, 0.25f);
        ASSERT_LE(x, 0.6f);
        int k = a.Range(0, 3);
        b.Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
    }
    EXPECT_TRUE(differs);
}

PlayerProfile Novice() {
    PlayerProfile p;
    p.name = "novice";
    p.seesWholeMap = false;
    p.viewMargin = 0.1f;
    p.reactionMin = 0.4f;
    p.reactionMax = 1.0f;
    return p;
}

struct ProfilePilot {
    AntScene scene;
    Joystick* joystick = nullptr;
    Autopilot* pilot = nullptr;
    Camera* camera = nullptr;

    explicit ProfilePilot(const PlayerProfile& profile) {
        scene.catalogue->nestLevelDatas = {{0, 0}, {100, 0}};
        joystick = &Engine::Get().CreateObject("Joystick").AddComponent<Joystick>();
        Engine::Get().FlushAwake();
        scene.MakeTeam<MyMainAnt>({0, 0, 0}, {-6, 0, -6}, [](MyMainAnt& l) {
            l.gameObject().AddComponent<MoveScript>().mainAnt.Reset(&l);
            Engine::Get().FlushAwake();
        });
        // A camera above the leader looking straight down shows a few units around it.
        GameObject& cam = Engine::Get().CreateObject("Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 8, 0});
        cam.transform().LookAt({0, 0, 0}, {0, 0, 1});
        pilot = &Engine::Get().CreateObject("Autopilot").AddComponent<Autopilot>();
        pilot->profile = profile;
        pilot->deliverShare = profile.deliverShare;
        Engine::Get().FlushAwake();
        scene.Step();
    }
};

TEST(PlayerProfiles, CameraBoundPlayerIgnoresCubesOutOfView) {
    ProfilePilot p(Novice());
    Sugar& far = p.scene.MakeCube({0, 0, 11});  // off screen: only the map-wide expert counts it
    ASSERT_FALSE(p.pilot->Sees(far.transform().position()));
    ASSERT_TRUE(p.pilot->Sees({0.5f, 0, 0.5f}));
    p.scene.Advance(3.0);
    EXPECT_NE(p.pilot->destination(), far.transform().position());
    EXPECT_EQ(p.scene.leader->totalTeamSugar, 0);

    // The same scene with the whole map in sight heads straight for it.
    PlayerProfile seeing = Novice();
    seeing.seesWholeMap = true;
    ProfilePilot q(seeing);
    Sugar& far2 = q.scene.MakeCube({0, 0, 11});
    q.scene.Advance(1.5);
    EXPECT_EQ(q.pilot->destination(), far2.transform().position());
}

TEST(PlayerProfiles, ReactionDelaysFollowTheirRangeAndHoldTheDecision) {
    ProfilePilot p(Novice());
    std::vector<float> draws;
    for (int i = 0; i < 2000; ++i) draws.push_back(p.pilot->DrawReaction());
    float lo = *std::min_element(draws.begin(), draws.end()), hi = *std::max_element(draws.begin(), draws.end());
    double mean = 0;
    for (float d : draws) mean += d / draws.size();
    EXPECT_GE(lo, 0.4f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.45f);  // the whole range is used, not one value
    EXPECT_GT(hi, 0.95f);
    EXPECT_NEAR(mean, 0.7, 0.02);

    // A cube shows up in view: the player keeps standing for the delay, then heads for it.
    Sugar& cube = p.scene.MakeCube({0.5f, 0, 1.5f});
    const glm::vec3 at = cube.transform().position();
    float heading = -1;
    for (float t = 0; t < 2.f; t += 0.02f) {
        p.scene.FixedSteps(1);
        if (p.pilot->destination() == at) {
            heading = t;
            break;
        }
    }
    ASSERT_GE(heading, 0.f) << "never went for the cube";
    EXPECT_GE(heading, 0.4f - 0.03f);
    EXPECT_LE(heading, 1.0f + 0.25f + 0.05f);  // the delay plus one look around
}

// A thumb that turns slowly still gets to a cube just beside its path: it slides across the pad for a
// sharp turn instead of sweeping round its rim, which would only let the leader circle the cube.
TEST(PlayerProfiles, TurnLimitedThumbReachesACubeBesideItsPath) {
    PlayerProfile slow;
    slow.name = "slow thumb";
    slow.turnDegreesPerSecond = 200;  // on the rim, a circle of about one unit at full speed
    ProfilePilot p(slow);
    p.scene.MakeCube({0, 0, 3});
    for (int i = 0; i < 150 && p.scene.leader->totalTeamSugar < 1; ++i) p.scene.FixedSteps(1);
    ASSERT_EQ(p.scene.leader->totalTeamSugar, 1) << "never reached the first cube";
    // Running north; the next cube lies half a unit to the side and a little behind.
    const glm::vec3 at = p.scene.leader->transform().position();
    p.scene.MakeCube(at + glm::vec3(0.6f, 0, -0.3f));
    for (int i = 0; i < 200 && p.scene.leader->totalTeamSugar < 2; ++i) p.scene.FixedSteps(1);
    EXPECT_EQ(p.scene.leader->totalTeamSugar, 2) << "circled the cube instead of taking it";
}

TEST(PlayerProfiles, ProfileDrawsLeaveTheMatchGeneratorAlone) {
    Random::InitState(5);
    uint64_t expected = Random::NextU64();
    ProfilePilot p(Novice());
    Random::InitState(5);
    for (int i = 0; i < 50; ++i) p.pilot->DrawReaction();
    EXPECT_EQ(Random::NextU64(), expected);
}

// A profile run repeats for its seed, one process or several.
TEST(PlayerProfiles, TournamentWithAProfileRepeats) {
    LoadResult result;
    auto profiles = LoadPlayerProfiles("", result);
    ASSERT_TRUE(profiles) << result.Summary();
    TournamentOptions o;
    o.matches = 3;
    o.level = 1;
    o.seed = 4;
    o.profile = *FindPlayerProfile(*profiles, "casual");
    o.jobs = 1;
    std::string once = TournamentJson(o, PlayTournament(o));
    EXPECT_EQ(TournamentJson(o, PlayTournament(o)), once);
    o.jobs = 3;
    EXPECT_EQ(TournamentJson(o, PlayTournament(o)), once);
    EXPECT_NE(once.find("\"profile\":\"casual\""), std::string::npos);
    EXPECT_FALSE(PlayerProfile::selected) << "the lab leaves no profile behind";
}

}  // namespace
