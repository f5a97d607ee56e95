/*
 * Registers a two-stripe ant, poses it twice with only one argument changed from 0 to 1, and
 * checks that its six legs shift and that the resting feet lie low and out to the side.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ants/ant_model_kit.h"

TEST(AntModelKit, LegsSwingWithTheRunCycleAndRestWhenStanding) {
    ModelKit::AntStyle style;
    style.name = "test_ant";
    style.stripes = 2;
    const ModelDescription& d = ModelLibrary::Get().Register(ModelKit::Ant(style));
    int legs = 0;
    for (auto& p : d.parts) legs += p.name == "leg";
    EXPECT_EQ(legs, 6);
    std::vector<glm::mat4> rest, run;
    PoseModel(d, glm::mat4(1), 1.3f, 0, rest);
    PoseModel(d, glm::mat4(1), 1.3f, 1, run);
    // One matrix per part, in part order, lets the loops below use one index for both.
    ASSERT_EQ(rest.size(), d.parts.size());
    int moved = 0;
    for (size_t i = 0; i < d.parts.size(); ++i)
        if (d.parts[i].name == "leg" && glm::length(glm::vec3(run[i][3] - rest[i][3])) > 1e-3f) ++moved;
    EXPECT_EQ(moved, 6);
    // A leg's foot stays near the ground and out to the side.
    for (size_t i = 0; i < d.parts.size(); ++i) {
        if (d.parts[i].name != "leg") continue;
        glm::vec3 foot = glm::vec3(rest[i] * glm::vec4(0, 0.5f, 0, 1));  // the axis runs hip to foot
        // Allows foot heights from 0 to 0.04.
        EXPECT_NEAR(foot.y, 0.02f, 0.02f);
        EXPECT_GT(std::abs(foot.x), 0.2f);
    }
}
