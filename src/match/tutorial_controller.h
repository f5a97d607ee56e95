#pragma once
// The tutorial scene's match controller: one colony placed in the scene, a guide text, and the
// first level-up of the nest ends it.
#include "match/game_controller.h"

class MyMainAnt;
class MyNest;
class ParticleSystem;

class TutorialController : public GameController {
public:
    Ref<ParticleSystem> confettiPs;  // scene reference; nothing plays it
    Ref<MyMainAnt> mainAnt;
    Ref<MyNest> myNest;
    Ref<GameObject> ribbon;
    Ref<UIText> guideText;
    Ref<GameObject> nextLvButton;
    Ref<GameObject> handGuide;

    static constexpr float kCongratulationDelay = 2.f;

    void Update() override;

    bool canUpdate() const override { return !gameEnded; }
    void InitMap() override {}
    void InitLevel() override;
    void InitMyTeam() override;
    void NextLevel() override;

    void OnNestLevelUp(int level);
    int step() const { return tutorialStep; }

private:
    int tutorialStep = 0;
};
