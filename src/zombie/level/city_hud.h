#pragma once
// The city level's canvas: level line, coin balance, the rivals' name list, the announcement, the heal and
// add buttons with their cool-down overlays, pause and back, and the win and lose panels with their buttons.
// It fills the level controller's optional UI fields, so the window and a headless run share one flow.
#include <string>

#include "platform/core/object.h"

class gameManage;
class Button;
class btnLock;

struct CityHud {
    Ref<Button> recover, addZombie, pause, resume, back;
    Ref<Button> next, winMain, retry, loseMain;
    Ref<btnLock> recoverLock, addLock;
};

CityHud BuildCityHud(gameManage& gm);
