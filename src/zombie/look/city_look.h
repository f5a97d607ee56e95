#pragma once
// How the city looks in the window: low-poly models for the five zombie types, the civilians, the
// buildings, the ground and the player's marker, registered once with the engine's model library, and a
// small behaviour on each zombie that keeps its model in its horde's colour and mark.
#include <string>

#include "platform/core/object.h"
#include "platform/ui/model_renderer.h"

class zombie;

namespace CityLook {
// Model names; each is registered on first use.
std::string ZombieModel(int type);
std::string PeopleModel(int index);
std::string BuildingModel();
std::string MarkerModel();
std::string CaptureMarkerModel();
// Gives a freshly made template its look: models for zombies, civilians and the capturable marker,
// particle bursts for the effects (hits, coins, heals, the area hit); other templates are left as they are.
void Dress(const std::string& templateName, GameObject& go);
// The ground under a city of that extent, and models on its buildings and the player's marker.
void DressCity(const glm::vec2& groundMin, const glm::vec2& groundMax);
}  // namespace CityLook

// Keeps a zombie's model in its horde's colour, with the player's mark on the player's zombies (colour
// alone never tells the hordes apart), and fades it while it lies capturable.
class zombieLook : public Behaviour {
public:
    Ref<ModelRenderer> model;
    Ref<zombie> self;
    void LateUpdate() override;
};

// The capturable marker over a lying zombie: it bobs and turns so that it catches the eye among the horde.
class zhishiLook : public Behaviour {
public:
    float bob = 0.18f;     // world units up and down
    float turnSpeed = 120; // degrees a second
    void Start() override;
    void LateUpdate() override;

private:
    glm::vec3 base_{0.f};
};
