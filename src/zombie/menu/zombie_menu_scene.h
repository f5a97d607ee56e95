#pragma once
// The zombie game's menu scene "main": the stage with the live model and its walk points, the camera,
// the menu canvas (coins, type description, browse buttons, upgrade rows, lock and no-money panels,
// play) and the `mainManage` that drives them. Built from assets/zombie/menu.json.
//
// The live model goes through one hook, `createModel`. Until it is set, the menu shows a stand-in
// (`menuWalker` on a low-poly figure) that walks among the target's points. To show the real zombie:
//   ZombieMenuScene::createModel = [](const std::string& name, int, const glm::vec3& p, const glm::quat& r,
//                                     Transform* target) {
//       GameObject& go = Pool::Get().Spawn(name, p, r);            // the type's zombie template
//       go.GetComponent<zombie>()->target = target;                // before its start runs
//       return &go;
//   };
// with the templates' names in menu.json's "zombieObj" (index = the template's type number). The stage
// has a small navmesh, so a zombie's navigation mover can walk there.
#include <functional>
#include <string>

#include "zombie/menu/main_manage.h"
#include "zombie/menu/menu_content.h"

struct ZombieMenuScene {
    static constexpr const char* kSceneName = "main";
    static constexpr const char* kStandInBirthFx = "menu/Birth_fx";

    // Where the content is read from at each load (tests point it elsewhere).
    static std::string& contentPath();
    // Makes the shown model; empty: the stand-in.
    static inline mainManage::ModelFactory createModel;
    // The way out to the program's other game; empty: the menu shows no such button.
    static inline std::function<void()> onLeave;

    // Registers "main" with the engine.
    static void Register();
    // Builds the scene's objects now from loaded content; returns the menu.
    static mainManage& Build(const MenuContent& content);
    // The stand-in model of a type, walking among target's points.
    static GameObject* CreateStandIn(int type, const glm::vec3& position, const glm::quat& rotation, Transform* target);
};
