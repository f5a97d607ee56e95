// The match camera near the map's edges: it stops short where following would show more land past the
// edge than it allows, keeps the leader within its part of the screen, and centres a view wider than
// the map; in the middle of the map it follows at its plain offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ants/camera_follow.h"
#include "platform/core/engine.h"

namespace {
const glm::vec3 kOffset{0, 12, -5.5f};
const glm::vec4 kFrame{0.2f, 0.8f, 0.12f, 0.55f};
constexpr float kAllow = 1.5f;

CameraFollow::View Portrait() {
    CameraFollow::View v;
    v.rotation = Quat::Euler(56, 0, 0);
    v.fieldOfView = 50.f;
    v.aspect = 9.f / 16.f;
    return v;
}

// The view's ground extent from a camera at pos: x from, to, z from, to.
glm::vec4 Footprint(const CameraFollow::View& v, glm::vec3 pos) {
    const float t = std::tan(glm::radians(v.fieldOfView) * 0.5f);
    glm::vec4 e{1e9f, -1e9f, 1e9f, -1e9f};
    for (float vx : {0.f, 1.f})
        for (float vy : {0.f, 1.f}) {
            glm::vec3 d = v.rotation * glm::vec3((vx * 2 - 1) * t * v.aspect, (vy * 2 - 1) * t, 1.f);
            glm::vec3 g = pos + d * ((pos.y - v.groundY) / -d.y);
            e = {std::min(e.x, g.x), std::max(e.y, g.x), std::min(e.z, g.z), std::max(e.w, g.z)};
        }
    return e;
}

glm::vec2 Viewport(const CameraFollow::View& v, glm::vec3 pos, glm::vec3 p) {
    glm::vec3 local = glm::inverse(v.rotation) * (p - pos);
    const float t = std::tan(glm::radians(v.fieldOfView) * 0.5f);
    return {0.5f + 0.5f * local.x / (local.z * t * v.aspect), 0.5f + 0.5f * local.y / (local.z * t)};
}

TEST(CameraFraming, StopsShortAtTheEdgesKeepingTheLeaderInFrame) {
    const CameraFollow::View view = Portrait();
    struct Case {
        const char* what;
        glm::vec3 leader;
        float half;  // of a square map
    };
    for (Case c : {Case{"middle of a big map", {0, 0, -10}, 40.f}, Case{"near the far edge", {0, 0, 10}, 12.f},
                   Case{"near the near edge", {0, 0, -11}, 12.f}, Case{"near the left edge", {-11, 0, 0}, 12.f},
                   Case{"in a far corner", {11, 0, 11}, 12.f}}) {
        SCOPED_TRACE(c.what);
        const glm::vec3 wanted = c.leader + kOffset;
        const glm::vec3 pos = CameraFollow::Framed(wanted, c.leader, view, glm::vec2(-c.half), glm::vec2(c.half), kAllow, kFrame);
        EXPECT_EQ(pos.y, wanted.y) << "the height and the look stay";
        const glm::vec2 vp = Viewport(view, pos, c.leader);
        EXPECT_TRUE(vp.x >= kFrame.x - 1e-3f && vp.x <= kFrame.y + 1e-3f && vp.y >= kFrame.z - 1e-3f && vp.y <= kFrame.w + 1e-3f)
            << "the leader at viewport " << vp.x << ", " << vp.y;
        const glm::vec4 before = Footprint(view, wanted), after = Footprint(view, pos);
        const float edge = c.half + kAllow;
        auto past = [&](glm::vec4 e) {
            return std::max({0.f, -edge - e.x, e.y - edge, -edge - e.z, e.w - edge});
        };
        if (past(before) == 0.f) {
            EXPECT_EQ(pos, wanted) << "nothing past the edge: the plain offset";
            continue;
        }
        EXPECT_LT(past(after), past(before)) << "it shows less past the edge than following would";
        // It goes as far as the frame lets it: the edge is met, or the leader stands at (near, once the
        // other axis has moved too) the frame's side.
        const bool edgeMet = past(after) < 0.05f;
        const bool frameBinds = std::abs(vp.x - kFrame.x) < 0.03f || std::abs(vp.x - kFrame.y) < 0.03f ||
                                std::abs(vp.y - kFrame.z) < 0.03f || std::abs(vp.y - kFrame.w) < 0.03f;
        EXPECT_TRUE(edgeMet || frameBinds) << "still " << past(after) << " past the edge, leader at " << vp.x << ", " << vp.y;
    }
}

// A HUD panel over the top left: held back at a far corner, the leader still stays out from under it.
TEST(CameraFraming, TheLeaderStaysOutFromUnderAKeptClearPanel) {
    CameraFollow::View view = Portrait();
    view.aspect = 16.f / 9.f;
    const glm::vec4 panel{0.f, 0.3f, 0.25f, 0.75f};  // viewport x from, to, y from, to
    const glm::vec3 leader{-11.5f, 0, 11.5f};
    const glm::vec3 pos = CameraFollow::Framed(leader + kOffset, leader, view, glm::vec2(-12), glm::vec2(12), kAllow, kFrame, panel);
    const glm::vec2 vp = Viewport(view, pos, leader);
    EXPECT_FALSE(vp.x >= panel.x && vp.x <= panel.y && vp.y >= panel.z && vp.y <= panel.w)
        << "the leader at viewport " << vp.x << ", " << vp.y << " lies under the panel";
    const glm::vec3 free = CameraFollow::Framed(leader + kOffset, leader, view, glm::vec2(-12), glm::vec2(12), kAllow, kFrame);
    EXPECT_NE(pos, free) << "without the panel it goes further";
}

TEST(CameraFraming, AViewWiderThanTheMapIsCentredOnIt) {
    CameraFollow::View view = Portrait();
    view.aspect = 16.f / 9.f;
    const glm::vec3 leader{0.5f, 0, 0};
    const glm::vec3 pos = CameraFollow::Framed(leader + kOffset, leader, view, glm::vec2(-2), glm::vec2(2), 0.5f,
                                               glm::vec4(0, 1, 0, 1));
    const glm::vec4 e = Footprint(view, pos);
    EXPECT_NEAR(e.x + e.y, 0.f, 1e-3f) << "centred across";
    EXPECT_NEAR(e.z + e.w, 0.f, 1e-3f) << "centred in depth";
}
}  // namespace
