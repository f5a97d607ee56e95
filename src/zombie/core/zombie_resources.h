#pragma once
// The zombie game's templates by resource name ("zombie0".."zombie4", "people0".., "enemyTarget", "name",
// "peoplePoint", "zhishi", "bullet", "FX/..."), built from the installed content.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"
#include "zombie/content/zombie_content.h"

class ZombieResources {
public:
    static void Install(std::shared_ptr<const ZombieContent> content);
    static bool installed();
    static const ZombieContent& content();

    // Creates the template at pos and rot (under parent when given); nullptr, logged, for an unknown name.
    static GameObject* Instantiate(const std::string& name, const glm::vec3& pos,
                                   const glm::quat& rot = glm::quat(1, 0, 0, 0), Transform* parent = nullptr);
    static bool Has(const std::string& name);
    // Called on every object Instantiate makes, after its template (the window gives it its model here).
    static inline std::function<void(const std::string& name, GameObject&)> onInstantiate;
    static std::vector<std::string> ZombieTemplates();
    static std::vector<std::string> PeopleTemplates();
};
