#pragma once
// A small match scene for the ant and world tests: the shared match scene with one team, its
// leader and nest, cubes, followers on a flat navmesh.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "app/game_constant.h"
#include "colony/team.h"
#include "match/template_names.h"
#include "platform/anim/animator.h"
#include "platform/physics/physics_world.h"
#include "platform/pool/pool.h"
#include "support/match_scene.h"
#include "world/nest.h"

struct AntScene : MatchScene {
    Team* team = nullptr;
    MainAnt* leader = nullptr;
    Nest* nest = nullptr;
    std::vector<Sugar*> cubes;

    static constexpr float kMapHalf = 12.f;

    explicit AntScene(uint64_t seed = 1) : MatchScene(seed) {
        PhysicsWorld::Get().EnsureGround(0.f);
        CreateMatch(kMapHalf);
        Engine::Get().FlushAwake();
        RegisterTemplates();
    }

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

    // A leader with a solid body, steered by the test rather than by a navigation agent.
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
        Leader& ant = go.AddComponent<Leader>();
        AddLeaderParts(ant, "Model");
        Engine::Get().FlushAwake();
        return ant;
    }

    // A cube lying at pos, already past its first second.
    Sugar& MakeCube(glm::vec3 pos, int score = 1, float height = 0.1f) {
        Sugar& s = ReadyCube(pos, score, height);
        cubes.push_back(&s);
        return s;
    }

    // A follower with a solid body that still carries the stray ant's model.
    static GameObject& MakeFollowerObject() {
        GameObject& go = Engine::Get().CreateObject("AntChild");
        AntChild& ant = MakeFollower(go, 0.2f, false, "Model");
        Engine::Get().CreateObject("StrayModel", ant.modelHolder.get());
        ant.arrow.Reset(&Engine::Get().CreateObject("Arrow", &go.transform()));
        return go;
    }

    // A follower of the team, standing at pos.
    AntChild& AddFollower(glm::vec3 pos) {
        AntChild& ant = SpawnFollower(pos);
        team->AddAnt(ant);
        return ant;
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
