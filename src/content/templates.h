#pragma once
// Tuning values of the templates the scenes build ants, nests, sugar cubes and scoreboard rows from.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "content/bot_ant_type.h"

// The follower ant. Its navigation agent walks it to its leader's formation slots.
struct AntChildTemplate {
    float speed = 5.f;             // agent speed; faster than a leader so followers keep up
    float acceleration = 24.f;
    float angularSpeed = 540.f;    // degrees per second
    float agentRadius = 0.2f;
    float agentHeight = 0.4f;
    float bodyRadius = 0.22f;      // the collider that touches sugar cubes
    float modelScale = 0.55f;
    float sugarHolderHeight = 0.28f;
    float arrowHeight = 1.1f;      // the marker above a stray ant
};

// Every leader ant, the player's and the bots'.
struct MainAntTemplate {
    float speed = 3.5f;            // before the first speed change
    float heavySpeed = 3.f;        // while its own load is above capacity
    float acceleration = 16.f;     // navigation agent of a bot leader
    float angularSpeed = 360.f;
    float agentRadius = 0.35f;
    float agentHeight = 0.5f;
    float distanceStop = 1.f;      // stop distance at a sugar cube
    float distanceStopNest = 2.f;  // stop distance at a nest or an ant
    float bodyRadius = 0.35f;
    float modelScale = 0.8f;
    float sugarHolderHeight = 0.4f;
    float labelHeight = 1.6f;      // the team total label
    float teamColliderRadius = 1.6f;  // contact volume for stealing and recruiting
    float takeTimeIter = 0.5f;     // seconds of contact per theft
    float lineWidth = 0.08f;       // the player's guide line to its nest
    glm::vec4 lineColor{1.f};
    std::vector<glm::vec3> childTargets;  // formation slots in the leader's frame; at least one
};

// A bot leader's strategy tuning; which values a strategy reads depends on its type.
struct BotTemplate {
    float timeToBack = 0.f;        // seconds of carrying before it goes home on its own
    float changeSugarTime = 10.f;  // seconds before a walk to a cube is re-targeted
    float percentToBack = 0.f;     // half and full builders: share of the team capacity
    float delayWhenIdle = 2.f;     // dumb bot: pause at each stop
    float speed = 3.5f;            // before the first speed change
    float distanceStop = 1.f;      // stop distance at a sugar cube
};

struct BotAntPrefabData {
    BotAntType type = BotAntType::NONE;
    BotTemplate prefab;
};

struct SugarTemplate {
    int32_t score = 1;           // sugar units the cube is worth (equals its catalogue size)
    float height = 0.1f;         // how much it raises a carrier's stack
    float cubeSize = 0.22f;      // edge of the cube and of its contact box
    float despawnDelay = 2.f;    // hand-back countdown after a throw
    glm::vec4 color{1.f};
    float shadowSize = 0.32f;
};

struct SugarPrefabData {
    int32_t size = 1;
    SugarTemplate prefab;
};

// Bot nests and the player's nest alike.
struct NestTemplate {
    int32_t sugarCapacity = 10;  // what each ant of the team may carry
    float triggerRadius = 1.2f;
    float moundRadius = 1.f;
    float moundHeight = 0.6f;
    glm::vec4 moundColor{0.55f, 0.42f, 0.29f, 1.f};
    float markerSize = 0.9f;     // the marker tinted in team colour
};

struct ScoreItemTemplate {
    glm::vec4 myColor{1.f};  // bar colour of the player's row
};
