#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tween/tween.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"
#include "support/test_world.h"
#include "ui/blink_text.h"
#include "ui/dotted_line_renderer.h"
#include "ui/drag_hint.h"
#include "ui/floating_tween.h"
#include "ui/rotate_self.h"

namespace {
struct Floating : ::testing::Test {
    TestWorld world;
    FloatingTween* fx = nullptr;

    FloatingTween& Make(bool moveNegative = false, bool playOnStart = true) {
        GameObject& go = Engine::Get().CreateObject("Arrow");
        fx = &go.AddComponent<FloatingTween>();
        fx->MoveNegative = moveNegative;
        fx->PlayOnStart = playOnStart;
        Engine::Get().FlushAwake();
        return *fx;
    }
    float Y() const { return fx->transform().localPosition().y; }
    // Runs to `seconds` after the first frame's start.
    void RunTo(double seconds) {
        while (Time::unscaledTime + 1e-6 < seconds) world.Step();
    }
};

TEST_F(Floating, WaitsThenRisesAndFallsForever) {
    Make();
    RunTo(0.19);
    EXPECT_FLOAT_EQ(Y(), 0.f);
    struct Sample {
        double at;
        float y;
    };
    // Delay 0.2 s, then each leg of 0.5 s eases in and out: half way up at a quarter period. The ends
    // are flat, so they hold within a fraction of a unit; mid-leg a frame of start jitter moves ~5 units.
    for (Sample s : {Sample{0.45, 50.f}, Sample{0.7, 100.f}, Sample{0.95, 50.f}, Sample{1.2, 0.f},
                     Sample{1.7, 100.f}, Sample{2.2, 0.f}, Sample{5.2, 0.f}, Sample{5.45, 50.f}}) {
        RunTo(s.at);
        const bool end = s.y != 50.f;
        EXPECT_NEAR(Y(), s.y, end ? 0.5f : 6.f) << "at " << s.at;
    }
}

TEST_F(Floating, TheDelayRunsOnUnscaledTimeAndTheBobOnGameTime) {
    Make();
    world.SetTimeScale(0);
    RunTo(1.0);
    EXPECT_FLOAT_EQ(Y(), 0.f);
    world.SetTimeScale(1);
    world.Advance(0.25);  // the bob began while paused, standing still
    EXPECT_NEAR(Y(), 50.f, 6.f);
}

TEST_F(Floating, MoveNegativeBobsAroundThePlacedPosition) {
    Make(true);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 180; ++i) {
        world.Step();
        lo = std::min(lo, Y());
        hi = std::max(hi, Y());
    }
    EXPECT_NEAR(lo, -50.f, 0.5f);
    EXPECT_NEAR(hi, 50.f, 0.5f);
}

TEST_F(Floating, ResetFinishesTheCurrentLegThenBobsFromThere) {
    Make();
    RunTo(0.45);  // half way up
    fx->ResetFx();
    EXPECT_FLOAT_EQ(Y(), 100.f);
    world.Advance(0.5);
    EXPECT_NEAR(Y(), 200.f, 0.5f);
    world.Advance(0.5);
    EXPECT_NEAR(Y(), 100.f, 0.5f);

    world.Advance(0.25);  // half way up again, then half way down
    world.Advance(0.5);
    EXPECT_NEAR(Y(), 150.f, 2.5f);
    fx->ResetFx();  // on a fall the leg ends at the bottom
    EXPECT_FLOAT_EQ(Y(), 100.f);
    world.Advance(0.5);
    EXPECT_NEAR(Y(), 200.f, 0.5f);
}

TEST_F(Floating, KillFinishesTheLegAndStopsEvenBeforeTheStart) {
    Make();
    RunTo(0.45);
    fx->Kill();
    EXPECT_FLOAT_EQ(Y(), 100.f);
    world.Advance(1.0);
    EXPECT_FLOAT_EQ(Y(), 100.f);

    Engine::Reset();
    Make();
    world.Step();
    fx->Kill();  // still waiting for its start
    world.Advance(1.0);
    EXPECT_FLOAT_EQ(Y(), 0.f);
}

TEST_F(Floating, DestroyedMidBobLeavesNoTweenBehind) {
    Make();
    RunTo(0.45);
    EXPECT_GT(Tween::ActiveCount(), 0);
    Engine::Get().Destroy(fx->gameObject());
    world.Step();
    EXPECT_EQ(Tween::ActiveCount(), 0);
    world.Advance(1.0);

    Make(false, false);  // not playing on start: stays put
    world.Advance(1.0);
    EXPECT_FLOAT_EQ(Y(), 0.f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(BlinkText, FadesToItsValueAndBackForeverUntilDestroyed) {
    TestWorld world;
    GameObject& go = Engine::Get().CreateObject("TapToPlay");
    auto& text = go.AddComponent<UIText>();
    auto& blink = go.AddComponent<BlinkText>();
    blink._startValue = 0.2f;
    Engine::Get().FlushAwake();
    EXPECT_TRUE(blink.fadeTween.IsActive());
    struct Sample {
        double at;
        float alpha;
    };
    double t = 0;
    for (Sample s : {Sample{0.5, 0.2f}, Sample{1.0, 1.f}, Sample{1.5, 0.2f}, Sample{4.0, 1.f}}) {
        world.Advance(s.at - t);
        t = s.at;
        EXPECT_NEAR(text.color.a, s.alpha, 0.03f) << "at " << s.at;
    }
    TweenHandle fade = blink.fadeTween;
    Engine::Get().Destroy(go);
    world.Step();
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST(RotateSelf, SpinsInItsOwnFrameAtItsRateAndStandsStillWhilePaused) {
    TestWorld world;
    const glm::quat placed = Quat::Euler(0, 90, 0);
    auto spawn = [&](glm::vec3 direction) -> Transform& {
        GameObject& go = Engine::Get().CreateObject("Spinner");
        go.transform().SetLocalRotation(placed);
        go.AddComponent<RotateSelf>().direction = direction;
        return go.transform();
    };
    Transform& byDefault = spawn({0, 0, -1});
    Transform& zero = spawn({0, 0, 0});
    Transform& doubled = spawn({0, 2, 0});
    Engine::Get().FlushAwake();
    world.Step(60);  // one second (the first frame's Start comes before its Update)

    auto angleTo = [](const glm::quat& a, const glm::quat& b) { return Quat::Angle(a, b); };
    const glm::quat expected = placed * glm::angleAxis(glm::radians(-50.f), glm::vec3(0, 0, 1));
    EXPECT_LT(angleTo(byDefault.localRotation(), expected), 0.2f);
    EXPECT_LT(angleTo(zero.localRotation(), expected), 0.2f);
    EXPECT_EQ(zero.GetComponent<RotateSelf>()->direction, glm::vec3(0, 0, -1));
    EXPECT_LT(angleTo(doubled.localRotation(), placed * glm::angleAxis(glm::radians(100.f), glm::vec3(0, 1, 0))), 0.2f);

    const glm::quat held = byDefault.localRotation();
    world.SetTimeScale(0);
    world.Step(30);
    EXPECT_LT(angleTo(byDefault.localRotation(), held), 0.2f);
}

TEST(DottedLineRenderer, TilesTheDotsToTheLineWidthEveryFrame) {
    TestWorld world;
    GameObject& go = Engine::Get().CreateObject("GuideLine");
    auto& line = go.AddComponent<LineRenderer>();
    line.texture = LineTexture::Dots;
    line.SetPositions({{0, 0, 0}, {0, 0, 5}});
    line.SetWidth(0.25f);
    auto& dotted = go.AddComponent<DottedLineRenderer>();
    Engine::Get().FlushAwake();
    world.Step();
    EXPECT_EQ(dotted.lineRenderer.get(), &line);
    EXPECT_EQ(line.textureScale, glm::vec2(4, 1));

    // The line follows its points and width as the game moves them; the tiling follows the width.
    line.SetPosition(1, {3, 0, 4});
    line.SetWidth(0.5f);
    world.Step();
    EXPECT_EQ(line.textureScale, glm::vec2(2, 1));
    EXPECT_EQ(line.GetPosition(1), glm::vec3(3, 0, 4));
    line.SetWidth(0.f);  // no width, no dots: the last tiling stays rather than an infinite one
    world.Step();
    EXPECT_EQ(line.textureScale, glm::vec2(2, 1));
}

// The tutorial's finger: it presses at its place, drags round an eight within its reach on unscaled time
// (also while the game is paused), lifts back at its place, and loops; hidden, it stands where it was put.
TEST(DragHint, PressesDragsRoundAnEightAndLiftsOverAndOver) {
    TestWorld world;
    GameObject& go = Engine::Get().CreateObject("Hand");
    auto& rect = go.AddComponent<UIRect>();
    rect.SetAnchoredPosition({10.f, 20.f});
    auto& hint = go.AddComponent<DragHint>();
    hint.reach = {60.f, 30.f};
    hint.period = 2.f;
    Engine::Get().FlushAwake();

    struct Case {
        float t;
        bool atPlace;
        float scale;
    };
    for (Case c : {Case{0.f, true, 1.f}, Case{0.24f, true, 0.82f}, Case{1.76f, true, 0.82f}, Case{2.f, true, 1.f},
                   Case{4.24f, true, 0.82f}}) {
        DragHint::Pose p = hint.At(c.t);
        if (c.atPlace) {
            EXPECT_LT(glm::length(p.offset), 1e-3f) << "at " << c.t;
        }
        EXPECT_NEAR(p.scale, c.scale, 1e-3f) << "at " << c.t;
    }
    float widest = 0, tallest = 0;
    for (float t = 0; t < 2.f; t += 0.01f) {
        DragHint::Pose p = hint.At(t);
        widest = std::max(widest, std::abs(p.offset.x));
        tallest = std::max(tallest, std::abs(p.offset.y));
        EXPECT_LE(std::abs(p.offset.x), 60.001f);
        EXPECT_LE(std::abs(p.offset.y), 30.001f);
    }
    EXPECT_GT(widest, 59.f) << "the eight spans its reach";
    EXPECT_GT(tallest, 29.f);

    world.SetTimeScale(0);
    world.Step(30);  // half a second of unscaled time: well into the drag
    const glm::vec2 moved = rect.anchoredPosition() - glm::vec2(10.f, 20.f);
    EXPECT_GT(glm::length(moved), 10.f) << "it moves while the game is paused";
    go.SetActive(false);
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(10.f, 20.f));
    EXPECT_FLOAT_EQ(go.transform().localScale().x, 1.f);
}
}  // namespace
