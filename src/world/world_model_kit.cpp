#include "world/world_model_kit.h"

#include <cmath>

namespace ModelKit {
namespace {
constexpr float kPi = 3.14159265f;
constexpr float kEdgeShade = 0.5f;  // the cube's edges: its colour this much darker
constexpr float kEdgeBar = 0.1f;    // an edge bar's thickness, as a share of the cube's side
}  // namespace

ModelDescription SugarCube(const std::string& name, float size, Color color) {
    // A white body with thin darker bars along its four upright edges and round its top: the bars stand
    // a little proud of the faces, so in a carried stack, where each cube sinks into the one below,
    // every cube's top rim still rings the column and the stack reads cube by cube.
    ModelDescription d;
    d.name = name;
    const Color edge{color.r * kEdgeShade, color.g * kEdgeShade, color.b * kEdgeShade, color.a};
    d.defaultColors = {color, edge};
    d.parts.push_back(MakePart(Primitive::Box, {0, size * 0.5f, 0}, glm::vec3(size), 0, {}, "cube"));
    const float bar = size * kEdgeBar, at = size * 0.5f - bar * 0.3f;  // centre of a bar off the axis
    for (float sx : {-1.f, 1.f})
        for (float sz : {-1.f, 1.f})
            d.parts.push_back(MakePart(Primitive::Box, {sx * at, size * 0.5f, sz * at}, {bar, size, bar}, 1, {}, "edge"));
    const float top = size - bar * 0.3f;
    for (float s : {-1.f, 1.f}) {
        d.parts.push_back(MakePart(Primitive::Box, {s * at, top, 0}, {bar, bar, size}, 1, {}, "rim"));
        d.parts.push_back(MakePart(Primitive::Box, {0, top, s * at}, {size, bar, bar}, 1, {}, "rim"));
    }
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
