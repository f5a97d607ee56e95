#pragma once
// The match's sugar field: 15 cubes per team at random points, handed-back cubes brought home every
// regeneration pass, and one replacement for each field cube the first time a pass finds it taken.
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/singleton.h"

class Sugar;

class SugarGenerator : public Singleton<SugarGenerator> {
public:
    std::vector<Ref<Sugar>> sugars;        // the field cubes in creation order (bots search them)
    std::vector<Ref<Sugar>> _hidingSugars; // handed back, waiting for the next pass
    std::unordered_map<const Sugar*, glm::vec3> dictPos;         // home of each field cube
    std::unordered_map<const Sugar*, Ref<Sugar>> dictBackUpSugar; // field cube -> its replacement
    float regenTime = 3.f;
    float regenCounter = 0;

    static constexpr int kSugarPerTeam = 15;

    // The object-pool template a cube of this size is spawned from.
    static std::string PrefabName(int size);

    void GenSugar();
    Sugar* CreateNewSugar(int size);
    void ResetSugar(Sugar& sugar);
    void Despawn(Sugar* temp);
    void Regen();

    void Update() override;

private:
    Sugar* SpawnSugar(int size);
};
