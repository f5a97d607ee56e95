/*
 * Drives the tutorial with a step counter: the first press moves it from 0 to 1, and a nest
 * level-up at step 1 ends play. InitLevel builds the only team from objects already placed in the
 * scene and hooks the nest's level-up callback. That callback leads to OnNestLevelUp, which shows
 * the congratulation after a delay, and NextLevel then loads the game scene.
 */
#include "match/tutorial_controller.h"

#include "ants/camera_follow.h"
#include "ants/my_main_ant.h"
#include "app/game_constant.h"
#include "app/save_controller.h"
#include "startup/scene_controller.h"
#include "content/resource_controller.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_text.h"
#include "services/ads_manager.h"
#include "services/tracking_manager.h"
#include "world/my_nest.h"

void TutorialController::Update() {
    GameController::Update();
    // GetMouseButton stays true while the button is held; the step test makes this run once.
    if (tutorialStep == 0 && Input::GetMouseButton(0)) {
        if (handGuide) handGuide->SetActive(false);
        if (ribbon) ribbon->SetActive(true);
        if (UIText* t = guideText.get()) t->SetText("Collect sugar and bring back to your nest to upgrade its level.");
        tutorialStep = 1;
        TrackingManager::TrackDay0Event(GameConstant::TrackingKey::d0_tutorial_start);
    }
}

void TutorialController::InitLevel() {
    teams.clear();
    // myTeam points at an element of teams, so it must be dropped together with them.
    myTeam = nullptr;
    InitMyTeam();
}

void TutorialController::InitMyTeam() {
    teams.push_back(std::make_unique<Team>(Faction::TEAM_1));
    // The team sits behind a unique_ptr, so this reference and myTeam stay valid if the vector
    // grows.
    Team& team = *teams.back();
    myTeam = &team;
    ResourceController* rc = ResourceController::Instance();
    SaveController* sc = SaveController::Instance();
    if (rc && sc) team.SetSkin(rc->GetSkinData(sc->GetSaveData().usingSkin), rc->GetHat(sc->GetSaveData().usingHat));
    team.nest.Reset(myNest.get());
    team.mainAnt.Reset(mainAnt.get());
    if (MyMainAnt* leader = mainAnt.get()) leader->SetTeam(team);
    if (MyNest* nest = myNest.get()) nest->SetTeam(team);
    if (CameraFollow* cam = cameraFollow.get())
        if (MyMainAnt* leader = mainAnt.get()) cam->SetTargetTutorial(leader->gameObject());
    GameObject& holder = Engine::Get().CreateObject("TEAM_1");
    team.SetTeamHolder(holder.transform());
    if (MyNest* nest = myNest.get()) {
        // The nest keeps this callback, so it holds a Ref and checks it before use.
        Ref<TutorialController> self(this);
        nest->onLevelUp = [self](int level) {
            if (TutorialController* t = self.get()) t->OnNestLevelUp(level);
        };
    }
}

void TutorialController::OnNestLevelUp(int /*level*/) {
    // A level-up before the first press does not end the tutorial.
    if (tutorialStep != 1) return;
    // Makes canUpdate return false from here on, before the congratulation appears.
    gameEnded = true;
    if (ribbon) ribbon->SetActive(false);
    if (!teams.empty()) {
        teams.front()->PlayWinAnim();
        if (auto* nest = dynamic_cast<MyNest*>(teams.front()->nest.get())) nest->HideText();
    }
    Ref<TutorialController> self(this);
    // The delay runs in real time, and the tutorial is marked complete only when it ends.
    Tween::DelayedCall(kCongratulationDelay, [self] {
        TutorialController* t = self.get();
        if (!t) return;
        if (t->ribbon) t->ribbon->SetActive(true);
        if (t->nextLvButton) t->nextLvButton->SetActive(true);
        if (UIText* g = t->guideText.get()) g->SetText("Congratulations!!!");
        if (SaveController* sc = SaveController::Instance()) sc->GetSaveData().completeTutorial = true;
        TrackingManager::TrackDay0Event(GameConstant::TrackingKey::d0_tutorial_end);
    }, /*ignoreTimeScale=*/true);
}

void TutorialController::NextLevel() {
    if (SceneController* sc = SceneController::Instance()) sc->LoadScene(SceneController::SCENE_GAME);
    else Engine::Get().LoadScene(SceneController::SCENE_GAME);
    AdsManager::LoadAndShowSmartBannerAd();
}
