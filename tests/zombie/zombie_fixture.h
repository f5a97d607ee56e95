#pragma once
// A small city for one rule: the shipped content, an optional navmesh, a player's leader, rival leaders
// without starting hordes, and zombies or civilians placed by hand.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/storage/settings_store.h"
#include "support/test_world.h"
#include "zombie/civil/people.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/horde/atk.h"
#include "zombie/horde/zombie.h"
#include "zombie/leader/hp_show.h"
#include "zombie/leader/player.h"
#include "zombie/level/city_level.h"
#include "zombie/level/game_manage.h"
#include "zombie/rival/enemy.h"

struct ZombieFixture {
    TestWorld world;
    std::vector<std::string> events;
    player* leader = nullptr;
    gameManage* gm = nullptr;

    explicit ZombieFixture(uint64_t seed = 1, bool withNavMesh = false) : world(seed) {
        Prefs::Close();
        content = ZombieContent::Default();
        ZombieResources::Install(content);
        EventStream::SetCapture(&events);
        if (withNavMesh) NavSystem::Get().SetNavMesh(CityNavMesh(content->city));
        GameObject& g = Engine::Get().CreateObject("gameManage");
        g.tag = "gameManage";
        gm = &g.AddComponent<gameManage>();
        gm->enemyCountTemp = 0;
        gm->SetEnabled(false);  // no level set-up: the test places everything itself
        GameObject& lead = Engine::Get().CreateObject("playerTarget");
        lead.tag = "Player";
        leader = &lead.AddComponent<player>();
        GameObject& pts = Engine::Get().CreateObject("targetPoints", &lead.transform());
        leader->targetPoints.Reset(&pts.transform());
        leader->zombieObj = ZombieResources::ZombieTemplates();
        Engine::Get().FlushAwake();
    }
    ~ZombieFixture() { EventStream::Close(); }

    // A rival leader with no starting horde at pos.
    enemy& Rival(const std::string& plain, glm::vec3 pos = glm::vec3(20, 0, 20)) {
        GameObject* go = ZombieResources::Instantiate("enemyTarget", pos);
        auto* e = go->GetComponent<enemy>();
        e->plainName = plain;
        e->nameText = plain + gameManage::kDecoration;
        e->zombieCount = 0;
        gm->enemyCountTemp += 1;
        return *e;
    }
    // A zombie of type t following `lead`, counted by its leader, started.
    zombie& Zombie(int t, Transform& lead, glm::vec3 pos = glm::vec3(0.f), int level = 1) {
        GameObject* go = ZombieResources::Instantiate("zombie" + std::to_string(t), pos);
        auto* z = go->GetComponent<zombie>();
        z->target.Reset(&lead);
        z->zombieObj = ZombieResources::ZombieTemplates();
        z->level = level;
        if (auto* p = lead.gameObject().GetComponent<player>()) {
            z->isPlayer = true;
            p->zombieCountTemp += 1;
        } else if (auto* e = lead.gameObject().GetComponent<enemy>()) {
            e->zombieCountTemp += 1;
        }
        world.Step();
        return *z;
    }
    people& Civilian(glm::vec3 pos) {
        GameObject* go = ZombieResources::Instantiate("people0", pos);
        world.Step();
        return *go->GetComponent<people>();
    }
    static void Touch(zombie& z, GameObject& other) { z.OnTriggerEnter(*other.GetComponent<Collider>()); }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& l : events)
            if (l.find("\"event\":\"" + event + "\"") != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<const ZombieContent> content;
};
