#pragma once
// A team's nest: counts delivered sugar unit by unit, levels up along the nest level table (hatching
// followers and growing), and broadcasts the team's total after every leader entry.
#include <functional>
#include <vector>

#include "content/nest_level_data.h"
#include "platform/core/object.h"

class Animator;
class ModelRenderer;
class Team;
class TextMesh3D;

class Nest : public Behaviour {
public:
    Team* team = nullptr;            // owned by the match controller's list
    Ref<ModelRenderer> colorTeam;    // marker tinted with the team colour
    Ref<TextMesh3D> teamBadge;       // the team's marker shape over the nest, in its colour
    Ref<Animator> nestAnim;
    int sugarCount = 0;              // delivered this match
    int sugarCountToNextLevel = 0;   // delivered since the last level-up
    int level = 1;
    int sugarCapacity = 10;          // what each ant of the team may carry
    std::function<void(int)> onLevelUp;
    float currentScale = 1.f;

    static constexpr float kGrowthPerLevel = 0.1f;
    static constexpr int kNoNextLevel = 99999;
    static constexpr int kLastTriggeredLevel = 9;

    int GetSugarCount() const { return sugarCount; }
    // The catalogue's nest level table, shared by all nests (empty without a catalogue).
    const std::vector<NestLevelData>& levelDatas() const;

    void SetTeam(Team& t);
    int GetNextLevelSugarNeed() const;
    void CheckToUpgrade();
    void CreateAnt(int num);
    void SetLevelUpCallback(std::function<void(int)> levelUp) { onLevelUp = std::move(levelUp); }
    void UpdateCapacity(int num) { sugarCapacity = num; }
    // Debugging aid: delivers s units without the OnAddSugar hook and without the broadcast.
    void AddSugarCheat(int s);

    void OnTriggerEnter(Collider& other) override;

    virtual void OnAddSugar() {}
    virtual void OnUpgrade();
    virtual void UpdateDebugText() {}

protected:
    void AddUnits(int n);
};
