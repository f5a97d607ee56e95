// Turning toward a level heading must match the spherical interpolation toward the look rotation,
// whichever way the ant faces and whichever side the heading lies (to within what a float angle resolves).
#include <gtest/gtest.h>

#include <cmath>

#include "ants/motion.h"
#include "platform/core/object.h"

TEST(AntMotion, TurningTowardALevelHeadingMatchesTheLookRotation) {
    const float yaws[] = {0.f, 45.f, 179.f, -120.f, 200.f};
    const glm::vec3 headings[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0.3f, 0, -0.9f}, {-0.6f, 0, -0.01f}};
    for (float yaw : yaws)
        for (glm::vec3 h : headings)
            for (float t : {0.1f, 0.5f, 1.f}) {
                glm::quat from = Quat::Euler(0, yaw, 0);
                glm::quat want = Quat::Slerp(from, Quat::LookRotation(glm::normalize(h)), t);
                glm::quat got = AntMotion::TurnToward(from, glm::normalize(h), t, 1.f);
                EXPECT_LT(Quat::Angle(got, want), 0.1f) << "yaw " << yaw << " heading " << h.x << "," << h.z << " t " << t;
            }
}
