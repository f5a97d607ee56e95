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
    ModelDescription d;
    d.name = name;
    d.defaultColors = {dome, entrance, ring};
    d.parts.push_back(MakePart(Primitive::Cylinder, {0, 0.04f, 0}, {2.4f * r, 0.08f, 2.4f * r}, 2, {}, "ring"));
    d.parts.push_back(MakePart(Primitive::Hemisphere, {0, 0.05f, 0}, {2 * r, 1.5f * r, 2 * r}, 0, {}, "dome"));
    d.parts.push_back(MakePart(Primitive::Hemisphere, {0, 0.05f, 0.88f * r}, {0.7f * r, 0.9f * r, 0.5f * r}, 1, {}, "door"));
    d.parts.push_back(MakePart(Primitive::Cylinder, {0, 0.76f * r, 0}, {0.4f * r, 0.04f * r, 0.4f * r}, 1, {}, "top"));
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) / 6 * 2 * kPi + 0.5f;
        d.parts.push_back(MakePart(Primitive::Sphere, {std::sin(a) * 0.82f * r, 0.3f * r, std::cos(a) * 0.82f * r},
                               glm::vec3(0.35f * r), 0, {}, "lump"));
    }
    d.shadowRadius = 0;
    return d;
}

}  // namespace ModelKit
