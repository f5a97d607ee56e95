/*
 * Builds small UI trees without a window and checks the pixels, alpha and hit targets that layout
 * derives from them, along with rich text parsing, text formatting and tweens. The layout tests
 * follow one path: reset the engine, create a canvas and elements, set their anchors and sizes,
 * then run a layout pass or a whole frame before reading the results. The engine and the screen
 * size are global, so tests that touch them must reset the engine first. The rich text tests need
 * neither and work on plain strings.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tween.h"

namespace {
// The 540 x 960 screen shows the 1080 x 1920 reference canvas at scale 0.5, so 200 units become
// 100 pixels. The size is set anew for each test because the scaling test leaves another one
// behind.
class UILayout : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Screen::width = 540;
        Screen::height = 960;
    }
    void TearDown() override { Engine::Reset(); }
};

// Takes the lower left corner and the size in pixels, with y growing upwards. The small tolerance
// absorbs float rounding in the scaling.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}
}  // namespace

TEST_F(UILayout, AnchorsPivotAndSizePlaceElementsInScreenPixels) {
    struct Case {
        const char* what;
        glm::vec2 aMin, aMax, pivot, size, pos;
        Rect expected;  // pixels on 540 x 960: half the reference canvas
    };
    // Size is the anchor span plus sizeDelta, and the pivot sits at the anchor plus the position.
    // For the top bar: 1080 - 40 = 1040 units wide, or 520 pixels; its top lies at 1920 - 20 =
    // 1900 and its bottom at 1700, or 850 pixels; its left edge is at 540 - 520 = 20, or 10
    // pixels.
    const Case cases[] = {
        {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {220, 455, 100, 50}},
        {"top bar with margins", {0, 1}, {1, 1}, {0.5f, 1}, {-40, 200}, {0, -20}, {10, 850, 520, 100}},
        {"stretched inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0}, {25, 25, 490, 910}},
        {"bottom-left corner pivot", {0, 0}, {0, 0}, {0, 0}, {300, 120}, {40, 60}, {20, 30, 150, 60}},
        {"right edge, pivot right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {100, 100}, {-10, 0}, {485, 455, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's canvas. The screen size set by the fixture stays in force.
        Engine::Reset();
        GameObject& canvas = UIFactory::CreateCanvas("C");
        UIRect& r = UIFactory::CreateRect(canvas.transform(), "E");
        r.SetAnchors(c.aMin, c.aMax);
        r.pivot = c.pivot;
        r.sizeDelta = c.size;
        r.SetAnchoredPosition(c.pos);
        UISystem::Get().UpdateLayout();
        ExpectRect(r.screenRect, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST_F(UILayout, ScaleActsAroundThePivotAndPassesToChildren) {
    GameObject& canvas = UIFactory::CreateCanvas("C");
    UIRect& popup = UIFactory::CreateRect(canvas.transform(), "Popup");
    popup.Place({0.5f, 0.5f}, {400, 400});
    UIRect& child = UIFactory::CreateRect(popup.transform(), "Child");
    child.Place({1, 1}, {100, 100});  // centred on the popup's top-right corner
    popup.transform().SetLocalScale(glm::vec3(0.5f));
    UISystem::Get().UpdateLayout();
    // 400 units at canvas scale 0.5 and own scale 0.5 give 100 pixels around the screen centre
    // (270, 480). The child sits on the corner (320, 530) and inherits both scales: 100 units
    // become 25 pixels, starting at 307.5 and 517.5.
    ExpectRect(popup.screenRect, 220, 430, 100, 100);
    ExpectRect(child.screenRect, 307.5f, 517.5f, 25, 25);
    popup.transform().SetLocalScale(glm::vec3(0.f));  // a popup about to scale in: nothing to hit
    UISystem::Get().UpdateLayout();
    // Written as "not greater than 0" so that a NaN from the zero scale would count as nothing to
    // hit as well.
    EXPECT_FALSE(child.screenRect.width > 0);
}

TEST_F(UILayout, CanvasScalesByTheShortSideInEitherOrientationAndHoldsItsFloor) {
    struct Case {
        const char* what;
        int width, height;
        float floor;
        float scale;  // pixels per reference unit
    };
    // The scale is the short side over 1080, but at least the floor. 720 / 1080 gives 2/3, above
    // the floor of 0.4; 360 / 1080 gives about 0.33, so 0.4 applies. A floor of 0 has no effect.
    const Case cases[] = {
        {"portrait phone, half the reference", 540, 960, 0, 0.5f},
        {"the same phone turned sideways keeps its text size", 960, 540, 0, 0.5f},
        {"landscape desktop at the reference's size", 1920, 1080, 0, 1.f},
        {"very wide: the short side still decides", 2560, 1080, 0, 1.f},
        {"tall and narrow: the width decides", 540, 1400, 0, 0.5f},
        {"small phone above its floor", 720, 1280, 0.4f, 2.f / 3.f},
        {"small phone held at its floor", 360, 640, 0.4f, 0.4f},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        Screen::width = c.width;
        Screen::height = c.height;
        GameObject& canvas = UIFactory::CreateCanvas("C");
        canvas.GetComponent<Canvas>()->minScaleFactor = c.floor;
        UIRect& r = UIFactory::CreateRect(canvas.transform(), "E");
        r.Place({0.5f, 0.5f}, {Em(2), Em(2)});
        UIRect& right = UIFactory::CreateRect(canvas.transform(), "Right");
        // Centred on the canvas's right edge. At the floor, 360 pixels at scale 0.4 need a canvas
        // of 900 units; one left at 1080 would put this element at 432, off the screen.
        right.Place({1.f, 0.5f}, {Em(2), Em(2)});
        UISystem::Get().UpdateLayout();
        EXPECT_NEAR(r.screenRect.width, Em(2) * c.scale, 1e-3f) << c.what;
        EXPECT_NEAR(r.screenRect.height, Em(2) * c.scale, 1e-3f) << c.what;
        EXPECT_NEAR(r.screenRect.center().x, c.width / 2.f, 1e-3f) << c.what;
        // The canvas spans the whole screen: an element anchored at the right edge stays on it.
        EXPECT_NEAR(right.screenRect.center().x, static_cast<float>(c.width), 1e-3f) << c.what;
    }
}

TEST_F(UILayout, CanvasGroupAlphaMultipliesDownTheTree) {
    GameObject& canvas = UIFactory::CreateCanvas("C");
    UIImage& outer = UIFactory::CreatePanel(canvas.transform(), "Outer", Colors::white);
    outer.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    UIImage& inner = UIFactory::CreatePanel(outer.transform(), "Inner", Colors::white);
    inner.gameObject().AddComponent<CanvasGroup>().alpha = 0.4f;
    UISystem::Get().UpdateLayout();
    // Layout leaves the product of all groups on the way down in the rect: 0.5 * 0.4 = 0.2.
    EXPECT_NEAR(inner.GetComponent<UIRect>()->alpha, 0.2f, 1e-6f);
}

TEST_F(UILayout, SliderClampsRoundsAndMovesItsFill) {
    GameObject& canvas = UIFactory::CreateCanvas("C");
    Slider& s = UIFactory::CreateSlider(canvas.transform(), "Bar", Colors::black, Colors::white);
    s.maxValue = 100;
    s.wholeNumbers = true;
    int changes = 0;
    s.onValueChanged.AddListener([&](float) { ++changes; });
    // Rounds to 43, and the fill's right anchor follows as the share of the range: 43 / 100 =
    // 0.43.
    s.SetValue(42.6f);
    EXPECT_EQ(s.value(), 43);
    EXPECT_NEAR(s.fillRect->anchorMax.x, 0.43f, 1e-6f);
    s.SetValue(250);
    EXPECT_EQ(s.value(), 100);
    s.SetValue(100);  // unchanged: no notice
    // Only 42.6 and 250 changed the value. Setting 100 compares equal to the already clamped 250
    // and stays silent.
    EXPECT_EQ(changes, 2);
    s.maxValue = 50;  // a smaller range applies at once
    // No SetValue follows the narrower range, so value() itself has to reflect it.
    EXPECT_EQ(s.value(), 50);
    s.SetValue(-5);
    EXPECT_EQ(s.value(), 0);
    UISystem::Get().UpdateLayout();
    EXPECT_EQ(s.fillRect->screenRect.width, 0);
}

TEST(RichText, ParsesNestedTagsAndShowsMalformedOnesAsTyped) {
    // The base is white, size 10, not bold. "d" follows the closed size tag, so it returns to 10
    // but is still red; "e" is back to the base in both.
    auto runs = ParseRichText("a<color=#FF0000>b<size=20>c</size>d</color>e", Colors::white, 10, false);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_EQ(runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_EQ(runs[2].size, 20);
    EXPECT_EQ(runs[2].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[3].size, 10);
    EXPECT_EQ(runs[4].color, Colors::white);

    struct Case {
        const char* in;
        const char* plain;
    };
    // A tag is removed only if it is understood; a bad value, a negative size or a close without
    // an opener stays as text. A tag left open simply applies to the end, and placeholders such as
    // {0} pass through untouched.
    const Case cases[] = {
        {"<color=#12345>x</color>", "<color=#12345>x</color>"},  // bad colour: tag stays, close has no opener
        {"<size=-3>x", "<size=-3>x"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<b>bold</b> </i>", "bold </i>"},
        {"<color=yellow>LV.{0}</color>", "LV.{0}"},
        {"unclosed <color=#00FF00>green", "unclosed green"},
        {"<", "<"},
    };
    for (auto& c : cases) EXPECT_EQ(StripRichText(c.in), c.plain) << c.in;
}

TEST(RichText, ClosingATagRestoresOnlyWhatItChanged) {
    // The tags cross: size closes while the colour opened after it is still open. "h" must return
    // to size 10 and stay green, which popping the most recent tag would get wrong.
    auto runs = ParseRichText("<size=30><color=#00FF00>g</size>h</color>", Colors::white, 10, false);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, "h");
    EXPECT_EQ(runs[1].size, 10);
    EXPECT_EQ(runs[1].color, Color(0, 1, 0, 1));
}

TEST(RichText, ACacheParsesOncePerChangeOfItsText) {
    RichTextCache cache;
    const std::string lv3 = "Build up to <color=red>LV.3</color> <b>now</b>";
    for (int frame = 0; frame < 5; ++frame) cache.Runs(lv3);
    EXPECT_EQ(cache.parses(), 1);
    const std::vector<TextRun>& runs = cache.Runs(lv3);
    // The four runs are "Build up to ", "LV.3", the single space and "now". They are checked
    // before the cache is given another text.
    ASSERT_EQ(runs.size(), 4u);
    // The neutral base: the drawing style fills in what no tag set.
    EXPECT_FALSE(runs[0].colored);
    // -1 means that no tag set a size.
    EXPECT_EQ(runs[0].size, -1);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_TRUE(runs[1].colored);
    EXPECT_EQ(runs[1].color, Color(1, 0, 0, 1));
    EXPECT_FALSE(runs[2].colored);  // the colour closed before the space
    EXPECT_TRUE(runs[3].bold);

    // A change of the same length is a change; so is going back to an earlier text.
    EXPECT_EQ(cache.Runs("Build up to <color=red>LV.4</color> <b>now</b>").at(1).text, "LV.4");
    EXPECT_EQ(cache.Runs(lv3).at(1).text, "LV.3");
    // Three parses: the first text, the LV.4 text, and the first again, because only the latest
    // text is remembered.
    EXPECT_EQ(cache.parses(), 3);
}

TEST(UITextFormat, NumberedPlaceholdersAndBadRuntimeFormats) {
    // No fixture here, so the test resets the shared engine itself, before and after.
    Engine::Reset();
    GameObject& go = Engine::Get().CreateObject("T");
    auto& t = go.AddComponent<UIText>();
    t.Format("#{0}", 3);
    EXPECT_EQ(t.text, "#3");
    t.FormatRuntime("{0}%", 57);
    EXPECT_EQ(t.text, "57%");
    t.FormatRuntime("{1} broken", 1);  // missing argument: shown as it stands, nothing thrown
    EXPECT_EQ(t.text, "{1} broken");
    Engine::Reset();
}

TEST(UITweens, FadesAndBarsReachTheirTargetsAndStopWithTheirComponent) {
    Engine::Reset();
    GameObject& canvas = UIFactory::CreateCanvas("C");
    auto& group = canvas.AddComponent<CanvasGroup>();
    Slider& bar = UIFactory::CreateSlider(canvas.transform(), "Bar", Colors::black, Colors::white);
    bar.maxValue = 100;
    UITween::Fade(group, 0, 0.5f);
    UITween::Value(bar, 80, 0.5f);
    for (int i = 0; i < 20; ++i) Engine::Get().Frame(0.02);  // 0.4 s: on the way
    EXPECT_GT(group.alpha, 0);
    EXPECT_LT(group.alpha, 1);
    EXPECT_GT(bar.value(), 0);
    EXPECT_LT(bar.value(), 80);
    // Now 0.6 s in total, past the 0.5 s duration: both must rest exactly on their targets without
    // overshooting.
    for (int i = 0; i < 10; ++i) Engine::Get().Frame(0.02);
    EXPECT_FLOAT_EQ(group.alpha, 0);
    EXPECT_FLOAT_EQ(bar.value(), 80);
    UITween::Value(bar, 0, 1);
    // The tween still has its full second to run. The 60 frames cover 1.2 s, so it would have
    // reached its end had the slider lived; nothing is asserted, as touching the dead slider would
    // show up as a crash.
    Engine::Get().Destroy(bar.gameObject());
    for (int i = 0; i < 60; ++i) Engine::Get().Frame(0.02);  // the tween ends quietly with its slider
    Engine::Reset();
}

// Layout is a step of every frame, not of drawing: without a window a frame lays the tree out as a
// window's frame does, and a change shows in the next frame's layout.
TEST_F(UILayout, EveryFrameLaysTheTreeOutWithoutAWindow) {
    GameObject& canvas = UIFactory::CreateCanvas("C");
    UIRect& r = UIFactory::CreateRect(canvas.transform(), "E");
    r.Place({0.5f, 0.5f}, {200, 100});
    Engine::Get().Frame(1.0 / 60);
    ExpectRect(r.screenRect, 220, 455, 100, 50);
    ASSERT_NE(UISystem::Get().FindNode(r.gameObject()), nullptr);
    // 100 canvas units are 50 pixels, so x goes from 220 to 270 in the next frame, with no
    // explicit layout call.
    r.SetAnchoredPosition({100, 0});
    Engine::Get().Frame(1.0 / 60);
    ExpectRect(r.screenRect, 270, 455, 100, 50);
}

// The layout keeps what it found on each object only until the object's components change.
TEST_F(UILayout, ComponentsAddedOrDestroyedBetweenFramesShowInTheNextLayout) {
    GameObject& canvas = UIFactory::CreateCanvas("C");
    UIRect& r = UIFactory::CreateRect(canvas.transform(), "E");
    r.Place({0.5f, 0.5f}, {200, 100});
    Engine::Get().Frame(1.0 / 60);
    ASSERT_NE(UISystem::Get().FindNode(r.gameObject()), nullptr);
    // This first layout has recorded the object as having no image; adding one below must make
    // that record void.
    EXPECT_EQ(UISystem::Get().FindNode(r.gameObject())->image, nullptr);
    UIImage& image = r.gameObject().AddComponent<UIImage>();
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(UISystem::Get().FindNode(r.gameObject())->image, &image);
    // (270, 480) is the screen centre, which the 100 x 50 pixel element covers.
    EXPECT_EQ(UISystem::Get().RaycastTarget({270, 480}), &r.gameObject());
    Destroy(image);
    UISystem::Get().UpdateLayout();  // the same frame: the image reads as gone at once
    EXPECT_EQ(UISystem::Get().FindNode(r.gameObject())->image, nullptr);
    Engine::Get().Frame(1.0 / 60);
    // The rect is still there, but without its image it no longer catches a hit.
    EXPECT_EQ(UISystem::Get().RaycastTarget({270, 480}), nullptr);
}
