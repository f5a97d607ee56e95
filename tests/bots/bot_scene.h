#pragma once
// A small match for the bot tests: the shared match scene with the game's physics layers, teams
// built like the game's templates (leader with navigation helper and contact volume, nest,
// followers) and cubes the test places.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ants/nav_helper.h"
#include "ants/team_collider.h"
#include "bots/bot_main_ant.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "match/template_names.h"
#include "platform/pool/pool.h"
#include "scenes/ant_templates.h"
#include "support/match_scene.h"
#include "world/nest.h"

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

struct BotScene : MatchScene {
    std::vector<std::string> events;

    static constexpr float kMapHalf = 25.f;
    static constexpr float kStep = 0.02f;
    static constexpr float kVolumeRadius = 1.6f;
    // A leader stops 2 from a nest's centre; with its body of 0.35 it is inside a trigger this size.
    static constexpr float kNestTriggerRadius = 1.8f;

    explicit BotScene(uint64_t seed = 1, bool navMesh = true) : MatchScene(seed) {
        MatchEvents::Close();
        MatchEvents::SetCapture(&events);
        AntLayers::Apply();
        frame = kStep;  // one physics step and one frame update per frame

        CreateMatch(kMapHalf);
        match->winScore = 1 << 30;
        map->layer = AntLayers::kMap;
        generator->regenTime = 1e9f;  // the field is the test's
        Engine::Get().FlushAwake();
        generator->sugars.clear();

        Pool::Get().RegisterTemplate({TemplateNames::kAntChild, []() -> GameObject& { return MakeFollowerObject(); }});
        if (navMesh) BakeNavMesh();
    }
    ~BotScene() { MatchEvents::Close(); }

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
        Nest& nest = MakeNest<Nest>(nestPos, kNestTriggerRadius, AntLayers::kNest);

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
        AddLeaderParts(ant, "ModelHolder");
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

    // A follower like the game's template: a trigger body on the ant layer, an agent that steers but does
    // not move the object.
    static GameObject& MakeFollowerObject() {
        GameObject& go = Engine::Get().CreateObject("AntChild");
        go.layer = AntLayers::kAntBody;
        AntChild& ant = MakeFollower(go, 0.22f, true, "ModelHolder");
        ant.navMeshAgent->updatePosition = false;
        ant.arrow.Reset(&Engine::Get().CreateObject("Arrow", &go.transform()));
        return go;
    }

    // A team-less follower standing at pos, as the stray-ant spawner places one.
    AntChild& AddStray(glm::vec3 pos) { return SpawnFollower(pos); }

    AntChild& AddFollower(Team& team, glm::vec3 pos) {
        AntChild& ant = AddStray(pos);
        team.AddAnt(ant);
        return ant;
    }

    // A ready cube lying at pos; a field cube is one the bots may choose.
    Sugar& AddCube(glm::vec3 pos, bool field = true, int score = 1) {
        Sugar& s = ReadyCube(pos, score, 0.1f, AntLayers::kSugar);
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
