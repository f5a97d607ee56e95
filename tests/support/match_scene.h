#pragma once
// What the small match scenes of the ant, world and bot tests share: a match controller whose gate
// the test holds, the real catalogue, a flat map with its sugar generator and navmesh, cubes, nests,
// and the parts of leaders and followers that both scenes build alike.
#include <string>

#include <glm/glm.hpp>

#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "app/event_system_service_static.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"

// The match controller with its level set-up left out and its gate in the test's hands.
class TestMatch : public GameController {
public:
    bool running = true;
    bool canUpdate() const override { return running; }
    void InitLevel() override {}
};

struct MatchScene : TestWorld {
    TestMatch* match = nullptr;
    ResourceController* catalogue = nullptr;
    SugarGenerator* generator = nullptr;
    GameObject* map = nullptr;
    float mapHalf = 0;

    explicit MatchScene(uint64_t seed) : TestWorld(seed) {}

    // The catalogue, the match and a flat map 2 * half across with its sugar generator, not yet
    // awake: the scene tunes them, then calls Engine::FlushAwake.
    void CreateMatch(float half) {
        mapHalf = half;
        GameObject& c = Engine::Get().CreateObject("Catalogue");
        catalogue = &c.AddComponent<ResourceController>();
        GameObject& m = Engine::Get().CreateObject("Match");
        match = &m.AddComponent<TestMatch>();
        map = &Engine::Get().CreateObject("Map");
        auto& mapBox = map->AddComponent<BoxCollider>();
        mapBox.size = glm::vec3(2 * half, 0.2f, 2 * half);
        match->mapCollider.Reset(&mapBox);
        GameObject& g = Engine::Get().CreateObject("SugarGenerator");
        generator = &g.AddComponent<SugarGenerator>();
        match->sugarGenerator.Reset(generator);
    }

    void BakeNavMesh() {
        NavBuildInput in;
        in.groundMin = glm::vec2(-mapHalf, -mapHalf);
        in.groundMax = glm::vec2(mapHalf, mapHalf);
        in.agentRadius = 0.2f;
        in.agentHeight = 0.5f;
        in.threads = 1;
        std::string error;
        NavSystem::Get().SetNavMesh(NavMeshBuilder::Build(in, nullptr, &error));
    }

    static GameObject& MakeCubeObject(int score, float height = 0.1f, int layer = 0) {
        GameObject& go = Engine::Get().CreateObject("Sugar");
        go.layer = layer;
        auto& box = go.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = glm::vec3(0.22f);
        box.center = glm::vec3(0, 0.11f, 0);
        GameObject& shadow = Engine::Get().CreateObject("Shadow", &go.transform());
        auto& s = go.AddComponent<Sugar>();
        s.score = score;
        s.height = height;
        s._collisionCollider.Reset(&box);
        s.shadow.Reset(&shadow);
        return go;
    }

    template <class N>
    static N& MakeNest(glm::vec3 pos, float triggerRadius = 1.2f, int layer = 0) {
        GameObject& go = Engine::Get().CreateObject("Nest");
        go.layer = layer;
        go.transform().SetPosition(pos);
        auto& trigger = go.AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = triggerRadius;
        N& n = go.AddComponent<N>();
        Engine::Get().FlushAwake();
        return n;
    }

    // A cube lying at pos, awake and already past its first second.
    static Sugar& ReadyCube(glm::vec3 pos, int score = 1, float height = 0.1f, int layer = 0) {
        GameObject& go = MakeCubeObject(score, height, layer);
        go.transform().SetPosition(pos);
        Engine::Get().FlushAwake();
        Sugar& s = *go.GetComponent<Sugar>();
        s.Reset();
        s.isReady = true;
        return s;
    }

    // A follower from the match's pool standing at pos, in no team yet.
    AntChild& SpawnFollower(glm::vec3 pos) {
        AntChild* ant = match->CreateNewAnt();
        ant->transform().SetPosition(pos);
        return *ant;
    }

    // The child that holds the ant's cube stack at holderHeight, and the one its models go under.
    static GameObject& AddHolders(Ant& ant, float holderHeight, const std::string& modelName) {
        Transform& t = ant.transform();
        GameObject& holder = Engine::Get().CreateObject("SugarHolder", &t);
        holder.transform().SetLocalPosition(glm::vec3(0, holderHeight, 0));
        ant.sugarHolder.Reset(&holder.transform());
        GameObject& model = Engine::Get().CreateObject(modelName, &t);
        ant.modelHolder.Reset(&model.transform());
        return model;
    }

    // A follower as the pool's template makes it, short of its arrow: a kinematic body of radius
    // 0.22 centred bodyCenter above its feet, a navigation agent and its holders.
    static AntChild& MakeFollower(GameObject& go, float bodyCenter, bool trigger, const std::string& modelName) {
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        rb.SetUseGravity(false);
        auto& body = go.AddComponent<SphereCollider>();
        body.isTrigger = trigger;
        body.radius = 0.22f;
        body.center = glm::vec3(0, bodyCenter, 0);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = 5.f;
        agent.acceleration = 24.f;
        agent.radius = 0.2f;
        agent.height = 0.4f;
        auto& ant = go.AddComponent<AntChild>();
        ant.navMeshAgent.Reset(&agent);
        AddHolders(ant, 0.28f, modelName);
        return ant;
    }

    // A leader's cube stack and model holders, and its three follower slots behind it.
    static void AddLeaderParts(MainAnt& ant, const std::string& modelName) {
        AddHolders(ant, 0.4f, modelName);
        for (glm::vec3 p : {glm::vec3(-0.9f, 0, -0.9f), glm::vec3(0.9f, 0, -0.9f), glm::vec3(0, 0, -1.4f)}) {
            GameObject& slot = Engine::Get().CreateObject("Slot", &ant.transform());
            slot.transform().SetLocalPosition(p);
            ant.childTargets.emplace_back(&slot.transform());
        }
    }
};
