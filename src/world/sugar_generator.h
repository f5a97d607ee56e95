#pragma once
// The match's sugar field: 15 cubes per team at random points, handed-back cubes brought home every
// regeneration pass, and one replacement for each field cube the first time a pass finds it taken.
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/singleton.h"

class Sugar;

class SugarGenerator : public Singleton<SugarGenerator> {
    // Keeps the replacement map's freed nodes; declared first so that it outlives the map.
    std::pmr::unsynchronized_pool_resource backupNodes_;

public:
    std::vector<Ref<Sugar>> sugars;        // the field cubes in creation order (bots search them)
    std::vector<Ref<Sugar>> _hidingSugars; // handed back, waiting for the next pass
    std::unordered_map<const Sugar*, glm::vec3> dictPos;         // home of each field cube
    std::pmr::unordered_map<const Sugar*, Ref<Sugar>> dictBackUpSugar{&backupNodes_}; // field cube -> its replacement
    float regenTime = 3.f;
    float regenCounter = 0;

    static constexpr int kSugarPerTeam = 15;

    // The object-pool template a cube of this size is spawned from.
    static std::string PrefabName(int size);

    void GenSugar();
    // Builds one idle cube in the pool for every field cube that may still need a replacement, so
    // the regeneration passes in play take cubes from the pool instead of building them.
    void ReserveBackups();
    Sugar* CreateNewSugar(int size);
    void ResetSugar(Sugar& sugar);
    void Despawn(Sugar* temp);
    void Regen();

    void Update() override;

private:
    Sugar* SpawnSugar(int size);
};
