#pragma once
// Procedural low-poly models: a model is a list of primitive parts, each with a local transform and a
// colour slot. The renderer builds each primitive mesh once and draws every part of every model that
// shares a primitive in one instanced call. Models are registered once by name:
//   ModelLibrary::Get().Register(ModelKit::Ground("field", 40, HexColor("#9BC46A"), HexColor("#7A9E4E")));
//   go.AddComponent<ModelRenderer>().model = "field";
// Model space: +Z forward, +Y up, the origin on the ground under the model.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/ui/ui_types.h"

enum class Primitive { Box, RoundedBox, Sphere, Hemisphere, Cylinder, Cone, Capsule, Count };
// Unit sizes: Box/RoundedBox 1 x 1 x 1 centred; Sphere diameter 1 centred; Hemisphere diameter 1 with its
// flat side at y = 0; Cylinder diameter 1, height 1 centred; Cone base diameter 1 at y = -0.5, tip at +0.5;
// Capsule diameter 1, height 2 centred.

// A swing with the run cycle: the part turns about `axis` through `pivot` (model space) by
// degrees * sin(runPhase + phase) * runAmount, and rises by bob * |sin(runPhase)| * runAmount.
struct PartSwing {
    glm::vec3 axis{1, 0, 0};
    float degrees = 0;
    float phase = 0;  // radians
    glm::vec3 pivot{0};
    float bob = 0;
};

struct ModelPart {
    std::string name;
    Primitive shape = Primitive::Box;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    int colorSlot = 0;
    PartSwing swing;

    ModelPart& SetEuler(float x, float y, float z);  // degrees, the engine's Euler order
};

struct ModelDescription {
    std::string name;
    std::vector<ModelPart> parts;
    std::vector<Color> defaultColors{Colors::white};  // per slot, when the renderer gives none
    float shadowRadius = 0.5f;  // blob shadow under the model, model units; 0: none
    std::vector<glm::mat4> partMatrices;  // filled by Register: each part's rest transform
    float boundingRadius = 0;             // filled by Register: reach of the parts from the origin
};

class ModelLibrary {
public:
    static ModelLibrary& Get();
    // Adds or replaces a model; a replaced model keeps its address (renderers keep pointing at it).
    const ModelDescription& Register(ModelDescription d);
    const ModelDescription* Find(const std::string& name) const;
    int generation() const { return generation_; }  // bumps at every Register
    const std::map<std::string, std::unique_ptr<ModelDescription>>& models() const { return models_; }

private:
    std::map<std::string, std::unique_ptr<ModelDescription>> models_;
    int generation_ = 0;
};

// Each part's world matrix for a model placed at `world`, posed at a point of its run cycle.
void PoseModel(const ModelDescription& d, const glm::mat4& world, float runPhase, float runAmount,
               std::vector<glm::mat4>& out);

// Ready-made generic shapes, and the part maker that game models are built from.
namespace ModelKit {
// A part of `shape` at `pos` scaled by `scale` on colour slot `slot`, turned by Euler degrees `rot`.
ModelPart MakePart(Primitive shape, glm::vec3 pos, glm::vec3 scale, int slot, glm::vec3 rot = {0, 0, 0},
                   std::string name = {});
// A square ground of `size` with its top at y = 0 and a raised border; slot 0 ground, 1 border.
ModelDescription Ground(const std::string& name, float size, Color ground, Color border, float borderWidth = 0.5f,
                        float borderHeight = 0.4f);
}  // namespace ModelKit
