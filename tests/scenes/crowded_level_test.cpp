// A crowded level as the player sees it: the nests' mounds stay apart where the placement put them close,
// each nest shows its team's marker, and the settled camera keeps the player's nest and leader clear of the
// scoreboard on a portrait, a sideways and a small screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ants/camera_follow.h"
#include "ants/main_ant.h"
#include "colony/team.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "platform/ui/camera.h"
#include "platform/ui/text_mesh_3d.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "scenes/match_runner.h"
#include "support/test_world.h"
#include "world/nest.h"
#include "world/nest_footprint.h"

namespace {
struct ScreenCase {
    int width, height;
};

}  // namespace

TEST(CrowdedLevel, MoundsStayApartMarkersShowAndThePlayersNestClearsTheScoreboard) {
    const ScreenCase screens[] = {{720, 1280}, {960, 540}, {360, 640}};
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        for (const ScreenCase& sc : screens) {
            TestWorld world;
            Screen::width = sc.width;
            Screen::height = sc.height;
            ASSERT_TRUE(MatchRunner::EnsurePersistent());
            MatchRunner runner;
            MatchRunOptions o;
            o.level = 20;
            o.seed = seed;
            ASSERT_TRUE(runner.Load(o));
            GameController* gc = GameController::Instance();
            ASSERT_NE(gc, nullptr);
            // Until the camera has settled on the leader.
            ASSERT_TRUE(runner.RunUntil(
                [&] {
                    CameraFollow* cf = gc->cameraFollow.get();
                    return cf && cf->started;
                },
                10.0));
            runner.Step(30);
            const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(sc.width) + "x" +
                                      std::to_string(sc.height);
            const float mound = ResourceController::Instance()->nestTemplate.moundRadius;

            // Drawn mounds never merge, however close the placement put two nests.
            std::vector<Nest*> nests;
            for (auto& t : gc->teams)
                if (t->nest) nests.push_back(t->nest.get());
            ASSERT_GE(nests.size(), 4u) << where;
            for (size_t i = 0; i < nests.size(); ++i) {
                TextMesh3D* badge = nests[i]->teamBadge.get();
                ASSERT_NE(badge, nullptr) << where;
                EXPECT_FALSE(badge->badge.empty()) << where << ": nest " << i << " carries no marker";
                for (size_t j = i + 1; j < nests.size(); ++j) {
                    glm::vec3 a = nests[i]->transform().position(), b = nests[j]->transform().position();
                    float d = glm::length(glm::vec2(a.x - b.x, a.z - b.z));
                    auto drawn = [&](Nest* n) {
                        Transform* m = n->transform().Find("Mound");
                        return mound * (m ? m->lossyScale().x : n->transform().lossyScale().x);
                    };
                    float ra = drawn(nests[i]), rb = drawn(nests[j]);
                    EXPECT_GE(d, ra + rb) << where << ": the mounds of nests " << i << " and " << j << " merge ("
                                          << d << " apart)";
                    // Their labels stand apart too, however close the nests.
                    auto labelAt = [](Nest* n) {
                        Transform* ui = n->transform().Find("SugarRequireUI");
                        return ui ? ui->position() : n->teamBadge->transform().position();
                    };
                    glm::vec3 la = labelAt(nests[i]), lb = labelAt(nests[j]);
                    // A label is about a unit wide (its badge and a short number at half a unit a line).
                    EXPECT_GE(glm::length(glm::vec2(la.x - lb.x, la.z - lb.z)), 0.75f * NestFootprint::kLabelGap)
                        << where << ": the labels of nests " << i << " and " << j << " collide (nests " << d << " apart)";
                }
            }

            // The player's nest and leader project below or beside the scoreboard panel.
            Camera* cam = Camera::main();
            ASSERT_NE(cam, nullptr);
            UISystem::Get().UpdateLayout();
            const UIRect* panel = nullptr;
            for (UIRect* r : Engine::Get().FindObjectsOfType<UIRect>())
                if (r->gameObject().name == "ScoreBoardPanel") panel = r;
            ASSERT_NE(panel, nullptr) << where;
            const Rect box = panel->screenRect;  // y up, pixels
            auto clear = [&](glm::vec3 at, const char* what) {
                glm::vec3 s = cam->WorldToScreenPoint(at);
                bool inside = s.x >= box.x && s.x <= box.xMax() && s.y >= box.y && s.y <= box.yMax();
                EXPECT_FALSE(inside) << where << ": the player's " << what << " at (" << s.x << ", " << s.y
                                     << ") lies under the scoreboard (" << box.x << ", " << box.y << " to "
                                     << box.xMax() << ", " << box.yMax() << ")";
                EXPECT_TRUE(s.x >= 0 && s.x <= sc.width && s.y >= 0 && s.y <= sc.height)
                    << where << ": the player's " << what << " is off screen";
            };
            clear(gc->myTeam->nest->transform().position(), "nest");
            clear(gc->myTeam->mainAnt->transform().position(), "leader");
        }
    }
}
