#include "world/sugar_generator.h"

#include "content/resource_controller.h"
#include "colony/match_gate.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/pool/pool.h"
#include "world/sugar.h"

#include <map>

std::string SugarGenerator::PrefabName(int size) { return fmt::format("Sugar{}", size); }

void SugarGenerator::GenSugar() {
    sugars.clear();
    MatchGate* match = MatchGate::Current();
    int teamCount = match ? static_cast<int>(match->Teams().size()) : 0;
    for (int i = 0; i < kSugarPerTeam * teamCount; ++i) CreateNewSugar(1);
    ReserveBackups();
}

void SugarGenerator::ReserveBackups() {
    std::map<int, int> needed;  // cube size -> field cubes without a replacement yet
    for (const auto& ref : sugars)
        if (Sugar* s = ref.get(); s && !dictBackUpSugar.count(s)) ++needed[s->score];
    for (auto [size, count] : needed) {
        std::string name = PrefabName(size);
        if (!Pool::Get().HasTemplate(name)) continue;
        int spare = count - Pool::Get().CountIdle(name);
        Pool::Get().Prewarm(name, spare, [](GameObject& go) {
            if (Sugar* s = go.GetComponent<Sugar>()) s->GetRigidBody();
        });
    }
    // Room for a replacement of every field cube: buckets now, and nodes made once and freed into
    // the map's pool (stand-in keys, never read), so that the passes in play insert without allocating.
    size_t room = sugars.size() > dictBackUpSugar.size() ? sugars.size() - dictBackUpSugar.size() : 0;
    dictBackUpSugar.reserve(sugars.size());
    // Every cube on the map, field cubes and their replacements, may be waiting hidden at once.
    _hidingSugars.reserve(2 * sugars.size());
    Sugar::ReserveEnabled(2 * sugars.size() + Sugar::Enabled().size());
    std::vector<char> standIns(room);
    for (char& c : standIns) dictBackUpSugar.emplace(reinterpret_cast<const Sugar*>(&c), Ref<Sugar>());
    for (char& c : standIns) dictBackUpSugar.erase(reinterpret_cast<const Sugar*>(&c));
}

Sugar* SugarGenerator::SpawnSugar(int size) {
    std::string name = PrefabName(size);
    if (!Pool::Get().HasTemplate(name)) {
        Log::Error("[SugarGenerator] no sugar template for size {}", size);
        return nullptr;
    }
    GameObject& go = Pool::Get().Spawn(name);
    Sugar* sugar = go.GetComponent<Sugar>();
    if (!sugar) Log::Error("[SugarGenerator] template '{}' carries no Sugar", name);
    return sugar;
}

Sugar* SugarGenerator::CreateNewSugar(int size) {
    Sugar* sugar = SpawnSugar(size);
    if (!sugar) return nullptr;
    ResetSugar(*sugar);
    dictPos[sugar] = sugar->transform().position();
    sugars.emplace_back(sugar);
    return sugar;
}

void SugarGenerator::ResetSugar(Sugar& sugar) {
    MatchGate* match = MatchGate::Current();
    glm::vec3 pos = match ? match->GetRandomPositionInMap() : glm::vec3(0.f);
    int yaw = Random::Range(-180, 180);
    Transform& t = sugar.transform();
    t.SetParent(&transform(), true);
    t.SetRotation(Quat::Euler(0.f, static_cast<float>(yaw), 0.f));
    t.SetPosition(pos);
    sugar.gameObject().SetActive(true);
    sugar.Reset();
}

void SugarGenerator::Despawn(Sugar* temp) {
    if (!temp) return;
    temp->gameObject().SetActive(false);
    _hidingSugars.emplace_back(temp);
}

void SugarGenerator::Update() {
    regenCounter += Time::deltaTime;
    if (regenCounter > regenTime) {
        regenCounter = 0.f;
        Regen();
    }
}

void SugarGenerator::Regen() {
    // Bring back the hidden cubes: field cubes at their home, replacements anywhere.
    for (const auto& ref : _hidingSugars) {
        Sugar* s = ref.get();
        if (!s) continue;
        ResetSugar(*s);
        if (auto it = dictPos.find(s); it != dictPos.end()) s->transform().SetPosition(it->second);
    }
    _hidingSugars.clear();

    // Back up every taken field cube once.
    for (const auto& ref : sugars) {
        Sugar* s = ref.get();
        if (!s || s->canCollect || dictBackUpSugar.count(s)) continue;
        Sugar* backup = SpawnSugar(s->score);
        if (!backup) continue;
        ResetSugar(*backup);
        dictBackUpSugar[s] = Ref<Sugar>(backup);
    }
}
