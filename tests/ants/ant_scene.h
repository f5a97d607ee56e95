#pragma once
// A small match scene for the ant and world tests: a match controller whose gate the test holds,
// the real catalogue, one team with its leader and nest, cubes, followers on a flat navmesh.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "app/event_system_service_static.h"
#include "app/game_constant.h"
#include "platform/anim/animator.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "match/team.h"
#include "match/template_names.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/pool/pool.h"
#include "support/test_world.h"
#include "world/nest.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"

// The match controller with its set-up left out and its gate in the test's hands.
class TestMatch : public GameController {
public:
    bool running = true;
    bool canUpdate() const override { return running; }
    void InitLevel() override {}
};

struct AntScene : TestWorld {
    TestMatch* match = nullptr;
    ResourceController* catalogue = nullptr;
    SugarGenerator* generator = nullptr;
    Team* team = nullptr;
    MainAnt* leader = nullptr;
    Nest* nest = nullptr;
    std::vector<Sugar*> cubes;

    static constexpr float kMapHalf = 12.f;

    explicit AntScene(uint64_t seed = 1) : TestWorld(seed) {
        EventSystemServiceStatic::Clear();
        PhysicsWorld::Get().EnsureGround(0.f);

        GameObject& c = Engine::Get().CreateObject("Catalogue");
        catalogue = &c.AddComponent<ResourceController>();
        GameObject& m = Engine::Get().CreateObject("Match");
        match = &m.AddComponent<TestMatch>();
        GameObject& mapGo = Engine::Get().CreateObject("Map");
        auto& mapBox = mapGo.AddComponent<BoxCollider>();
        mapBox.size = glm::vec3(2 * kMapHalf, 0.2f, 2 * kMapHalf);
        match->mapCollider.Reset(&mapBox);
        GameObject& g = Engine::Get().CreateObject("SugarGenerator");
        generator = &g.AddComponent<SugarGenerator>();
        match->sugarGenerator.Reset(generator);
        Engine::Get().FlushAwake();

        RegisterTemplates();
    }
    ~AntScene() { EventSystemServiceStatic::Clear(); }

    void RegisterTemplates() {
        for (int size : {1, 3})
            Pool::Get().RegisterTemplate({SugarGenerator::PrefabName(size), [size]() -> GameObject& {
                                              return MakeCubeObject(size, 0.1f);
                                          }});
        Pool::Get().RegisterTemplate({TemplateNames::kAntChild, []() -> GameObject& { return MakeFollowerObject(); }});
    }

    // The team, its leader at leaderPos and its nest at nestPos.
    // prepare runs on the leader before it gets its team (components the skin set-up looks for).
    template <class Leader = MainAnt>
    Leader& MakeTeam(glm::vec3 leaderPos = {0, 0, 0}, glm::vec3 nestPos = {6, 0, 0},
                     const std::function<void(Leader&)>& prepare = {}) {
        auto t = std::make_unique<Team>(Faction::TEAM_1);
        team = t.get();
        match->teams.push_back(std::move(t));
        match->myTeam = team;
        if (!catalogue->antSkins.empty() && !catalogue->hatSkins.empty())
            team->SetSkin(catalogue->antSkins.front(), catalogue->hatSkins.front());
        Leader& l = MakeLeader<Leader>(leaderPos);
        if (prepare) prepare(l);
        leader = &l;
        nest = &MakeNest<Nest>(nestPos);
        team->mainAnt.Reset(leader);
        team->nest.Reset(nest);
        leader->SetTeam(*team);
        nest->SetTeam(*team);
        return l;
    }

    template <class Leader>
    static Leader& MakeLeader(glm::vec3 pos) {
        GameObject& go = Engine::Get().CreateObject("Leader");
        go.tag = "MainAnt";
        go.transform().SetPosition(pos);
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        rb.SetConstraints(FreezeRotation);
        auto& body = go.AddComponent<SphereCollider>();
        body.radius = 0.35f;
        body.center = glm::vec3(0, 0.36f, 0);
        GameObject& holder = Engine::Get().CreateObject("SugarHolder", &go.transform());
        holder.transform().SetLocalPosition(glm::vec3(0, 0.4f, 0));
        GameObject& model = Engine::Get().CreateObject("Model", &go.transform());
        Leader& ant = go.AddComponent<Leader>();
        ant.sugarHolder.Reset(&holder.transform());
        ant.modelHolder.Reset(&model.transform());
        for (glm::vec3 p : {glm::vec3(-0.9f, 0, -0.9f), glm::vec3(0.9f, 0, -0.9f), glm::vec3(0, 0, -1.4f)}) {
            GameObject& slot = Engine::Get().CreateObject("Slot", &go.transform());
            slot.transform().SetLocalPosition(p);
            ant.childTargets.emplace_back(&slot.transform());
        }
        Engine::Get().FlushAwake();
        return ant;
    }

    template <class N>
    N& MakeNest(glm::vec3 pos) {
        GameObject& go = Engine::Get().CreateObject("Nest");
        go.transform().SetPosition(pos);
        auto& trigger = go.AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 1.2f;
        N& n = go.AddComponent<N>();
        Engine::Get().FlushAwake();
        return n;
    }

    static GameObject& MakeCubeObject(int score, float height) {
        GameObject& go = Engine::Get().CreateObject("Sugar");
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

    // A cube lying at pos, already past its first second.
    Sugar& MakeCube(glm::vec3 pos, int score = 1, float height = 0.1f) {
        GameObject& go = MakeCubeObject(score, height);
        go.transform().SetPosition(pos);
        Engine::Get().FlushAwake();
        Sugar& s = *go.GetComponent<Sugar>();
        s.Reset();
        s.isReady = true;
        cubes.push_back(&s);
        return s;
    }

    static GameObject& MakeFollowerObject() {
        GameObject& go = Engine::Get().CreateObject("AntChild");
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        rb.SetUseGravity(false);
        auto& body = go.AddComponent<SphereCollider>();
        body.radius = 0.22f;
        body.center = glm::vec3(0, 0.2f, 0);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = 5.f;
        agent.acceleration = 24.f;
        agent.radius = 0.2f;
        agent.height = 0.4f;
        GameObject& holder = Engine::Get().CreateObject("SugarHolder", &go.transform());
        holder.transform().SetLocalPosition(glm::vec3(0, 0.28f, 0));
        GameObject& model = Engine::Get().CreateObject("Model", &go.transform());
        GameObject& stray = Engine::Get().CreateObject("StrayModel", &model.transform());
        (void)stray;
        GameObject& arrow = Engine::Get().CreateObject("Arrow", &go.transform());
        auto& ant = go.AddComponent<AntChild>();
        ant.navMeshAgent.Reset(&agent);
        ant.sugarHolder.Reset(&holder.transform());
        ant.modelHolder.Reset(&model.transform());
        ant.arrow.Reset(&arrow);
        return go;
    }

    // A follower of the team, standing at pos.
    AntChild& AddFollower(glm::vec3 pos) {
        AntChild* ant = match->CreateNewAnt();
        ant->transform().SetPosition(pos);
        team->AddAnt(*ant);
        return *ant;
    }

    void BakeNavMesh() {
        NavBuildInput in;
        in.groundMin = glm::vec2(-kMapHalf, -kMapHalf);
        in.groundMax = glm::vec2(kMapHalf, kMapHalf);
        in.agentRadius = 0.2f;
        in.agentHeight = 0.5f;
        in.threads = 1;
        std::string error;
        auto mesh = NavMeshBuilder::Build(in, nullptr, &error);
        NavSystem::Get().SetNavMesh(mesh);
    }

    // Fills an ant with cubes worth 1 until it holds n.
    void Load(Ant& ant, int n) {
        for (int i = 0; i < n; ++i) {
            Sugar& s = MakeCube(ant.transform().position());
            ant.AddSugar(s, false);
        }
    }

    // Runs fixed steps: each frame of 0.02 s is one physics step.
    void FixedSteps(int n) {
        double saved = frame;
        frame = 0.02;
        Step(n);
        frame = saved;
    }
};

// Records what goes out on the event bus.
struct BusRecorder {
    int moveCamComplete = 0;
    std::vector<std::pair<Team*, int>> addSugar;

    BusRecorder() {
        EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::MoveCamComplete, &BusRecorder::OnMoveCam);
        EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::OnAddSugar, &BusRecorder::OnAddSugar);
    }
    ~BusRecorder() {
        EventSystemServiceStatic::RemoveListener(this, GameConstant::BatchEventName::MoveCamComplete, &BusRecorder::OnMoveCam);
        EventSystemServiceStatic::RemoveListener(this, GameConstant::BatchEventName::OnAddSugar, &BusRecorder::OnAddSugar);
    }
    void OnMoveCam() { ++moveCamComplete; }
    void OnAddSugar(Team& t, int total) { addSugar.emplace_back(&t, total); }
};
