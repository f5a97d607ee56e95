/*
 * Start collects the tagged spawn points once; each FixedUpdate past timeTemp then places a random
 * template at a random point.
 */
#include "zombie/civil/create.h"

#include "platform/core/engine.h"
#include "zombie/core/game_time.h"
#include "platform/core/random.h"
#include "zombie/core/random_entry.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/core/zombie_world.h"

void create::Start() {
    createPeoplePoint.clear();
    for (GameObject* p : ZombieWorld::Get().Tagged("createPeoplePoint")) createPeoplePoint.emplace_back(p);
}

void create::FixedUpdate() {
    if (!(GameNow() > timeTemp)) return;
    if (createPeoplePoint.empty() || people.empty()) return;
    auto& p = RandomEntry(createPeoplePoint);
    if (!p) return;
    createPoint.Reset(&p->transform());
    if (ZombieResources::Instantiate(RandomEntry(people),
                                     createPoint->position()))
        ++spawned;
    // With createCD 3 the next try comes 2 to 4 s later, even if Instantiate made nothing; the
    // early returns above leave the timer alone and retry next step.
    timeTemp = GameNow() + createCD + Random::Range(-createCD / 3.f, createCD / 3.f);
}
