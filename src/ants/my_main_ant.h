#pragma once
// The player's leader: vibration on every change of the team's load, the too-heavy notice, and a
// guide line to its nest.
#include "ants/main_ant.h"

class LineRenderer;

class MyMainAnt : public MainAnt {
public:
    bool isHeavyState = false;
    Ref<LineRenderer> lineToNest;

    void Start() override;
    void Update() override;
    void SetTeam(Team& t) override;
    void OnSugarChange(int su) override;
};
