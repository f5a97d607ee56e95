#pragma once
// Procedural low-poly models: a model is a list of primitive parts, each with a local transform and a
// colour slot. The renderer builds each primitive mesh once and draws every part of every model that
// shares a primitive in one instanced call. Models are registered once by name:
//   ModelLibrary::Get().Register(ModelKit::Ant({.name = "ant_red", .stripes = 2}));
//   go.AddComponent<ModelRenderer>().model = "ant_red";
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

// Ready-made generic shapes.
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

// A sugar cube with softened edges; slot 0.
ModelDescription SugarCube(const std::string& name, float size = 0.4f, Color color = {1, 1, 1, 1});
// A dome nest: slot 0 dome, 1 entrance, 2 the base ring (team marker).
ModelDescription Nest(const std::string& name, Color dome, Color entrance, Color ring, float radius = 1.5f);
// A square ground of `size` with its top at y = 0 and a raised border; slot 0 ground, 1 border.
ModelDescription Ground(const std::string& name, float size, Color ground, Color border, float borderWidth = 0.5f,
                        float borderHeight = 0.4f);
}  // namespace ModelKit
