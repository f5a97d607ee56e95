#pragma once
// The "Harrasher": chases the leader of a smaller team that carries sugar so that contact lets it
// steal, and goes home only once every ant of its team is full. It has no return timer.
#include "bots/bot_main_ant.h"

class HarasherAntMain : public BotMainAnt {
public:
    Team* attackTeam = nullptr;  // the victim; owned by the match controller's list

    // The first team in match order, other than its own and not off the field, whose leader
    // carries sugar and has fewer followers than this one.
    Team* FindWeakTeam() const;
    // The shared walk home; the victim is forgotten.
    void MoveToNest(NestCallback callback = {}) override;

protected:
    bool UsesSharedTimers() const override { return false; }
    void OnIdle() override;
    void OnAttack() override;
};
