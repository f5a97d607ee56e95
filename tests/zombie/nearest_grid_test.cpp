// The grid's nearest and radius answers against a scan of every object, on random scenes.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "zombie/core/nearest_grid.h"
#include "zombie_fixture.h"

namespace {

// Parallel lists: index i describes one object in all four. The payload equals that index, so an
// answer from the grid can be compared directly with an index found by the scan.
struct Scene {
    std::vector<glm::vec3> pos;
    std::vector<uint64_t> ids;
    std::vector<int> payload;
    std::vector<bool> accepted;
};

// Builds positions that are hard for a nearest search. In a clustered scene two of three objects
// lie close around an earlier one, within a hundredth of the spread on each axis.
Scene RandomScene(std::mt19937& rng, int n, float spread, bool clustered) {
    Scene s;
    std::uniform_real_distribution<float> u(-spread, spread);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < n; ++i) {
        glm::vec3 p(u(rng), 0.f, u(rng));
        if (clustered && i % 3) p = s.pos.empty() ? p : s.pos[s.pos.size() / 2] + glm::vec3(u(rng), 0, u(rng)) * 0.01f;
        if (i % 7 == 0 && !s.pos.empty()) p = s.pos[static_cast<size_t>(i) / 2];  // exact ties
        s.pos.push_back(p);
        // The ids run 5, 8, 11 and so on: they rise in creation order but differ from the
        // payloads, so mixing up the two would be noticed.
        s.ids.push_back(static_cast<uint64_t>(i) * 3 + 5);
        s.payload.push_back(i);
        // Three of the four draws accept the object, so about a quarter must be passed over by the
        // nearest search.
        s.accepted.push_back(coin(rng) != 0);
    }
    return s;
}

// The reference answer, or -1 if nothing fits. Both comparisons are strict, so an object exactly
// at the limit does not count.
int ScanNearest(const Scene& s, const glm::vec3& from, float maxSq) {
    int best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < s.pos.size(); ++i) {
        const glm::vec3 d = s.pos[i] - from;
        const float dsq = glm::dot(d, d);
        if (s.accepted[i] && dsq < maxSq && dsq < bestD) {  // first in creation order wins a tie
            bestD = dsq;
            best = static_cast<int>(i);
        }
    }
    return best;
}

TEST(NearestGrid, AgreesWithAScanOnRandomScenes) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 60; ++round) {
        // Every tenth round has no objects at all, where each query must give -1. The other rounds
        // have 1 to 400.
        const int n = round % 10 == 0 ? 0 : 1 + static_cast<int>(rng() % 400);
        const float spread = round % 4 == 0 ? 500.f : 40.f;
        Scene s = RandomScene(rng, n, spread, round % 3 == 0);
        NearestGrid grid(round % 2 ? 4.f : 1.f);
        grid.Build(s.pos, s.ids, s.payload);
        // A few added after the build, as objects made between two rebuilds are.
        for (int k = 0; k < 5 && n > 0; ++k) {
            // The loop above skips empty rounds, so their grid stays empty. The coordinates here
            // are whole numbers from -40 to 39.
            const glm::vec3 p(static_cast<float>(rng() % 80) - 40.f, 0, static_cast<float>(rng() % 80) - 40.f);
            s.pos.push_back(p);
            // Built objects have ids of at most 399 x 3 + 5 = 1202, so these come after all of
            // them and id order is still creation order.
            s.ids.push_back(100000 + static_cast<uint64_t>(k));
            s.payload.push_back(static_cast<int>(s.payload.size()));
            s.accepted.push_back(true);
            grid.Insert(p, s.ids.back(), s.payload.back());
        }
        // Queries reach 30 percent beyond the area the built objects are drawn from, so some start
        // outside it.
        std::uniform_real_distribution<float> q(-spread * 1.3f, spread * 1.3f);
        for (int k = 0; k < 80; ++k) {
            const glm::vec3 from(q(rng), 0, q(rng));
            // Every third query has no limit. The others multiply two signed draws, so the limit
            // is often negative, and then no object can match and the answer must be -1.
            const float maxSq = k % 3 == 0 ? std::numeric_limits<float>::infinity() : q(rng) * q(rng);
            const int got = grid.Nearest(from, maxSq, [&](int p, float) { return s.accepted[static_cast<size_t>(p)]; });
            ASSERT_EQ(got, ScanNearest(s, from, maxSq)) << "round " << round << " query " << k;
            // A first guess (the last answer, a refused item, an unknown payload) changes nothing.
            const int hint = k % 4 == 0 ? got : static_cast<int>(rng() % (s.payload.size() + 3)) - 1;
            ASSERT_EQ(grid.Nearest(from, maxSq, hint, [&](int p, float) { return s.accepted[static_cast<size_t>(p)]; }), got)
                << "round " << round << " query " << k << " hint " << hint;
            const float radius = std::abs(q(rng)) * 0.2f;
            std::vector<int> inGrid, inScan;
            // Every object in the radius counts here, accepted or not, and the distance must be
            // strictly smaller, as in the scan beside it.
            grid.WithinRadius(from, radius, [&](int p, float) { inGrid.push_back(p); });
            for (size_t i = 0; i < s.pos.size(); ++i)
                if (glm::dot(s.pos[i] - from, s.pos[i] - from) < radius * radius) inScan.push_back(static_cast<int>(i));
            // The grid visits in id order, which is creation order here.
            ASSERT_EQ(inGrid, inScan) << "round " << round << " query " << k;
        }
    }
}

// The rules' own searches, answered by the grid, against scans over the scene's tagged objects.
GameObject* ScanClosestEnemy(const zombie& self) {
    GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie")) {
        auto* z = go->GetComponent<zombie>();
        // Zombies that follow the same target belong to the same horde and are left out, as are
        // those with recoverDO or dieDO set.
        if (z->target.get() == self.target.get() || z->recoverDO || z->dieDO) continue;
        const glm::vec3 d = go->transform().position() - self.transform().position();
        if (glm::dot(d, d) < bestD) {
            bestD = glm::dot(d, d);
            best = go;
        }
    }
    return best;
}

// Runs the game's own searches on a changing scene and compares each with a plain scan. A search
// that finds nothing keeps its previous result, so that result is read before the call and serves
// as the expected answer.
TEST(NearestGrid, RuleSearchesAgreeWithScansIncludingTheStaleLastResult) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        ZombieFixture f(seed);
        std::mt19937 rng(static_cast<unsigned>(seed));
        std::uniform_real_distribution<float> u(-30.f, 30.f);
        enemy& r1 = f.Rival("Malcolm", glm::vec3(50, 0, 50));
        enemy& r2 = f.Rival("Linda", glm::vec3(-50, 0, 50));
        Transform* leads[] = {&f.leader->transform(), &r1.transform(), &r2.transform()};
        // References and not plain pointers, because some zombies are destroyed in later rounds
        // and must then read as empty.
        std::vector<Ref<zombie>> all;
        for (int i = 0; i < 90; ++i) {
            GameObject* go = ZombieResources::Instantiate("zombie" + std::to_string(i % 5), glm::vec3(u(rng), 0, u(rng)));
            auto* z = go->GetComponent<zombie>();
            // The 90 zombies are dealt out in turn, 30 to each of the three leaders. The types
            // repeat every five, so each horde holds all of them.
            z->target.Reset(leads[i % 3]);
            all.emplace_back(z);
        }
        for (int i = 0; i < 30; ++i) ZombieResources::Instantiate("people0", glm::vec3(u(rng), 0, u(rng)));
        Engine::Get().FlushAwake();
        for (int round = 0; round < 12; ++round) {
            // Move some, fell some, lay some capturable, destroy some: then ask everyone.
            for (const Ref<zombie>& z : all) {
                if (!z) continue;
                z->transform().SetPosition(glm::vec3(u(rng), 0, u(rng)));
                // Each of the four changes has a chance of one in twenty. Roll 2 brings a zombie
                // back into the searches, and destruction starts only at round 7, so the earlier
                // rounds run with all 90.
                const unsigned roll = rng() % 20;
                if (roll == 0) z->dieDO = true;
                if (roll == 1) z->recoverDO = true;
                if (roll == 2) z->dieDO = z->recoverDO = false;
                if (roll == 3 && round > 6) Destroy(z->gameObject());
            }
            for (const Ref<zombie>& z : all) {
                if (!z) continue;
                atk* a = z->GetComponent<atk>();
                // The search has to leave out the zombie's own horde, so its component gets the
                // same target that the scan compares.
                a->target = z->target;
                GameObject* before = a->closest.get();
                GameObject* want = ScanClosestEnemy(*z);
                GameObject* got = a->FindClosestEnemy();
                // With nobody to find, the last result stands (none once that one is destroyed).
                ASSERT_EQ(got, want ? want : before) << "seed " << seed << " round " << round;
            }
            // A civilian's search takes any zombie; a rival's civilian search keeps within checkDist.
            for (GameObject* go : Engine::Get().FindGameObjectsWithTag("people")) {
                GameObject* want = nullptr;
                float bestD = std::numeric_limits<float>::infinity();
                for (GameObject* zo : Engine::Get().FindGameObjectsWithTag("zombie")) {
                    const glm::vec3 d = zo->transform().position() - go->transform().position();
                    if (glm::dot(d, d) < bestD) bestD = glm::dot(d, d), want = zo;
                }
                GameObject* got = go->GetComponent<people>()->FindClosestEnemy();
                // With no zombie left there is nothing to compare, so the result is checked only
                // when the scan found one.
                if (want) {
                    ASSERT_EQ(got, want);
                }
            }
            for (enemy* r : {&r1, &r2}) {
                // The limit is compared with squared distances: the values 100, 400 and 700 reach
                // 10, 20 and about 26.5 units.
                r->checkDist = static_cast<float>(100 + 300 * (round % 3));
                r->transform().SetPosition(glm::vec3(u(rng), 0, u(rng)));
                // Read before the search, which may replace it. If no civilian lies within the
                // limit, this earlier result is the expected one.
                GameObject* before = r->closest.get();
                GameObject* want = nullptr;
                float bestD = std::numeric_limits<float>::infinity();
                for (GameObject* go : Engine::Get().FindGameObjectsWithTag("people")) {
                    const glm::vec3 d = go->transform().position() - r->transform().position();
                    const float dsq = glm::dot(d, d);
                    if (dsq < bestD && dsq < r->checkDist) bestD = dsq, want = go;
                }
                ASSERT_EQ(r->FindClosester("people"), want ? want : before);
            }
            f.world.Step();
        }
    }
}

}  // namespace
