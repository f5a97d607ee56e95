#pragma once
// A stand-in for the player's thumb in headless runs: it steers the leader through the joystick toward the
// nearest civilian, away from a nearby rival horde at least as big as its own and after a smaller one.
// It reads the scene only and draws no random numbers, so a seeded run stays the same with or without it.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class Joystick;
class player;

class CityPilot : public Behaviour {
public:
    Ref<player> leader;
    Ref<Joystick> stick;
    float fleeDist = 14;   // a rival horde this near that is not smaller is run from
    float chaseDist = 22;  // a rival horde this near that is clearly smaller is run at
    int gatherTo = 10;     // the horde it gathers from civilians before it hunts rivals

    void Update() override;

private:
    glm::vec3 lastPos_{0.f};
    float stuckFor_ = 0;
    float sidestepFor_ = 0;
    glm::vec2 sidestep_{0.f};
    int sidestepTurn_ = 0;
};
