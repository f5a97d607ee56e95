#pragma once
// The ant and hat models, built from the engine's primitive parts:
//   ModelLibrary::Get().Register(ModelKit::Ant({.name = "ant_red", .stripes = 2}));
//   go.AddComponent<ModelRenderer>().model = "ant_red";
#include <string>
#include <vector>

#include "platform/ui/model.h"

namespace ModelKit {
// Colour slots of an ant: 0 body, 1 legs and antennae, 2 stripes, 3 eyes.
struct AntStyle {
    std::string name = "ant";
    float length = 1.0f;       // head to tail tip, model units
    float headSize = 1.0f;     // multipliers of the standard proportions
    float abdomenSize = 1.0f;
    int stripes = 0;           // rings round the abdomen, 0..4
    float legLength = 1.0f;
    float stride = 35;         // leg swing in degrees
    bool antennae = true;
    bool bigEyes = false;
    std::vector<Color> colors{{0.2f, 0.12f, 0.08f, 1}, {0.1f, 0.07f, 0.05f, 1}, {0.95f, 0.8f, 0.2f, 1}, {1, 1, 1, 1}};
};
ModelDescription Ant(const AntStyle& s);
// Where a hat sits on an ant of that style (model space).
glm::vec3 AntHatAnchor(const AntStyle& s);

enum class HatKind { TopHat, Cap, Crown, PartyCone, Beanie, Helmet, Bow };
// A hat with its base at the origin; slot 0 main colour, slot 1 accent.
ModelDescription Hat(const std::string& name, HatKind kind, Color main, Color accent, float size = 0.4f);
// The hat's parts added to another model at `anchor`, on colour slots firstSlot and firstSlot + 1.
void AddHat(ModelDescription& to, HatKind kind, glm::vec3 anchor, int firstSlot, float size = 0.4f);
}  // namespace ModelKit
