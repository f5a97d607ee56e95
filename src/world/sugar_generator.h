#pragma once
// The match's sugar field: 15 cubes per team at random points, handed-back cubes brought home every
// regeneration pass, and one replacement for each field cube the first time a pass finds it taken.
#if __has_include(<memory_resource>)
#include <memory_resource>
#define SC_SUGAR_NODE_POOL 1
#endif
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/singleton.h"

class Sugar;

class SugarGenerator : public Singleton<SugarGenerator> {
#if SC_SUGAR_NODE_POOL
    // Keeps the replacement map's freed nodes; declared first so that it outlives the map.
    std::pmr::unsynchronized_pool_resource backupNodes_;
#endif

public:
    std::vector<Ref<Sugar>> sugars;        // the field cubes in creation order (bots search them)
    std::vector<Ref<Sugar>> _hidingSugars; // handed back, waiting for the next pass
    std::unordered_map<const Sugar*, glm::vec3> dictPos;         // home of each field cube
#if SC_SUGAR_NODE_POOL
    std::pmr::unordered_map<const Sugar*, Ref<Sugar>> dictBackUpSugar{&backupNodes_}; // field cube -> its replacement
#else
    // The web's C++ library has no memory resources: there the map allocates its nodes as it goes.
    std::unordered_map<const Sugar*, Ref<Sugar>> dictBackUpSugar;
#endif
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
