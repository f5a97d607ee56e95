/*
 * Builds ants and hats as lists of primitive parts in a ModelDescription. An ant is laid out for a
 * length of 1 and multiplied up by the style's length, so its proportions hold at any size. Hats
 * come from one routine that appends parts to a list, used both for a hat that is its own model
 * and for one merged into another model. The hat anchor repeats the head's placement numbers, so
 * the two must change together. A merged hat copies its bob from the part named "head", which must
 * already be in the target.
 */
#include "ants/ant_model_kit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace ModelKit {
namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

ModelDescription Ant(const AntStyle& s) {
    ModelDescription d;
    d.name = s.name;
    d.defaultColors = s.colors;
    const float L = s.length;
    const float bob = 0.03f * L;
    // Takes a part in unit-length coordinates and scales both place and size, so callers must not
    // multiply by L themselves.
    auto body = [&](ModelPart p) {
        p.position *= L;
        p.scale *= L;
        p.swing.bob = bob;
        d.parts.push_back(p);
    };
    glm::vec3 abd{0.42f * s.abdomenSize, 0.36f * s.abdomenSize, 0.52f * s.abdomenSize};
    // Moves the centre back as the abdomen grows, so its front end stays at z = 0 before the tilt.
    // At abdomenSize 1.5, abd.z is 0.78 and abdZ is -0.39, exactly half the depth.
    const float abdZ = -0.26f - 0.5f * (abd.z - 0.52f);
    body(MakePart(Primitive::Sphere, {0, 0.32f, abdZ}, abd, 0, {-12, 0, 0}, "abdomen"));
    body(MakePart(Primitive::Sphere, {0, 0.28f, 0.03f}, {0.22f, 0.2f, 0.3f}, 0, {}, "thorax"));
    float hs = s.headSize;
    body(MakePart(Primitive::Sphere, {0, 0.36f, 0.3f}, glm::vec3(0.3f, 0.27f, 0.27f) * hs, 0, {}, "head"));
    float eye = (s.bigEyes ? 0.13f : 0.09f) * hs;
    for (int side : {-1, 1}) {
        body(MakePart(Primitive::Sphere, {side * 0.1f * hs, 0.4f, 0.3f + 0.11f * hs}, glm::vec3(eye), 3, {}, "eye"));
        // The pupil's centre sits 0.4 eye forward and its radius is 0.225 eye, so it reaches 0.625
        // eye and shows through the eyeball's 0.5.
        body(MakePart(Primitive::Sphere, {side * 0.1f * hs, 0.4f, 0.3f + 0.11f * hs + eye * 0.4f}, glm::vec3(eye * 0.45f), 1,
                  {}, "pupil"));
        if (s.antennae) {
            ModelPart a = MakePart(Primitive::Cylinder, {side * 0.07f * hs, 0.5f, 0.38f}, {0.025f, 0.24f, 0.025f}, 1,
                               {40, 0, -side * 20.f}, "antenna");
            body(a);
        }
    }
    int stripes = std::clamp(s.stripes, 0, 4);
    // Rings spread evenly over the middle 70% of the depth: three stripes give dz of -0.35, 0 and
    // 0.35 times abd.z. A single stripe is put at the middle separately, as stripes - 1 would
    // divide by zero.
    for (int k = 0; k < stripes; ++k) {
        // Rings hug the abdomen: an ellipsoid's section shrinks away from its middle.
        float dz = (stripes == 1 ? 0.f : (static_cast<float>(k) / static_cast<float>(stripes - 1) - 0.5f)) * abd.z * 0.7f;
        // Ellipse section at dz, as a share of the full width. An end ring at 0.35 of the depth
        // gives sqrt(1 - 0.49), about 0.71.
        float f = std::sqrt(std::max(0.05f, 1 - (2 * dz / abd.z) * (2 * dz / abd.z)));
        // 78 is 90 less the abdomen's 12 degree tilt, which lays the cylinder's axis along the
        // abdomen. Scale x and z are then the ring's width and height, and the extra 4% keeps it
        // above the surface.
        body(MakePart(Primitive::Cylinder, {0, 0.32f - dz * 0.2f, abdZ + dz}, {abd.x * f * 1.04f, 0.05f, abd.y * f * 1.04f}, 2,
                  {78, 0, 0}, "stripe"));
    }
    // Sets the sideways reach, not the final length of the cylinder, which is measured from hip to
    // foot below.
    const float legLen = 0.36f * s.legLength;
    // Legs are pushed directly instead of through body(), so they apply L and the bob themselves.
    // Phases for k = 0, 1, 2 come out as 0, pi, 0 on the negative side and pi, 0, pi on the
    // positive one.
    for (int side : {-1, 1}) {
        for (int k = 0; k < 3; ++k) {
            float hipZ = 0.12f - static_cast<float>(k) * 0.09f;
            glm::vec3 hip{side * 0.08f, 0.26f, hipZ};
            float splay = (1 - static_cast<float>(k)) * 0.12f;  // front legs reach forward, back legs back
            glm::vec3 foot{side * (0.08f + legLen * 0.85f), 0.02f, hipZ + splay};
            glm::vec3 mid = (hip + foot) * 0.5f;
            glm::vec3 dir = foot - hip;
            float len = glm::length(dir);
            ModelPart leg = MakePart(Primitive::Cylinder, mid * L, glm::vec3(0.035f, len, 0.035f) * L, 1, {}, "leg");
            // glm::rotation needs unit vectors. The 0.24 drop from hip to foot keeps len above
            // zero even when legLength is 0.
            leg.rotation = glm::rotation(glm::vec3(0, 1, 0), dir / len);  // the cylinder's axis from hip to foot
            leg.swing.axis = {0, 1, 0};
            leg.swing.degrees = s.stride;
            // The pivot is in the same scaled space as the position, so the leg turns about its
            // hip and not its middle.
            leg.swing.pivot = hip * L;
            // Tripod gait: front and back of one side step with the middle of the other.
            leg.swing.phase = ((k + (side > 0 ? 1 : 0)) % 2) * kPi;
            leg.swing.bob = bob * 0.5f;
            d.parts.push_back(leg);
        }
    }
    d.shadowRadius = 0.42f * L;
    return d;
}

glm::vec3 AntHatAnchor(const AntStyle& s) {
    // The head's half height is 0.135 of headSize, so 0.125 sinks the hat slightly into it. At
    // size and length 1 the anchor is at 0.485, under a head top of 0.495.
    return glm::vec3(0, 0.36f + 0.125f * s.headSize, 0.3f) * s.length;
}

namespace {
void HatParts(std::vector<ModelPart>& parts, HatKind kind, glm::vec3 at, int a, int b, float z) {
    auto add = [&](Primitive shape, glm::vec3 pos, glm::vec3 scale, int slot, glm::vec3 rot = {0, 0, 0}) {
        // z scales offsets and sizes about the hat's own base; the anchor is added unscaled, so
        // resizing a hat does not shift its base.
        parts.push_back(MakePart(shape, at + pos * z, scale * z, slot, rot, "hat"));
    };
    switch (kind) {
        case HatKind::TopHat:
            add(Primitive::Cylinder, {0, 0.03f, 0}, {1.3f, 0.06f, 1.3f}, a);
            add(Primitive::Cylinder, {0, 0.5f, 0}, {0.8f, 0.9f, 0.8f}, a);
            add(Primitive::Cylinder, {0, 0.16f, 0}, {0.82f, 0.16f, 0.82f}, b);
            break;
        case HatKind::Cap:
            add(Primitive::Hemisphere, {0, 0, 0}, {1, 0.9f, 1}, a);
            add(Primitive::Box, {0, 0.03f, 0.55f}, {0.7f, 0.05f, 0.5f}, b);
            break;
        case HatKind::Crown:
            add(Primitive::Cylinder, {0, 0.18f, 0}, {0.9f, 0.36f, 0.9f}, a);
            for (int i = 0; i < 5; ++i) {
                // Five steps of 72 degrees, with the first spike at +z, the side the ant faces.
                float ang = static_cast<float>(i) / 5 * 2 * kPi;
                add(Primitive::Cone, {std::sin(ang) * 0.36f, 0.5f, std::cos(ang) * 0.36f}, {0.22f, 0.3f, 0.22f}, a);
                add(Primitive::Sphere, {std::sin(ang) * 0.44f, 0.2f, std::cos(ang) * 0.44f}, glm::vec3(0.12f), b);
            }
            break;
        case HatKind::PartyCone:
            add(Primitive::Cone, {0, 0.55f, 0}, {0.7f, 1.1f, 0.7f}, a);
            add(Primitive::Sphere, {0, 1.12f, 0}, glm::vec3(0.25f), b);
            add(Primitive::Cylinder, {0, 0.3f, 0}, {0.56f, 0.1f, 0.56f}, b);
            break;
        case HatKind::Beanie:
            add(Primitive::Hemisphere, {0, 0, 0}, {1, 1.1f, 1}, a);
            add(Primitive::Cylinder, {0, 0.08f, 0}, {1.04f, 0.18f, 1.04f}, b);
            add(Primitive::Sphere, {0, 0.58f, 0}, glm::vec3(0.3f), b);
            break;
        case HatKind::Helmet:
            add(Primitive::Hemisphere, {0, -0.05f, 0}, {1.15f, 1.2f, 1.15f}, a);
            add(Primitive::Box, {0, 0.28f, 0}, {0.14f, 0.62f, 1.18f}, b, {0, 0, 0});
            break;
        case HatKind::Bow:
            // The opposite quarter turns point both cones inward, so their tips meet under the
            // knot.
            add(Primitive::Cone, {-0.3f, 0.12f, 0}, {0.4f, 0.5f, 0.4f}, a, {0, 0, -90});
            add(Primitive::Cone, {0.3f, 0.12f, 0}, {0.4f, 0.5f, 0.4f}, a, {0, 0, 90});
            add(Primitive::Sphere, {0, 0.12f, 0}, glm::vec3(0.22f), b);
            break;
    }
}
}  // namespace

ModelDescription Hat(const std::string& name, HatKind kind, Color main, Color accent, float size) {
    ModelDescription d;
    d.name = name;
    d.defaultColors = {main, accent};
    d.shadowRadius = 0;
    HatParts(d.parts, kind, {0, 0, 0}, 0, 1, size);
    return d;
}

// Anchor and size are in the target's model space. Missing colour slots are filled with white and
// existing ones are kept: firstSlot 4 on a four-colour ant grows the list to six.
void AddHat(ModelDescription& to, HatKind kind, glm::vec3 anchor, int firstSlot, float size) {
    // An index survives the vector's reallocation while parts are appended, where an iterator
    // would not.
    size_t before = to.parts.size();
    HatParts(to.parts, kind, anchor, firstSlot, firstSlot + 1, size);
    // A hat rides the body's bob so it stays on the head.
    float bob = 0;
    // With no "head" part the bob stays 0 and the hat is still; with several, the last one counts.
    for (auto& p : to.parts)
        if (p.name == "head") bob = p.swing.bob;
    for (size_t i = before; i < to.parts.size(); ++i) to.parts[i].swing.bob = bob;
    while (to.defaultColors.size() < static_cast<size_t>(firstSlot + 2)) to.defaultColors.push_back(Colors::white);
}

}  // namespace ModelKit
