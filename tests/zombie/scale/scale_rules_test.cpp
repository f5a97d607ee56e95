// The city's fast forms against the straightforward ones: the grids and the point index give the answers of a
// scan of every object, seeded fights give the event streams they gave before, and direct path searches
// give agents complete paths to where they were sent.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <random>
#include <cstdio>
#include <limits>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/random.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/storage/settings_store.h"
#include "zombie/core/zombie_world.h"
#include "zombie/level/city_level.h"
#include "zombie/nav/city_crowd.h"
#include "../zombie_fixture.h"

namespace {

struct Fight {
    int level;
    uint64_t seed;
    double seconds;
};

// Whole seeded fights: conversions, kills, captures and their order. The straightforward form (every search a
// scan of every object, the points looked up by a pass over the scene) is the reference.
const Fight kFights[] = {
    {1, 7, 120},
    {3, 7, 120},
    {5, 2, 120},
    {7, 11, 120},
};

CityRunResult Play(const Fight& f, bool plain, std::vector<std::string>* lines) {
    Prefs::Close();
    Prefs::SetInt("level", f.level);
    CityRunOptions o;
    o.seed = f.seed;
    o.maxSeconds = f.seconds;
    o.untilEnd = false;
    // Called after each frame: the first frame (the level's set-up) runs in the fast form, every later one scans.
    if (plain) o.onFrame = [] { ZombieWorld::Get().SetPlainScans(true); };
    if (lines) EventStream::SetCapture(lines);
    CityRunResult r = RunCityHeadless(ZombieContent::Default(), o);
    EventStream::Close();
    return r;
}

}  // namespace

TEST(CityScale, SeededFightsGiveTheSameEventStreamsWithGridsAsWithScans) {
    ASSERT_TRUE(ZombieContent::Default());
    for (const Fight& f : kFights) {
        SCOPED_TRACE(testing::Message() << "level " << f.level << " seed " << f.seed);
        std::vector<std::string> fast, plain;
        const CityRunResult a = Play(f, false, &fast);
        const CityRunResult b = Play(f, true, &plain);
        EXPECT_EQ(a.eventHash, b.eventHash) << "the grid and the scan disagree somewhere in the fight";
        EXPECT_EQ(fast, plain);
        int converts = 0;
        for (const auto& l : fast) converts += EventOf(l) == "convert";
        EXPECT_GT(converts, 0);
    }
}

// A city-sized scene: hordes clustered about their leaders, civilians spread over the streets, positions on a
// half-unit lattice so that equal distances are common. The grid form and the plain scan must agree on every
// search the rules make, the stale last results included.
TEST(CityScale, GridAndPlainScanAgreeOnLargeRandomScenes) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        ZombieFixture f(seed);
        std::mt19937 rng(static_cast<unsigned>(seed) * 7919u);
        auto lattice = [&](float spread) { return std::round(std::uniform_real_distribution<float>(-spread, spread)(rng) * 2.f) / 2.f; };
        std::vector<enemy*> rivals;
        for (int i = 0; i < 3; ++i) rivals.push_back(&f.Rival("R" + std::to_string(i), glm::vec3(lattice(80), 0, lattice(80))));
        std::vector<Transform*> leads{&f.leader->transform()};
        for (enemy* r : rivals) leads.push_back(&r->transform());
        std::vector<Ref<zombie>> all;
        for (int i = 0; i < 400; ++i) {
            Transform* lead = leads[static_cast<size_t>(i) % leads.size()];
            const glm::vec3 at = lead->position() + glm::vec3(lattice(6), 0, lattice(6));
            auto* z = ZombieResources::Instantiate("zombie" + std::to_string(i % 5), at)->GetComponent<zombie>();
            z->target.Reset(lead);
            all.emplace_back(z);
        }
        std::vector<Ref<people>> civ;
        for (int i = 0; i < 1500; ++i)
            civ.emplace_back(ZombieResources::Instantiate("people0", glm::vec3(lattice(100), 0, lattice(100)))->GetComponent<people>());
        Engine::Get().FlushAwake();
        ZombieWorld& w = ZombieWorld::Get();
        for (int round = 0; round < 6; ++round) {
            for (const Ref<zombie>& z : all) {
                if (!z) continue;
                const unsigned roll = rng() % 25;
                if (roll == 0) z->dieDO = true;
                if (roll == 1) z->recoverDO = true;
                if (roll == 2 && round > 2) Destroy(z->gameObject());
                if (roll == 3) z->transform().SetPosition(glm::vec3(lattice(100), 0, lattice(100)));
            }
            // Every search twice: from the grid, then by the plain scan, with the last result put back between.
            auto both = [&](auto&& ask, Ref<GameObject>& closest) {
                const Ref<GameObject> keep = closest;
                w.SetPlainScans(false);
                GameObject* fast = ask();
                closest = keep;
                w.SetPlainScans(true);
                GameObject* plain = ask();
                w.SetPlainScans(false);
                return std::make_pair(fast, plain);
            };
            for (const Ref<people>& p : civ) {
                if (!p) continue;
                auto [a, b] = both([&] { return p->FindClosestEnemy(); }, p->closest);
                ASSERT_EQ(a, b) << "seed " << seed << " round " << round;
            }
            for (const Ref<zombie>& z : all) {
                if (!z) continue;
                atk* k = z->GetComponent<atk>();
                k->target = z->target;
                auto [a, b] = both([&] { return k->FindClosestEnemy(); }, k->closest);
                ASSERT_EQ(a, b) << "seed " << seed << " round " << round;
                // The area attack's victims, in order.
                std::vector<zombie*> fast, plain;
                w.SetPlainScans(false);
                w.zombies.Within(z->transform().position(), 3.f, [&](zombie& v) { fast.push_back(&v); });
                w.SetPlainScans(true);
                w.zombies.Within(z->transform().position(), 3.f, [&](zombie& v) { plain.push_back(&v); });
                w.SetPlainScans(false);
                ASSERT_EQ(fast, plain);
            }
            for (enemy* r : rivals) {
                r->checkDist = static_cast<float>(50 + 400 * (round % 3));
                auto [a, b] = both([&] { return r->FindClosester("people"); }, r->closest);
                ASSERT_EQ(a, b);
            }
            f.world.Step();
        }
    }
}

// A civilian's search keeps the few nearest zombies between full searches. Step after step, zombies walk in
// small moves on a half-unit lattice (so equal distances are common), some dash or jump across the city, some
// are made between two civilians' searches of one step, some are destroyed or switched off and on, and the
// civilians walk too: every answer must be the scan's, the first made winning a tie. Zombies are made every
// step, or only now and then (most steps then add nothing, and the kept ones alone are measured again), and
// some are destroyed between two searches of a step (gone for the rules at once, though not yet taken out).
TEST(CityScale, KeptNearestSearchesAgreeWithAScanAsEverythingMoves) {
    struct Phase {
        const char* name;
        int addEvery;            // zombies made between the searches of every n-th step
        bool destroyMidStep;     // some destroyed between the two halves' searches
    };
    const Phase phases[] = {{"made every step", 1, false}, {"made now and then", 7, false},
                            {"made now and then, destroyed mid-step", 5, true}};
    for (const Phase& phase : phases)
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(phase.name);
        ZombieFixture f(seed);
        std::mt19937 rng(static_cast<unsigned>(seed) * 104729u);
        auto half = [&](float spread) { return std::round(std::uniform_real_distribution<float>(-spread, spread)(rng) * 2.f) / 2.f; };
        std::vector<Ref<zombie>> all;
        auto make = [&](glm::vec3 at) {
            auto* z = ZombieResources::Instantiate("zombie" + std::to_string(all.size() % 5), at)->GetComponent<zombie>();
            z->target.Reset(&f.leader->transform());
            all.emplace_back(z);
        };
        const glm::vec3 hordes[] = {{-30, 0, -30}, {25, 0, 10}, {0, 0, 35}};
        for (int i = 0; i < 150; ++i) make(hordes[i % 3] + glm::vec3(half(4), 0, half(4)));
        std::vector<Ref<people>> civ;
        for (int i = 0; i < 300; ++i)
            civ.emplace_back(ZombieResources::Instantiate("people0", glm::vec3(half(60), 0, half(60)))->GetComponent<people>());
        Engine::Get().FlushAwake();
        auto scan = [](const glm::vec3& from) {
            GameObject* want = nullptr;
            float bestD = std::numeric_limits<float>::infinity();
            for (GameObject* zo : Engine::Get().FindGameObjectsWithTag("zombie")) {  // destroyed ones left out
                const glm::vec3 d = zo->transform().position() - from;
                if (glm::dot(d, d) < bestD) bestD = glm::dot(d, d), want = zo;
            }
            return want;
        };
        auto askAll = [&](size_t from, size_t to, int step) {
            for (size_t i = from; i < to && i < civ.size(); ++i) {
                people* p = civ[i].get();
                if (!p || !p->gameObject().activeInHierarchy()) continue;
                GameObject* want = scan(p->transform().position());
                GameObject* got = p->FindClosestEnemy();
                if (want) {
                    ASSERT_EQ(got, want) << "seed " << seed << " step " << step << " civilian " << i;
                }
            }
        };
        for (int step = 0; step < 60; ++step) {
            for (size_t i = 0; i < all.size(); ++i) {
                zombie* z = all[i].get();
                if (!z) continue;
                glm::vec3 p = z->transform().position();
                const unsigned roll = static_cast<unsigned>(rng() % 200);
                if (roll == 0) {
                    p = glm::vec3(half(60), 0, half(60));  // a jump across the city
                } else if (roll < 4) {
                    p += glm::vec3(half(3), 0, half(3));  // a dash
                } else if (i % 4 != 0) {
                    p += glm::vec3(0.5f * static_cast<float>(static_cast<int>(rng() % 3) - 1), 0,
                                   0.5f * static_cast<float>(static_cast<int>(rng() % 3) - 1));
                }
                z->transform().SetPosition(p);
                if (roll == 5 && step > 10) Destroy(z->gameObject());
                if (roll == 6) z->gameObject().SetActive(!z->gameObject().activeSelf());
            }
            for (const Ref<people>& c : civ)
                if (c && step % 3 == 0)
                    c->transform().SetPosition(c->transform().position() + glm::vec3(0.5f * static_cast<float>(static_cast<int>(rng() % 3) - 1), 0, 0));
            f.world.Step();
            askAll(0, civ.size() / 2, step);
            // Zombies made between two searches of one step, some right beside a civilian already asked.
            if (step % phase.addEvery == 0) {
                for (int k = 0; k < 2; ++k) {
                    const Ref<people>& c = civ[static_cast<size_t>(rng() % civ.size())];
                    make(c ? c->transform().position() + glm::vec3(0.5f, 0, 0) : glm::vec3(half(60), 0, half(60)));
                }
                Engine::Get().FlushAwake();
            }
            // The nearest zombie of a civilian already asked, destroyed before the others ask.
            if (phase.destroyMidStep && step > 5)
                for (int k = 0; k < 3; ++k) {
                    const Ref<people>& c = civ[static_cast<size_t>(rng() % (civ.size() / 2))];
                    if (!c) continue;
                    if (GameObject* near = scan(c->transform().position())) Destroy(*near);
                }
            askAll(civ.size() / 2, civ.size(), step);
            askAll(0, civ.size() / 2, step);
        }
    }
}

// The point index gives what a scan of the scene gives: the active objects of the tag, in creation order,
// as points are made, switched off and on, re-tagged when made, and destroyed.
TEST(CityScale, PointIndexAgreesWithAScanOfTheScene) {
    ZombieFixture f(5);
    std::mt19937 rng(99);
    std::vector<Ref<GameObject>> made;
    const char* tags[] = {"enemyWalkPoint", "createPeoplePoint", "Untagged"};
    for (int round = 0; round < 200; ++round) {
        const unsigned roll = rng() % 6;
        if (roll <= 2 || made.empty()) {
            GameObject& go = Engine::Get().CreateObject("point");
            go.tag = tags[rng() % 3];
            made.emplace_back(&go);
        } else {
            Ref<GameObject>& r = made[rng() % made.size()];
            if (r && roll == 3) r->SetActive(!r->activeSelf());
            if (r && roll == 4) Destroy(*r);
            if (roll == 5) f.world.Step();
        }
        for (const char* t : {"enemyWalkPoint", "createPeoplePoint"})
            ASSERT_EQ(ZombieWorld::Get().Tagged(t), Engine::Get().FindGameObjectsWithTag(t)) << "round " << round;
    }
}

// The leaders as a visit gives them, without a list: the same ones in the same order as the list, whatever
// was switched off, re-tagged or destroyed; a visit that stops has seen the leaders up to there, and leaders
// added during a visit wait for the next one.
TEST(CityScale, LeaderVisitsGiveTheLeaderListInOrder) {
    ZombieFixture f(4);
    std::mt19937 rng(41);
    std::vector<Ref<GameObject>> made;
    ZombieWorld& world = ZombieWorld::Get();
    for (int round = 0; round < 150; ++round) {
        const unsigned roll = rng() % 6;
        if (roll <= 1 || made.empty()) {
            GameObject& go = Engine::Get().CreateObject("lead");
            go.tag = "Player";
            world.AddLeader(go);
            made.emplace_back(&go);
        } else {
            Ref<GameObject>& r = made[rng() % made.size()];
            if (r && roll == 2) r->SetActive(!r->activeSelf());
            if (r && roll == 3) r->tag = r->tag == "Player" ? "Untagged" : "Player";
            if (r && roll == 4) Destroy(*r);
            if (roll == 5) f.world.Step();
        }
        const std::vector<GameObject*> list = world.Leaders();
        std::vector<GameObject*> seen;
        world.ForEachLeader([&](GameObject& go) { seen.push_back(&go); });
        ASSERT_EQ(seen, list) << "round " << round;
        if (list.empty()) continue;
        const size_t stopAt = rng() % list.size();
        seen.clear();
        world.ForEachLeader([&](GameObject& go) {
            seen.push_back(&go);
            return seen.size() == stopAt + 1;
        });
        ASSERT_EQ(seen, std::vector<GameObject*>(list.begin(), list.begin() + static_cast<long>(stopAt) + 1)) << "round " << round;
    }
    size_t visits = 0;
    const size_t before = world.Leaders().size();
    world.ForEachLeader([&](GameObject&) {
        ++visits;
        GameObject& go = Engine::Get().CreateObject("late lead");
        go.tag = "Player";
        world.AddLeader(go);
    });
    EXPECT_EQ(visits, before);
    EXPECT_EQ(world.Leaders().size(), 2 * before);
}

// Direct searches: agents sent at once to one shared point and to points of their own all have complete
// paths after one crowd update, the shared ones from one search, and they walk there as queued ones do.
TEST(CityScale, DirectSearchesGiveCompletePathsAtOnceAndShareThem) {
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "queued");
        ZombieFixture f(3, /*withNavMesh=*/true);
        NavSystem& nav = NavSystem::Get();
        nav.settings.directPlans = direct;
        nav.settings.maxFullPlansPerUpdate = 512;
        const CityLayout& city = f.content->city;
        std::vector<Ref<NavMeshAgent>> agents;
        std::vector<glm::vec3> goals;
        for (int i = 0; i < 60; ++i) {
            const glm::vec3 from = city.createPeoplePoints[static_cast<size_t>(i) % city.createPeoplePoints.size()];
            GameObject& go = Engine::Get().CreateObject("walker");
            go.transform().SetPosition(from);
            auto& a = go.AddComponent<NavMeshAgent>();
            a.speed = 6;
            a.radius = 0.3f;
            agents.emplace_back(&a);
        }
        Engine::Get().FlushAwake();
        f.world.Step();
        for (size_t i = 0; i < agents.size(); ++i) {
            // Half to one walk point, half each to its own.
            const auto& w = city.enemyWalkPoints;
            goals.push_back(i % 2 ? w[0] : w[(i * 7) % w.size()]);
            agents[i]->SetDestination(goals.back());
        }
        f.world.Step();
        int complete = 0;
        for (auto& a : agents) complete += a->hasPath() && !a->pathPending() && !a->pathPartial();
        if (direct) {
            EXPECT_EQ(complete, static_cast<int>(agents.size()));
            EXPECT_GT(nav.lastUpdate().sharedPlans, 0) << "walkers of one start and end share a search";
        } else {
            EXPECT_LT(complete, static_cast<int>(agents.size())) << "the queue finishes only a few searches an update";
        }
        f.Run(60);
        for (size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 d = agents[i]->transform().position() - goals[i];
            EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), 2.5f) << "agent " << i << " did not arrive";
        }
    }
}

// The city's crowd settings at 60 frames a second: walkers marked relaxed (far from every zombie) move in
// the long groups, the others in the short ones; every one of them is drawn walking every frame, never seen
// jumping, and arrives. One taken out of the long groups moves again within the short interval.
TEST(CityScale, TheCitysCrowdDrawsEveryWalkerSmoothlyAndBringsItThere) {
    for (float kSpeed : {3.f, 4.2f}) {  // a walker's pace and a jogger's
        SCOPED_TRACE(kSpeed);
        ZombieFixture f(3, /*withNavMesh=*/true);
        NavSystem& nav = NavSystem::Get();
        CityCrowd::ForThousands(nav.settings);
        const CityLayout& city = f.content->city;
        std::vector<Ref<NavMeshAgent>> agents;
        std::vector<glm::vec3> goals;
        for (int i = 0; i < 80; ++i) {
            const glm::vec3 from = city.createPeoplePoints[static_cast<size_t>(i) % city.createPeoplePoints.size()];
            GameObject& go = Engine::Get().CreateObject("walker");
            go.transform().SetPosition(from + glm::vec3(0.7f * static_cast<float>(i / 8), 0, 0));
            auto& a = go.AddComponent<NavMeshAgent>();
            a.speed = kSpeed;
            a.radius = 0.3f;
            a.SetRelaxed(i % 4 != 0);
            agents.emplace_back(&a);
        }
        Engine::Get().FlushAwake();
        f.world.Step();
        const auto& w = city.enemyWalkPoints;
        for (size_t i = 0; i < agents.size(); ++i) {
            goals.push_back(w[(i * 5) % w.size()]);
            agents[i]->SetDestination(goals.back());
        }
        const float dt = static_cast<float>(f.world.frame);
        std::vector<glm::vec3> before(agents.size());
        std::vector<int> still(agents.size(), 0), underWay(agents.size(), 0);
        for (int frame = 0; frame < 60 * 40; ++frame) {
            for (size_t i = 0; i < agents.size(); ++i) before[i] = agents[i]->transform().position();
            f.world.Step();
            for (size_t i = 0; i < agents.size(); ++i) {
                const glm::vec3 p = agents[i]->transform().position();
                const float d = std::hypot(p.x - before[i].x, p.z - before[i].z);
                ASSERT_LE(d, 2.f * kSpeed * dt) << "walker " << i << " jumped at frame " << frame;
                const float left = std::hypot(p.x - goals[i].x, p.z - goals[i].z);
                if (frame < 60 || left < 2.f || !agents[i]->hasPath()) continue;
                ++underWay[i];
                still[i] += d < 0.2f * kSpeed * dt;
            }
        }
        for (size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 p = agents[i]->transform().position();
            EXPECT_LT(std::hypot(p.x - goals[i].x, p.z - goals[i].z), 2.5f) << "walker " << i << " did not arrive";
            // Held up now and then in a crowd, but not standing between its group's moves.
            EXPECT_LT(still[i], underWay[i] / 10 + 6) << "walker " << i << " stood still under way";
        }
        NavMeshAgent& a = *agents[1];
        ASSERT_GT(nav.intervalOf(a), nav.settings.updateInterval);
        a.SetRelaxed(false);
        EXPECT_LE(nav.intervalOf(a), nav.settings.updateInterval);
        a.SetDestination(goals[0]);
        int frames = 0;
        f.world.Step();
        while (nav.sinceLastStep(a) > 0 && frames < 60) {
            f.world.Step();
            ++frames;
        }
        EXPECT_LE(frames, static_cast<int>(std::ceil(nav.settings.updateInterval / dt)));
    }
}
