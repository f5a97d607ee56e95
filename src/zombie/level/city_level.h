#pragma once
// The city scene "game": its navmesh bake (on the load worker) and its objects, and a headless run of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/nav/nav_mesh_builder.h"
#include "zombie/content/zombie_content.h"

class gameManage;
class player;
class create;
class Joystick;

NavBuildInput CityNavInput(const CityLayout& city);
// Bakes once per city layout and keeps the mesh for later loads of the same city; null on failure.
std::shared_ptr<NavMeshData> CityNavMesh(const CityLayout& city, std::string* error = nullptr);

struct CityObjects {
    gameManage* manage = nullptr;
    player* leader = nullptr;
    create* spawner = nullptr;
    Joystick* stick = nullptr;
};

// Creates the city's objects (ground points, player's leader, camera, spawner, level controller); the
// navmesh must be installed already. Content must have been handed to ZombieResources.
CityObjects BuildCityObjects(const ZombieContent& content);

// Registers the scene "game": the bake runs in its prepare step, the objects in its build.
void RegisterCityScene(std::shared_ptr<const ZombieContent> content);

struct CityRunOptions {
    uint64_t seed = 1;
    double maxSeconds = 600;  // game seconds
    bool untilEnd = true;     // stop once the level is won or lost
    bool pilot = true;        // the player's leader is steered by a CityPilot; else it stands still
    bool hud = false;         // the level's canvas and buttons are built, as in the window
    std::function<void()> onFrame;  // called after every frame (tests check invariants here)
};
struct CityRunResult {
    bool won = false;
    bool lost = false;
    double seconds = 0;
    int playerHorde = 0;
    uint64_t eventHash = 0;
};
// Plays one city level headless at 50 frames a second from the stored level; the engine is reset first.
CityRunResult RunCityHeadless(std::shared_ptr<const ZombieContent> content, const CityRunOptions& options);
