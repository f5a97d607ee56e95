// The real program in a window under Xvfb, driven by scripted touches (or its autoplay), judged by
// its screenshots. Each test owns one program run; the runs of all selected tests start together
// before the first test, so the whole suite takes about as long as its longest run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "window_harness.h"
#include "window_suite.h"

namespace fs = std::filesystem;

namespace {
// Colours the HUD is built from.
const Rgb kPanel = Hex("#FFF4E0");
const Rgb kRibbon = Hex("#E69F00");
const Rgb kGreen = Hex("#009E73");
const Rgb kVermillion = Hex("#D55E00");
const Rgb kResultRow = Hex("#E8DCC8");  // the ink at 12 % over the panel
const Rgb kInk = Hex("#3B2A1A");

// Layout of the HUD in window units (a 1080 x 1920 canvas drawn at half size). Colour boxes sit in
// the margins of panels and buttons, clear of their text and rounded corners.
const Box kScreen{0, 0, 540, 960};
const Box kRibbonMargin{66, 110, 92, 160};        // the tutorial's guide ribbon (17.5 em wide)
const Box kHandPath = Box::Around(270, 650, 150, 96);  // where the finger drags round its ring
const Box kTutorialNextMargin{170, 752, 205, 784};  // the tutorial's next-level button
const Box kMissionMargin{60, 400, 76, 570};
const Box kMissionPanel{54, 372, 486, 588};
const Box kMissionSentence{60, 432, 480, 527};  // between the title and the Play button
const Box kBelowPopups{0, 720, 540, 960};
const Box kWinBannerMargin{90, 335, 130, 395};
const Box kResultMargin{72, 370, 98, 590};  // inside the panel of two, three or four rows
const Box kResultInside{72, 350, 468, 610};
const Box kResultRows{110, 340, 300, 580};  // left part of the rows, clear of the stamp
const Box kResultButtonColumn{170, 350, 200, 660};  // the left part of the button, clear of its label

// Above the result popup: the dimmed scene, and the win's confetti.
const Box kAbovePopup{0, 60, 540, 330};
// Brighter and more saturated than anything under the popups' dim backdrop.
bool Vivid(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo > 90 && hi > 150;
}

// The loading overlay's warm gradient runs from #F4A259 at the top to #E07A5F at the bottom.
double WarmShare(const Picture& p, const Box& box) {
    return p.Share(box, [](Rgb c) { return c.r >= 200 && c.g >= 105 && c.g <= 180 && c.b >= 75 && c.b <= 115; });
}

// The lit ground's light green checker; popups dim it and the overlay hides it.
double GreenGroundShare(const Picture& p) { return p.Share(kScreen, Hex("#D3FF92"), 40); }

// The frames that catch the end of the autoplayed match: every half second from 20 s to 95 s.
constexpr int kEndFrames = 151;
double EndFrameTime(int i) { return 20.0 + 0.5 * i; }
std::string EndFrame(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "end_%05.1f.png", EndFrameTime(i));
    return name;
}

std::string Script(const std::string& file) { return ScriptPath(file).string(); }

// The idle player's loss at level 5 comes between 150 and 290 s of game time (about 216 s with seed 1):
// frames every half second over that span catch its one-second banner and the result after it, wherever
// a change of the game moves the end.
constexpr int kLossSeed = 1;
constexpr int kLossFrames = 181;  // 150 s to 240 s: the bots complete at about 216 s
double LossFrameTime(int i) { return 150.0 + 0.5 * i; }
std::string LossFrame(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "loss_%05.1f.png", LossFrameTime(i));
    return name;
}

// Gold of the player's team (#FFD700) as lit: strong red and green, little blue.
bool Gold(Rgb c) { return c.r >= 200 && c.g >= 165 && c.b <= 90 && c.r - c.b >= 140; }

// Pixel height of the ink of the player's scoreboard name ("You", no descenders), found in the band of
// the scoreboard's first row. `em` is the HUD's font size in pixels.
float YouNameHeight(const Picture& p, float em) {
    const float ux = 540.f / static_cast<float>(p.width()), uy = 960.f / static_cast<float>(p.height());
    Box row{1.25f * em * ux, 6.2f * em * uy, 4.f * em * ux, 7.6f * em * uy};
    auto ink = p.Extent(row, [](Rgb c) { return c.r >= 205 && c.g >= 205 && c.b >= 205; });
    return ink ? (ink->y1 - ink->y0) / uy : 0.f;
}

// The HUD's font size in pixels on a screen: the short side scales it, never below 20 px.
float HudEm(const Picture& p) {
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    float s = w > h ? std::min(w / 1920.f, h / 1080.f) : std::min(w / 1080.f, h / 1920.f);
    return 48.f * std::max(s, 20.f / 48.f);
}

// One plan per test, named by the test.
std::optional<RunPlan> PlanFor(const std::string& test) {
    if (test == "TutorialByTouchThenLevelOne") {
        // Timeline from scripts/make_tutorial_script.py: the first touch at 3 s, the third delivery at
        // about 28.5 s (the congratulation 2 s later), next level at 33 s, Play at 40 s, steering from 41 s
        // to 43.9 s.
        return RunPlan{"tutorial",
                       {"--seed", "1", "--script", Script("tutorial_then_level_one.json"), "--events",
                        (WindowOutputDir() / "tutorial" / "events.jsonl").string()},
                       {{0.4, "loading.png"},
                        {2.6, "tutorial_start.png"},
                        {2.9, "tutorial_hint.png"},
                        {5.0, "tutorial_guide.png"},
                        {32.4, "tutorial_done.png"},
                        {33.5, "level_loading.png"},
                        {39.2, "level_mission.png"},
                        {40.6, "level_plain.png"},
                        {43.3, "level_scoreboard.png"},
                        {44.3, "end.png"}}};
    }
    if (test == "MissionPopupAndScoreboardOfABigLevel") {
        // Level 9: five bot colonies. Play is pressed at 6 s.
        return RunPlan{"mission",
                       {"--seed", "3", "--level", "9", "--script", Script("press_play.json")},
                       {{5.0, "mission.png"}, {6.8, "plain.png"}}};
    }
    if (test == "AutoplayedLevelOneEndsInTheResultPopup") {
        // The match ends about 30 s in with this seed; frames every half second catch the result popup's
        // two seconds wherever a change of the game moves the end. --until-end quits once next level is
        // pressed.
        RunPlan p{"result",
                  {"--seed", "56", "--level", "1", "--autoplay", "--until-end", "--events",
                   (WindowOutputDir() / "result" / "events.jsonl").string()},
                  {{15.0, "gameplay_15.png"}}};
        p.endAtLastShot = false;
        for (int i = 0; i < kEndFrames; ++i) p.shots.push_back({EndFrameTime(i), EndFrame(i)});
        return p;
    }
    if (test == "FirstFramesOfAMatchShowThePlayersLeader") {
        // The camera settles on the leader about 3 s in, as the mission popup opens over it.
        return RunPlan{"leader", {"--seed", "2", "--level", "5"}, {{3.6, "leader.png"}}};
    }
    if (test == "AtTheMapsEdgeTheViewStaysOnTheMap") {
        // Level 5, seed 1: the player's nest lies by the map's far edge; Play is pressed at 6 s.
        return RunPlan{"edge", {"--seed", "1", "--level", "5", "--script", Script("press_play.json")}, {{8.0, "edge.png"}}};
    }
    if (test == "CrowdedLevelOnEveryScreen") {
        // Level 20 with seeds 1 to 4, one screen each, just after the autoplay pressed Play.
        RunPlan p{"crowded", {"--seed", "3", "--level", "20", "--autoplay"}, {{6.5, "crowded_portrait.png"}}};
        return p;
    }
    if (test == "SidewaysHudTextIsReadable") {
        return RunPlan{"sideways",
                       {"--seed", "4", "--level", "20", "--autoplay", "--window-size", "960x540"},
                       {{6.5, "sideways.png"}}};
    }
    if (test == "SmallScreenHudTextIsReadable") {
        return RunPlan{"small",
                       {"--seed", "1", "--level", "20", "--autoplay", "--window-size", "360x640"},
                       {{6.5, "small.png"}}};
    }
    if (test == "ALossShowsItsBannerThenTheResult") {
        // Level 5: three bot colonies; the player presses Play and never moves, so the bots complete first.
        // The events' clock starts with the match scene, about a second after the program's: frames every
        // quarter second from the end on catch the banner's second and the result after it.
        RunPlan p{"loss",
                  {"--seed", std::to_string(kLossSeed), "--level", "5", "--script", Script("press_play.json"),
                   "--events", (WindowOutputDir() / "loss" / "events.jsonl").string()},
                  {}};
        for (int i = 0; i < kLossFrames; ++i) p.shots.push_back({LossFrameTime(i), LossFrame(i)});
        return p;
    }
    return std::nullopt;
}

// The lines of the run's events file that name `event`, for failure messages.
std::string Events(const WindowRun& run, const std::string& event) {
    std::ifstream in(run.dir() / "events.jsonl");
    std::string line, found;
    while (std::getline(in, line))
        if (line.find("\"event\": \"" + event + "\"") != std::string::npos) found += "\n  " + line;
    return found.empty() ? " none" : found;
}

}  // namespace

class WindowRunTest : public WindowRunSuite<&PlanFor> {};

namespace {
// The scoreboard's translucent panel: the longest run of pixel rows where its right margin, past the
// score bars (x 242 to 247), is clearly darker than the scene just right of it (x 253 to 258).
std::pair<float, float> ScoreboardExtent(const Picture& p) {
    float bestStart = 0, bestEnd = 0, start = -1;
    for (float y = 40; y <= 960; y += 1) {
        bool dark = false;
        if (y < 960) {
            double inside = 0, outside = 0;
            for (float x = 242.5f; x < 248; x += 1) inside += Luma(p.At(x, y));
            for (float x = 253.5f; x < 259; x += 1) outside += Luma(p.At(x, y));
            // Something dark just right of the panel (an ant walking by) tells nothing either way.
            if (outside <= 200 * 5.5 && start >= 0) continue;
            dark = inside < 0.88 * outside && outside > 200;
        }
        if (dark && start < 0) start = y;
        if (!dark && start >= 0) {
            if (y - start > bestEnd - bestStart) bestStart = start, bestEnd = y;
            start = -1;
        }
    }
    return {bestStart, bestEnd};
}

// The mission sentence reads on one line: its ink is one text line high and spreads wide.
void ExpectMissionOnOneLine(const Picture& p, const std::string& shot) {
    auto ink = p.Extent(kMissionSentence, [](Rgb c) { return Near(c, kInk, 50); });
    ASSERT_TRUE(ink) << shot << ": no mission sentence in the popup";
    EXPECT_LT(ink->y1 - ink->y0, 28) << shot << ": the mission sentence spans y " << ink->y0 << " to " << ink->y1
                                     << ", more than one line";
    EXPECT_GT(ink->x1 - ink->x0, 280) << shot << ": the mission sentence is only " << ink->x1 - ink->x0 << " wide";
}

void ExpectOneNameRowPerTeam(const Picture& board, int teams, const std::string& shot) {
    auto [top, bottom] = ScoreboardExtent(board);
    ASSERT_GT(bottom - top, 30) << shot << ": no scoreboard panel found at the top left";
    // White names only: the panel darkens the scene behind it, so white cubes there stay below 210 even
    // under the player's highlighted row.
    std::vector<float> rows = board.WhiteTextLines(Box{10, top, 108, bottom}, 212);
    std::string where;
    for (float y : rows) where += " " + std::to_string(static_cast<int>(y));
    EXPECT_EQ(static_cast<int>(rows.size()), teams)
        << shot << ": the scoreboard should list one row per team; its panel spans y " << top << " to " << bottom
        << ", name rows at y =" << where;
}
}  // namespace

// Fresh install: the loading overlay, the tutorial played by touch (three trips for sugar), the
// next-level button, then level 1: its mission popup, Play, and the scoreboard of two colonies.
TEST_F(WindowRunTest, TutorialByTouchThenLevelOne) {
    FINISH_RUN_OR_SKIP(run);

    if (auto p = Load(*run, "loading.png")) {
        EXPECT_GT(WarmShare(*p, kScreen), 0.8) << "loading.png: the loading overlay should fill the window";
        EXPECT_GT(p->WhiteShare(Box{60, 330, 480, 400}), 0.05) << "loading.png: the white title is missing";
    }
    if (auto p = Load(*run, "tutorial_start.png")) {
        EXPECT_LT(WarmShare(*p, kScreen), 0.05) << "tutorial_start.png: the overlay should have faded out";
        EXPECT_GT(GreenGroundShare(*p), 0.4) << "tutorial_start.png: the ground should fill most of the view";
    }
    // The hand guide waits for a touch, its finger dragging round the joystick's ring.
    auto start = Load(*run, "tutorial_start.png");
    auto hint = Load(*run, "tutorial_hint.png");
    if (start && hint) {
        EXPECT_GT(start->WhiteShare(kHandPath), 0.08) << "tutorial_start.png: no finger of the hand guide in view";
        EXPECT_GT(hint->WhiteShare(kHandPath), 0.08) << "tutorial_hint.png: no finger of the hand guide in view";
        EXPECT_GT(DifferingShare(*start, *hint, kHandPath, 60), 0.03) << "the hand guide's finger should move";
    }
    if (auto p = Load(*run, "tutorial_guide.png")) {
        EXPECT_GT(p->Share(kRibbonMargin, kRibbon, 30), 0.8) << "tutorial_guide.png: the first touch should show the guide ribbon";
        EXPECT_LT(p->WhiteShare(kHandPath), 0.02) << "tutorial_guide.png: the hand guide should be gone";
    }
    if (auto p = Load(*run, "tutorial_done.png")) {
        EXPECT_GT(p->Share(kTutorialNextMargin, kGreen, 30), 0.8)
            << "tutorial_done.png: after three scripted trips the nest should have levelled up and the "
               "next-level button should show; deliveries:"
            << Events(*run, "delivery");
    }
    if (auto p = Load(*run, "level_loading.png")) {
        EXPECT_GT(WarmShare(*p, kScreen), 0.6) << "level_loading.png: the overlay should cover the load of level 1";
    }

    auto mission = Load(*run, "level_mission.png");
    auto plain = Load(*run, "level_plain.png");
    if (mission && plain) {
        EXPECT_GT(mission->Share(kMissionMargin, kPanel, 12), 0.8) << "level_mission.png: the mission popup should show";
        ExpectMissionOnOneLine(*mission, "level_mission.png");
        EXPECT_LT(plain->Share(kMissionMargin, kPanel, 12), 0.1) << "level_plain.png: Play should have closed the popup";
        EXPECT_GT(DifferingShare(*mission, *plain, kMissionPanel, 40), 0.6);
    }
    if (auto p = Load(*run, "level_scoreboard.png")) {
        ExpectOneNameRowPerTeam(*p, 2, "level_scoreboard.png");
    }
}

// Level 9 from the start: the popup over the settled camera, the dimmed scene, then the scoreboard
// of six colonies once Play is pressed.
TEST_F(WindowRunTest, MissionPopupAndScoreboardOfABigLevel) {
    FINISH_RUN_OR_SKIP(run);
    auto mission = Load(*run, "mission.png");
    auto plain = Load(*run, "plain.png");
    ASSERT_TRUE(mission && plain);
    EXPECT_GT(mission->Share(kMissionMargin, kPanel, 12), 0.8) << "mission.png: the mission popup should show";
    ExpectMissionOnOneLine(*mission, "mission.png");
    EXPECT_LT(plain->Share(kMissionMargin, kPanel, 12), 0.1) << "plain.png: Play should have closed the popup";
    EXPECT_GT(DifferingShare(*mission, *plain, kMissionPanel, 40), 0.6)
        << "the popup's region should differ from the plain scene";
    // The backdrop dims everything around the popup.
    double dim = mission->MeanLuma(kBelowPopups), clear = plain->MeanLuma(kBelowPopups);
    EXPECT_LT(dim, clear * 0.7) << "the popup's backdrop should dim the scene: mean luma " << dim << " against " << clear;
    ExpectOneNameRowPerTeam(*plain, 6, "plain.png");
}

// The autoplay wins level 1; the frames around the end show the win banner, then the result popup
// with both colonies, no lose stamp, and the next-level button.
TEST_F(WindowRunTest, AutoplayedLevelOneEndsInTheResultPopup) {
    FINISH_RUN_OR_SKIP(run);
    if (auto p = Load(*run, "gameplay_15.png")) {
        EXPECT_GT(GreenGroundShare(*p), 0.3) << "gameplay_15.png: the match should be in play";
    }

    const std::string matchEnd = "match end:" + Events(*run, "match_end");

    int bannerFrames = 0, popupFrames = 0;
    std::string withButton;
    for (int i = 0; i < kEndFrames; ++i) {
        const std::string name = EndFrame(i);
        if (!fs::exists(run->Shot(name))) break;  // the run quit once next level was pressed
        auto p = Picture::Load(run->Shot(name), nullptr);
        if (!p) continue;
        bool keep = false;
        if (popupFrames == 0 && p->Share(kWinBannerMargin, kRibbon, 30) > 0.8) keep = ++bannerFrames == 1;
        if (p->Share(kResultMargin, kPanel, 12) > 0.8) {
            if (++popupFrames == 1) keep = true;
            if (withButton.empty() && !p->Bands(kResultButtonColumn, kGreen, 30, 0.8, 20).empty()) {
                withButton = name;
                keep = true;
            }
        }
        std::error_code ec;
        if (!keep) fs::remove(run->Shot(name), ec);  // only the frames the checks read stay as output
    }
    EXPECT_GT(bannerFrames, 0) << "no frame showed the win banner (" << matchEnd << ")";
    ASSERT_GT(popupFrames, 0) << "no frame showed the result popup (" << matchEnd << ")";
    ASSERT_FALSE(withButton.empty()) << "the result popup never offered the next-level button (" << matchEnd << ")";

    auto result = Load(*run, withButton);
    ASSERT_TRUE(result);
    std::error_code ec;
    fs::copy_file(run->Shot(withButton), run->Shot("result.png"), fs::copy_options::overwrite_existing, ec);
    std::vector<float> rows = result->Bands(kResultRows, kResultRow, 10, 0.6, 20);
    std::string where;
    for (float y : rows) where += " " + std::to_string(static_cast<int>(y));
    ASSERT_EQ(rows.size(), 2u) << withButton << ": the podium of a two-colony match should show two rows; rows at y ="
                               << where;
    // Neither the missing third place nor the hidden rank row of a loss leaves a band above the button.
    std::vector<float> button = result->Bands(kResultButtonColumn, kGreen, 30, 0.8, 20);
    ASSERT_EQ(button.size(), 1u) << withButton << ": no single next-level button";
    EXPECT_GT(button[0] - rows.back(), 50) << withButton << ": the button overlaps the last row";
    EXPECT_LT(button[0] - rows.back(), 96) << withButton << ": an empty band between the last row (y " << rows.back()
                                           << ") and the button (y " << button[0] << ")";
    EXPECT_LT(result->Share(kResultInside, kVermillion, 40), 0.002)
        << withButton << ": the player won, yet the popup carries the LOSE stamp";
    // Confetti flutters in front of the dim backdrop (vivid colours the dim leaves nowhere else) and
    // behind the panel, whose margin stays clear.
    const double confetti = result->Share(kAbovePopup, Vivid);
    EXPECT_GT(confetti, 0.004) << withButton << ": no confetti over the dimmed scene above the popup (share " << confetti
                               << ")";
    EXPECT_GT(result->Share(kResultMargin, kPanel, 12), 0.95) << withButton << ": something covers the popup's panel";
}

// The first frames of a match, as the camera ends its opening flight: the player's leader stands on its
// gold disc beside the nest, not inside the mound.
TEST_F(WindowRunTest, FirstFramesOfAMatchShowThePlayersLeader) {
    FINISH_RUN_OR_SKIP(run);
    auto p = Load(*run, "leader.png");
    ASSERT_TRUE(p);
    double gold = p->Share(Box{0, 100, 540, 960}, Gold);
    EXPECT_GT(gold, 0.0015) << "leader.png: no gold of the player's leader and nest in view (share " << gold << ")";
}

// The meadow past the map's border, as lit (its grain and the light shift it a little).
bool Meadow(Rgb c) { return Near(c, Rgb{125, 170, 80}, 30); }

// The leader beside its nest at the map's far edge: the camera stops short of showing the meadow beyond
// (following at its plain offset it would fill a third of the screen), and the player's gold stays in view.
TEST_F(WindowRunTest, AtTheMapsEdgeTheViewStaysOnTheMap) {
    FINISH_RUN_OR_SKIP(run);
    auto p = Load(*run, "edge.png");
    ASSERT_TRUE(p);
    const Box below{0, 50, 540, 960};  // under the banner advert
    const double meadow = p->Share(below, Meadow);
    EXPECT_LT(meadow, 0.18) << "edge.png: the meadow past the map's edge fills " << meadow << " of the view";
    EXPECT_GT(p->Share(below, Gold), 0.0015) << "edge.png: the player's leader and nest should be in view";
}

// Level 20 in portrait once play has begun: the player's gold lies clear of the scoreboard's panel.
TEST_F(WindowRunTest, CrowdedLevelOnEveryScreen) {
    FINISH_RUN_OR_SKIP(run);
    auto p = Load(*run, "crowded_portrait.png");
    ASSERT_TRUE(p);
    auto [top, bottom] = ScoreboardExtent(*p);
    double below = p->Share(Box{0, bottom + 4, 540, 960}, Gold);
    EXPECT_GT(below, 0.002) << "crowded_portrait.png: the player's nest and leader should show below the scoreboard";
}

TEST_F(WindowRunTest, SidewaysHudTextIsReadable) {
    FINISH_RUN_OR_SKIP(run);
    auto p = Load(*run, "sideways.png");
    ASSERT_TRUE(p);
    float h = YouNameHeight(*p, HudEm(*p));
    EXPECT_GE(h, 10.f) << "sideways.png: the scoreboard's names are " << h << " px tall";
    EXPECT_LE(h, 2 * HudEm(*p)) << "sideways.png: the name's box caught more than the name";
}

TEST_F(WindowRunTest, SmallScreenHudTextIsReadable) {
    FINISH_RUN_OR_SKIP(run);
    auto p = Load(*run, "small.png");
    ASSERT_TRUE(p);
    float h = YouNameHeight(*p, HudEm(*p));
    EXPECT_GE(h, 10.f) << "small.png: the scoreboard's names are " << h << " px tall";
    EXPECT_LE(h, 2 * HudEm(*p)) << "small.png: the name's box caught more than the name";
}

// Three bots complete before the idle player: the loss banner shows at once, the result popup a second
// later with the LOSE stamp.
TEST_F(WindowRunTest, ALossShowsItsBannerThenTheResult) {
    FINISH_RUN_OR_SKIP(run);
    const std::string matchEnd = "match end:" + Events(*run, "match_end");
    int banner = -1, result = -1;
    for (int i = 0; i < kLossFrames; ++i) {
        const std::string name = LossFrame(i);
        auto p = Picture::Load(run->Shot(name), nullptr);
        bool keep = false;
        if (p && result < 0) {
            bool red = p->Share(kWinBannerMargin, kVermillion, 40) > 0.8;
            bool popup = p->Share(kResultMargin, kPanel, 12) > 0.8;
            if (red && !popup && banner < 0) {
                banner = i;
                keep = true;
            }
            if (popup && banner >= 0) {
                result = i;
                keep = true;
                EXPECT_LT(p->Share(kWinBannerMargin, kVermillion, 40), 0.2) << name << ": the banner should be gone";
            }
        }
        std::error_code ec;
        if (!keep) fs::remove(run->Shot(name), ec);  // only the frames the checks read stay as output
    }
    ASSERT_GE(banner, 0) << "no frame showed the loss banner (" << matchEnd << ")";
    ASSERT_GT(result, banner) << "no result popup followed the loss banner (" << matchEnd << ")";
    // About a second apart, as the end of a loss has it.
    EXPECT_LE(result - banner, 3) << "the banner showed for more than a second and a half";
    std::error_code ec;
    fs::copy_file(run->Shot(LossFrame(banner)), run->Shot("loss_banner.png"), fs::copy_options::overwrite_existing, ec);
    fs::copy_file(run->Shot(LossFrame(result)), run->Shot("loss_result.png"), fs::copy_options::overwrite_existing, ec);
}
