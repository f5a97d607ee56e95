// In the window every effect of a city is a burst of particles that is over before the effect's object is
// removed, and a lying zombie's capturable marker is drawn; the looks draw no number from the game's
// generator, so a dressed city plays the same seeded fight as a bare one.
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "support/test_world.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/look/city_look.h"
#include "zombie/misc/exist_time.h"

TEST(CityEffects, EveryEffectBurstsAndEndsWithinItsLifetimeWithoutTouchingTheGameGenerator) {
    TestWorld world(7);
    auto content = ZombieContent::Default();
    ASSERT_TRUE(content);
    ZombieResources::Install(content);
    ZombieResources::onInstantiate = CityLook::Dress;
    Random::InitState(11);
    for (const char* fx : {"FX/people_hit", "FX/Corpse_hit", "FX/FX_getCoin", "FX/heal", "FX/boom"}) {
        SCOPED_TRACE(fx);
        GameObject* go = ZombieResources::Instantiate(fx, {3, 0, 4});
        ASSERT_NE(go, nullptr);
        auto* ps = go->GetComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        auto* life = go->GetComponent<existTime>();
        ASSERT_NE(life, nullptr);
        EXPECT_LT(ps->startLifetime.y, life->eTime);
        ps->Simulate(0.02f);
        EXPECT_GT(ps->particleCount(), 0);
        ps->Simulate(ps->startLifetime.y + 0.05f);
        EXPECT_EQ(ps->particleCount(), 0);
    }
    GameObject* mark = ZombieResources::Instantiate("zhishi", {0, 0, 0});
    ASSERT_NE(mark, nullptr);
    auto* m = mark->GetComponent<ModelRenderer>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->model, CityLook::CaptureMarkerModel());
    const uint64_t next = Random::NextU64();
    Random::InitState(11);
    EXPECT_EQ(next, Random::NextU64()) << "a look drew from the game's generator";
    ZombieResources::onInstantiate = nullptr;
}
