#pragma once
// A small match for the bot tests: a match controller whose gate the test holds, a flat navmesh,
// the game's physics layers, teams built like the game's templates (leader with navigation helper
// and contact volume, nest, followers) and cubes the test places.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ants/ant_child.h"
#include "ants/main_ant.h"
#include "ants/nav_helper.h"
#include "ants/team_collider.h"
#include "bots/bot_main_ant.h"
#include "app/event_system_service_static.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "match/match_events.h"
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
#include "scenes/ant_templates.h"
#include "support/test_world.h"
#include "world/nest.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"

// The match controller without its level set-up; the test opens and closes the gate.
class BotTestMatch : public GameController {
public:
    bool running = true;
    bool canUpdate() const override { return running; }
    void InitLevel() override {}
};

// A strategy that also records its state changes and cube searches, with the game time of each.
template <class Base>
struct Recording : Base {
    struct Entry {
        State state;
        float time;
    };
    std::vector<Entry> history;
    std::vector<float> searches;

    void SetState(State s) override {
        history.push_back({s, Time::fixedTime});
        Base::SetState(s);
    }
    void FindRandomSugarAndMove() override {
        searches.push_back(Time::fixedTime);
        Base::FindRandomSugarAndMove();
    }
    std::vector<State> States() const {
        std::vector<State> out;
        for (const auto& e : history) out.push_back(e.state);
        return out;
    }
};

struct BotScene : TestWorld {
    BotTestMatch* match = nullptr;
    ResourceController* catalogue = nullptr;
    SugarGenerator* generator = nullptr;
    std::vector<std::string> events;

    static constexpr float kMapHalf = 25.f;
    static constexpr float kStep = 0.02f;
    static constexpr float kVolumeRadius = 1.6f;
    // A leader stops 2 from a nest's centre; with its body of 0.35 it is inside a trigger this size.
    static constexpr float kNestTriggerRadius = 1.8f;

    explicit BotScene(uint64_t seed = 1, bool navMesh = true) : TestWorld(seed) {
        EventSystemServiceStatic::Clear();
        MatchEvents::Close();
        MatchEvents::SetCapture(&events);
        AntLayers::Apply();
        frame = kStep;  // one physics step and one frame update per frame

        GameObject& c = Engine::Get().CreateObject("Catalogue");
        catalogue = &c.AddComponent<ResourceController>();
        GameObject& m = Engine::Get().CreateObject("Match");
        match = &m.AddComponent<BotTestMatch>();
        match->winScore = 1 << 30;
        GameObject& mapGo = Engine::Get().CreateObject("Map");
        auto& mapBox = mapGo.AddComponent<BoxCollider>();
        mapBox.size = glm::vec3(2 * kMapHalf, 0.2f, 2 * kMapHalf);
        mapGo.layer = AntLayers::kMap;
        match->mapCollider.Reset(&mapBox);
        GameObject& g = Engine::Get().CreateObject("SugarGenerator");
        generator = &g.AddComponent<SugarGenerator>();
        generator->regenTime = 1e9f;  // the field is the test's
        match->sugarGenerator.Reset(generator);
        Engine::Get().FlushAwake();
        generator->sugars.clear();

        Pool::Get().RegisterTemplate({TemplateNames::kAntChild, []() -> GameObject& { return MakeFollowerObject(); }});
        if (navMesh) BakeNavMesh();
    }
    ~BotScene() {
        MatchEvents::Close();
        EventSystemServiceStatic::Clear();
    }

    void BakeNavMesh() {
        NavBuildInput in;
        in.groundMin = glm::vec2(-kMapHalf, -kMapHalf);
        in.groundMax = glm::vec2(kMapHalf, kMapHalf);
        in.agentRadius = 0.2f;
        in.agentHeight = 0.5f;
        in.threads = 1;
        std::string error;
        NavSystem::Get().SetNavMesh(NavMeshBuilder::Build(in, nullptr, &error));
    }

    // A team in match order: leader of class L at leaderPos, its nest at nestPos, n followers
    // standing behind the leader. The first team made is the player's (TEAM_1).
    template <class L = MainAnt>
    L& AddTeam(glm::vec3 leaderPos, glm::vec3 nestPos, int followers = 0) {
        const int index = static_cast<int>(match->teams.size()) + 1;
        auto t = std::make_unique<Team>(static_cast<Faction>(index));
        Team& team = *t;
        match->teams.push_back(std::move(t));
        if (index == 1) match->myTeam = &team;

        L& leader = MakeLeader<L>(leaderPos);
        GameObject& nestGo = Engine::Get().CreateObject("Nest");
        nestGo.layer = AntLayers::kNest;
        nestGo.transform().SetPosition(nestPos);
        auto& trigger = nestGo.AddComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = kNestTriggerRadius;
        Nest& nest = nestGo.AddComponent<Nest>();
        Engine::Get().FlushAwake();

        team.mainAnt.Reset(&leader);
        team.nest.Reset(&nest);
        leader.SetTeam(team);
        nest.SetTeam(team);
        for (int i = 0; i < followers; ++i) AddFollower(team, leaderPos + glm::vec3(0, 0, -1.f - 0.3f * i));
        return leader;
    }

    template <class L>
    static L& MakeLeader(glm::vec3 pos) {
        GameObject& go = Engine::Get().CreateObject("Leader");
        go.tag = "MainAnt";
        go.layer = AntLayers::kAntBody;
        go.transform().SetPosition(pos);
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        rb.SetUseGravity(false);
        rb.SetConstraints(FreezeRotation | FreezePositionY);
        auto& body = go.AddComponent<SphereCollider>();
        body.isTrigger = true;
        body.radius = 0.35f;
        body.center = glm::vec3(0, 0.35f, 0);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = 3.5f;
        agent.acceleration = 16.f;
        agent.angularSpeed = 360.f;
        agent.radius = 0.35f;
        agent.height = 0.5f;
        auto& nav = go.AddComponent<NavHelper>();
        nav.navMeshAgent.Reset(&agent);
        L& ant = go.AddComponent<L>();
        ant.navHelper.Reset(&nav);
        GameObject& holder = Engine::Get().CreateObject("SugarHolder", &go.transform());
        holder.transform().SetLocalPosition(glm::vec3(0, 0.4f, 0));
        ant.sugarHolder.Reset(&holder.transform());
        GameObject& model = Engine::Get().CreateObject("ModelHolder", &go.transform());
        ant.modelHolder.Reset(&model.transform());
        for (glm::vec3 p : {glm::vec3(-0.9f, 0, -0.9f), glm::vec3(0.9f, 0, -0.9f), glm::vec3(0, 0, -1.4f)}) {
            GameObject& slot = Engine::Get().CreateObject("Slot", &go.transform());
            slot.transform().SetLocalPosition(p);
            ant.childTargets.emplace_back(&slot.transform());
        }
        GameObject& volume = Engine::Get().CreateObject("TeamCollider", &go.transform());
        volume.layer = AntLayers::kTeamVolume;
        auto& sphere = volume.AddComponent<SphereCollider>();
        sphere.isTrigger = true;
        sphere.radius = kVolumeRadius;
        auto& tc = volume.AddComponent<TeamCollider>();
        tc.mainAnt.Reset(&ant);
        Engine::Get().FlushAwake();
        return ant;
    }

    static GameObject& MakeFollowerObject() {
        GameObject& go = Engine::Get().CreateObject("AntChild");
        go.layer = AntLayers::kAntBody;
        auto& rb = go.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        rb.SetUseGravity(false);
        auto& body = go.AddComponent<SphereCollider>();
        body.isTrigger = true;
        body.radius = 0.22f;
        body.center = glm::vec3(0, 0.22f, 0);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = 5.f;
        agent.acceleration = 24.f;
        agent.radius = 0.2f;
        agent.height = 0.4f;
        agent.updatePosition = false;
        GameObject& holder = Engine::Get().CreateObject("SugarHolder", &go.transform());
        holder.transform().SetLocalPosition(glm::vec3(0, 0.28f, 0));
        GameObject& model = Engine::Get().CreateObject("ModelHolder", &go.transform());
        GameObject& arrow = Engine::Get().CreateObject("Arrow", &go.transform());
        auto& ant = go.AddComponent<AntChild>();
        ant.navMeshAgent.Reset(&agent);
        ant.sugarHolder.Reset(&holder.transform());
        ant.modelHolder.Reset(&model.transform());
        ant.arrow.Reset(&arrow);
        return go;
    }

    // A team-less follower standing at pos, as the stray-ant spawner places one.
    AntChild& AddStray(glm::vec3 pos) {
        AntChild* ant = match->CreateNewAnt();
        ant->transform().SetPosition(pos);
        return *ant;
    }

    AntChild& AddFollower(Team& team, glm::vec3 pos) {
        AntChild& ant = AddStray(pos);
        team.AddAnt(ant);
        return ant;
    }

    static GameObject& MakeCubeObject(int score) {
        GameObject& go = Engine::Get().CreateObject("Sugar");
        go.layer = AntLayers::kSugar;
        auto& box = go.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = glm::vec3(0.22f);
        box.center = glm::vec3(0, 0.11f, 0);
        GameObject& shadow = Engine::Get().CreateObject("Shadow", &go.transform());
        auto& s = go.AddComponent<Sugar>();
        s.score = score;
        s._collisionCollider.Reset(&box);
        s.shadow.Reset(&shadow);
        return go;
    }

    // A ready cube lying at pos; a field cube is one the bots may choose.
    Sugar& AddCube(glm::vec3 pos, bool field = true, int score = 1) {
        GameObject& go = MakeCubeObject(score);
        go.transform().SetPosition(pos);
        Engine::Get().FlushAwake();
        Sugar& s = *go.GetComponent<Sugar>();
        s.Reset();
        s.isReady = true;
        if (field) generator->sugars.emplace_back(&s);
        return s;
    }

    // Puts n cubes worth `score` onto this ant's own stack (not field cubes), as touches would.
    void Load(Ant& ant, int n, int score = 1) {
        for (int i = 0; i < n; ++i) {
            Sugar& s = AddCube(ant.transform().position(), false, score);
            if (ant.Ant::AddSugar(s, false)) s.SetCanCollect(false);
        }
    }

    Team& team(size_t i) { return *match->teams.at(i); }
    static TeamCollider& VolumeOf(MainAnt& leader) {
        return *leader.transform().Find("TeamCollider")->gameObject().GetComponent<TeamCollider>();
    }

    // One frame with the gate closed: every behaviour starts (change callbacks wired), none decides.
    void StartAll() {
        const bool was = match->running;
        match->running = false;
        Step(1);
        match->running = was;
    }
    void Steps(int n) { Step(n); }
    // Steps until done() holds, at most `seconds`; true when it held.
    template <class F>
    bool RunUntil(F&& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            if (done()) return true;
            Step(1);
        }
        return done();
    }
    void Seconds(float s) { Step(static_cast<int>(s / kStep + 0.5f)); }

    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events)
            if (e.find("\"event\": \"" + event + "\"") != std::string::npos) ++n;
        return n;
    }
};
