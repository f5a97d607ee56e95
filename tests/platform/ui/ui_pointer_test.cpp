/*
 * Checks how the UI finds the control under a point, turns a press and a release into a click, and
 * records immediate-mode draw commands. The fixture rebuilds the engine and a small scene, then
 * the tests drive UISystem directly with points in screen pixels, y up, or feed InputSystem and
 * let frames carry the events there. Button handlers append to a shared list, so a test can tell
 * which button reacted and in what order. Layout must run again after a press or release before a
 * screen rectangle is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/ui/gui.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"

namespace {
// A canvas with two overlapping buttons: "Back" under "Front" (a later sibling draws on top).
class UIPointer : public ::testing::Test {
protected:
    // Also called by hand in the table test, so it starts with a full engine reset and points the
    // three members at new objects. The click list is not emptied here.
    void SetUp() override {
        Engine::Reset();
        Screen::width = 540;
        Screen::height = 960;
        canvas = &UIFactory::CreateCanvas("HUD");
        back = &UIFactory::CreateButton(canvas->transform(), "Back", "Back", Colors::white);
        front = &UIFactory::CreateButton(canvas->transform(), "Front", "Front", Colors::white);
        back->onClick = [this] { clicks.push_back("Back"); };
        front->onClick = [this] { clicks.push_back("Front"); };
        // Both centred; Front is smaller, so the rim of Back is Back's alone.
        back->GetComponent<UIRect>()->Place({0.5f, 0.5f}, {600, 300});
        // Sizes are halved on this 540-wide screen: Back is 300 px wide, x 120 to 420, and Front
        // 150 px, x 195 to 345.
        front->GetComponent<UIRect>()->Place({0.5f, 0.5f}, {300, 150});
    }
    void TearDown() override { Engine::Reset(); }

    const glm::vec2 centre{270, 480};
    // x 140 falls between Back's left edge at 120 and Front's at 195, so Back alone is hit.
    const glm::vec2 rimOfBack{270 - 130, 480};
    // Not owned here: SetUp fills these from the factory, and they must not be used after an
    // Engine::Reset until it has run again.
    GameObject* canvas = nullptr;
    Button* back = nullptr;
    Button* front = nullptr;
    std::vector<std::string> clicks;
};
}  // namespace

TEST_F(UIPointer, TheTopmostTargetTakesThePressAndTextsLetItThrough) {
    auto& ui = UISystem::Get();
    EXPECT_EQ(ui.HitTest(centre), front);  // the label over Front is no target; Front is
    EXPECT_EQ(ui.HitTest(rimOfBack), back);
    EXPECT_EQ(ui.HitTest({5, 5}), nullptr);
    front->transform().SetAsFirstSibling();  // child order decides what is on top
    EXPECT_EQ(ui.HitTest(centre), back);
}

TEST_F(UIPointer, GroupsAndFlagsDecideWhatCanBePressed) {
    // One change to a fresh scene and the button that should then be hit at the centre. An empty
    // name also means that a click there must fail.
    struct Case {
        const char* what;
        std::function<void()> apply;
        const char* expected;  // the button's name, or "" for none
    };
    // The lambdas reach canvas, back and front through the fixture when they run, not when the
    // table is built, so each acts on the objects made by the latest SetUp.
    std::vector<Case> cases = {
        {"front deactivated", [&] { front->gameObject().SetActive(false); }, "Back"},
        {"front not interactable: the press stops there", [&] { front->interactable = false; }, ""},
        {"group over front not interactable", [&] { front->gameObject().AddComponent<CanvasGroup>().interactable = false; },
         ""},
        {"group over front lets rays through", [&] { front->gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false; },
         "Back"},
        {"front's image not a target", [&] { front->GetComponent<UIImage>()->raycastTarget = false; }, "Back"},
        {"a full-screen blocker above both",
         [&] { UIFactory::CreatePanel(canvas->transform(), "Dim", Color(0, 0, 0, 0.5f)); }, ""},
        {"the same blocker on a lower canvas",
         [&] {
             // Sort order -1 puts this canvas beneath the HUD, so its full-screen panel cannot
             // cover Front.
             GameObject& under = UIFactory::CreateCanvas("Under", -1);
             UIFactory::CreatePanel(under.transform(), "Dim", Color(0, 0, 0, 0.5f));
         },
         "Front"},
        {"whole canvas faded and not blocking",
         [&] {
             auto& g = canvas->AddComponent<CanvasGroup>();
             g.alpha = 0;
             g.blocksRaycasts = false;
         },
         ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the scene, so one case's flags, groups or panels do not leak into the next.
        SetUp();
        c.apply();
        Selectable* hit = UISystem::Get().HitTest(centre);
        EXPECT_EQ(hit ? hit->name() : "", c.expected);
        // The first character is the terminator just when the name is empty, so ClickAt must
        // succeed exactly where a button is expected.
        EXPECT_EQ(UISystem::Get().ClickAt(centre), *c.expected != 0);
    }
}

TEST_F(UIPointer, AClickNeedsPressAndReleaseOnTheSameControl) {
    auto& ui = UISystem::Get();
    EXPECT_TRUE(ui.PointerDown(centre));
    EXPECT_TRUE(front->pressed());
    EXPECT_FALSE(ui.PointerUp(rimOfBack));  // slid off onto Back: neither clicks
    // A release away from the button still ends its pressed state, though it yields no click.
    EXPECT_FALSE(front->pressed());
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(ui.PointerDown({5, 5}));  // nothing there: the game may use the press
    EXPECT_FALSE(ui.PointerUp({5, 5}));
    EXPECT_TRUE(ui.ClickAt(rimOfBack));
    EXPECT_EQ(clicks, std::vector<std::string>{"Back"});
}

TEST_F(UIPointer, APressedButtonShrinksWithoutTouchingItsTransform) {
    auto& ui = UISystem::Get();
    ui.PointerDown(centre);
    // The press shows in the laid-out rectangle and not in localScale, so the layout has to be
    // redone before the width is read. At rest it is 150 px, Front's 300 units halved.
    ui.UpdateLayout();
    EXPECT_NEAR(front->GetComponent<UIRect>()->screenRect.width, 150 * front->pressedScale, 1e-3f);
    EXPECT_EQ(front->transform().localScale(), glm::vec3(1));
    ui.PointerUp(centre);
    ui.UpdateLayout();
    EXPECT_NEAR(front->GetComponent<UIRect>()->screenRect.width, 150, 1e-3f);
}

TEST_F(UIPointer, PersistentHandlerRunsFirstAndHandlersMayDestroyTheButton) {
    std::vector<int> order;
    // Assignment sets the persistent handler, and AddListener appends behind it without replacing
    // it.
    front->onClick = [&] { order.push_back(1); };
    int id = front->onClick.AddListener([&] { order.push_back(2); });
    front->onClick.AddListener([&] {
        order.push_back(3);
        // Destroying the button in the middle of its own click must not cut the round short: the
        // handler added after this one still has to run.
        Engine::Get().Destroy(front->gameObject());
    });
    front->onClick.AddListener([&] { order.push_back(4); });
    EXPECT_TRUE(UISystem::Get().Click("Front"));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(UISystem::Get().Click("Front"));  // gone at once
    (void)id;
}

TEST_F(UIPointer, ClickByNameRefusesCoveredOrMissingControls) {
    auto& ui = UISystem::Get();
    EXPECT_FALSE(ui.Click("Nope"));
    EXPECT_FALSE(ui.Click("Back"));  // its centre lies under Front
    EXPECT_TRUE(ui.Click("Front"));
    // The two refused clicks ran no handler, so Front's is the single entry.
    EXPECT_EQ(clicks, std::vector<std::string>{"Front"});
}

TEST_F(UIPointer, InputPointerDrivesClicksAcrossFrames) {
    auto& input = InputSystem::Get();
    auto& ui = UISystem::Get();
    (void)ui;
    input.SetScreenSize(540, 960);
    // Input is in top-left window pixels; the centre is the same either way, the rim is not.
    input.FeedPointer(PointerPhase::Down, rimOfBack.x, 960 - rimOfBack.y);
    // Fed events take effect during a frame, so each feed is followed by one before the result is
    // read.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(back->pressed());
    input.FeedPointer(PointerPhase::Up, rimOfBack.x, 960 - rimOfBack.y);
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(clicks, std::vector<std::string>{"Back"});
    // Stops the test here if the callback is unset, before the lines below call it.
    ASSERT_TRUE(input.pointerOverUI);
    EXPECT_TRUE(input.pointerOverUI({rimOfBack.x, 960 - rimOfBack.y}));
    EXPECT_FALSE(input.pointerOverUI({5, 5}));
}

TEST_F(UIPointer, InteractableSliderFollowsTheDrag) {
    Slider& s = UIFactory::CreateSlider(canvas->transform(), "Volume", Colors::black, Colors::white);
    s.GetComponent<UIRect>()->Place({0.5f, 0.1f}, {800, 60});  // 400 px wide, centred at x 270
    s.maxValue = 10;
    auto& ui = UISystem::Get();
    EXPECT_TRUE(ui.PointerDown({270, 96}));  // display-only: the bar takes the press and ignores it
    ui.PointerUp({270, 96});
    EXPECT_EQ(s.value(), 0);
    s.interactable = true;
    // The bar runs from x 70 to 470, so 170 is a quarter of the way: 0.25 * 10 = 2.5. The move to
    // 470 reaches the right end and the full 10.
    ui.PointerDown({170, 96});
    EXPECT_NEAR(s.value(), 2.5f, 1e-4f);
    ui.PointerMove({470, 96});
    EXPECT_NEAR(s.value(), 10, 1e-4f);
    ui.PointerUp({470, 96});
}

TEST(ImmediateGui, CommandsRecordedInOnGUILastUntilTheNextRenderPhase) {
    // No fixture here, so the test resets the engine itself at both ends.
    Engine::Reset();
    struct Bar : Behaviour {
        void OnGUI() override { GUI::DrawTexture({10, 20, 30, 3}, Texture2D{"blood_red", {1, 0, 0, 1}}); }
    };
    GameObject& go = Engine::Get().CreateObject("Zombie");
    go.AddComponent<Bar>();
    Engine::Get().FlushAwake();
    // Both frames call OnGUI, so a list that was not cleared between them would end up with two
    // commands.
    Engine::Get().Frame(1.0 / 60);
    Engine::Get().Frame(1.0 / 60);
    auto& cmds = UISystem::Get().guiCommands();
    ASSERT_EQ(cmds.size(), 1u);  // one frame's worth, not two
    EXPECT_EQ(cmds[0].name, "blood_red");
    EXPECT_EQ(cmds[0].rect.width, 30);
    Engine::Reset();
}
