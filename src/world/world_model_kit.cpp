#include "world/world_model_kit.h"

#include <cmath>

namespace ModelKit {
namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

ModelDescription SugarCube(const std::string& name, float size, Color color) {
    ModelDescription d;
    d.name = name;
    d.defaultColors = {color};
    d.parts.push_back(MakePart(Primitive::RoundedBox, {0, size * 0.5f, 0}, glm::vec3(size), 0, {}, "cube"));
    d.shadowRadius = size * 0.75f;
    return d;
}

ModelDescription Nest(const std::string& name, Color dome, Color entrance, Color ring, float r) {
    // A low mound with its entrance facing the camera: low enough that the leader standing at its rim
    // shows over it, narrow enough that two nests a little apart read as two.
    ModelDescription d;
    d.name = name;
    d.defaultColors = {dome, entrance, ring};
    d.parts.push_back(MakePart(Primitive::Hemisphere, {0, 0.02f, 0}, {2 * r, 1.1f * r, 2 * r}, 0, {}, "dome"));
    d.parts.push_back(MakePart(Primitive::Hemisphere, {0, 0.02f, 0.78f * r}, {0.6f * r, 0.6f * r, 0.45f * r}, 1, {}, "door"));
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) / 6 * 2 * kPi + 0.5f;
        d.parts.push_back(MakePart(Primitive::Sphere, {std::sin(a) * 0.8f * r, 0.18f * r, std::cos(a) * 0.8f * r},
                               glm::vec3(0.3f * r), 0, {}, "lump"));
    }
    d.shadowRadius = 0;
    return d;
}

}  // namespace ModelKit
