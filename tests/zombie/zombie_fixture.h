#pragma once
// A small city for one rule: the shipped content, an optional navmesh, a player's leader, rival leaders
// without starting hordes, and zombies or civilians placed by hand.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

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

// The "event" of one line of the stream.
inline std::string EventOf(const std::string& line) {
    const auto j = nlohmann::json::parse(line, nullptr, false);
    return j.is_object() && j.contains("event") && j["event"].is_string() ? j["event"].get<std::string>() : "";
}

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

    // A rival leader with no starting horde at pos; it stands still (speed 0) unless a test moves it.
    enemy& Rival(const std::string& plain, glm::vec3 pos = glm::vec3(20, 0, 20)) {
        GameObject* go = ZombieResources::Instantiate("enemyTarget", pos);
        auto* e = go->GetComponent<enemy>();
        e->plainName = plain;
        e->nameText = plain + gameManage::kDecoration;
        e->zombieCount = 0;
        e->level = 5;  // level 1 would force a starting horde of two
        e->zombieObj = ZombieResources::ZombieTemplates();
        e->speed = 0;
        gm->enemyCountTemp += 1;
        world.Step();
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
    static void Touch(zombie& a, zombie& b) { Touch(a, b.gameObject()); }
    // Runs frames for `seconds` of game time.
    void Run(double seconds) { world.Advance(seconds); }
    // The live zombies (not destroyed) whose leader is `lead`.
    static int Following(const Transform& lead) {
        int n = 0;
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie"))
            if (auto* z = go->GetComponent<zombie>(); z && z->target.get() == &lead) ++n;
        return n;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& l : events) n += EventOf(l) == event;
        return n;
    }

    std::shared_ptr<const ZombieContent> content;
};
