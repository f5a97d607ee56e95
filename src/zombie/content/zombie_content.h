#pragma once
// The zombie game's authored values, read from assets/zombie and checked field by field.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animator_controller.h"

struct ZombieContentError {
    std::string file;
    std::string field;
    std::string message;
    std::string ToString() const { return file + ": " + field + ": " + message; }
};

// One zombie type (index = `zombieNum`).
struct ZombieTypeData {
    int zombieNum = 0;
    std::string title;
    float HP = 100;
    float atkCount = 10;
    float atkDistLong = 0;    // type 1
    float atkCdlong = 1;      // type 1
    float kuangbaoCD = 0;     // type 2
    float atkDistCircle = 0;  // type 4
    int level = 1;            // conversion draw range; rival strength of converted zombies
    std::string atkObj;       // effect or bullet template; empty for none
    float speed = 5;          // its navigation agent
    float bodyRadius = 0.5f;  // its contact volume
    float scale = 1;          // model size
};

struct BulletData {
    float speed = 14;
    float radius = 0.3f;
};

struct EnemyData {
    float speed = 3.5f;
    float turnCD = 5;
    float checkCD = 2;
    float checkDist = 400;      // compared with squared distances
    float checkPlayerDist = 12;
};

struct PeopleData {
    std::string name;
    float afraidDist = 6;
    float runDist = 8;
    float turnCD = 6;
    float speed = 3.5f;
    float bodyRadius = 0.4f;
};

struct PlayerData {
    int zombieCount = 5;
    float btnRecoverCD = 20;
    float btnAddZombieCD = 10;
    float smoothTime = 0.3f;
    glm::vec3 cameraOffset{0, 22, -14};
    float agentRadius = 0.45f;
};

struct CityBlock {
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};
};

struct CityLayout {
    std::string name;
    glm::vec2 groundMin{-50, -50};
    glm::vec2 groundMax{50, 50};
    std::vector<CityBlock> buildings;
    std::vector<glm::vec3> enemyWalkPoints;
    std::vector<glm::vec3> createPeoplePoints;
    glm::vec3 playerStart{0.f};
    float cellSize = 0.3f;  // navmesh voxel size
};

struct ZombieContent {
    std::string dir;
    std::vector<ZombieTypeData> zombies;
    BulletData bullet;
    EnemyData enemy;
    std::vector<PeopleData> people;
    float createCD = 3;
    PlayerData player;
    std::vector<int> zombieCountLevel;
    std::vector<glm::vec4> hordeColors;  // rivals' horde colours, in spawn order
    glm::vec4 playerColor{1, 0, 0, 1};
    std::vector<glm::vec4> nameColors;   // the name label's colorList
    std::map<std::string, float> lifetimes;  // template name -> eTime of its existTime
    std::shared_ptr<AnimatorController> zombieAnimator;
    std::shared_ptr<AnimatorController> peopleAnimator;
    CityLayout city;

    // Reads dir/zombie_types.json, zombie_rules.json, city.json and the two animators; errors name file and field.
    static std::shared_ptr<const ZombieContent> Load(const std::string& dir, std::vector<ZombieContentError>& errors);
    // The content root's zombie/ folder (ContentDir); empty, with the reason logged, when there is none.
    static std::string DefaultDir();
    // Loaded once from DefaultDir and shared; null (errors logged) when it is broken.
    static std::shared_ptr<const ZombieContent> Default();
};

// Reads a city file on its own (the generated benchmark cities use the same format).
bool LoadCityLayout(const std::string& path, CityLayout& out, std::vector<ZombieContentError>& errors);
// A square city of n x n blocks of `block` units with streets `street` wide, points at the crossings.
CityLayout GenerateCity(int n, float block, float street, const std::string& name);
// Writes a layout in the file format.
std::string CityLayoutToJson(const CityLayout& city);
