#pragma once
// Skins and hats, described as procedural models (the model kit's ant and hat shapes).
#include <optional>
#include <string>

#include <glm/glm.hpp>

enum class HatShape { TOP_HAT, CAP, CROWN, PARTY_CONE, BEANIE, HELMET, BOW };

// An ant's look. The colours fill the kit's ant slots: body, legs and antennae, stripes, eyes.
struct SkinModel {
    glm::vec4 bodyColor{1.f};
    glm::vec4 legColor{1.f};
    glm::vec4 stripeColor{1.f};
    glm::vec4 eyeColor{1.f};
    int stripes = 0;          // rings round the abdomen, 0 to 4
    float length = 1.f;       // head to tail tip, model units
    float headSize = 1.f;     // multipliers of the standard proportions
    float abdomenSize = 1.f;
    float legLength = 1.f;
    bool antennae = true;
    bool bigEyes = false;

    bool operator==(const SkinModel&) const = default;
};

struct HatModel {
    HatShape shape = HatShape::PARTY_CONE;
    glm::vec4 color{1.f};
    glm::vec4 accentColor{1.f};
    float size = 0.4f;  // model units

    bool operator==(const HatModel&) const = default;
};

struct SkinData {
    std::string skinName;  // the key kept in the save record
    SkinModel prefab;

    bool operator==(const SkinData&) const = default;
};

struct HatData {
    std::string hatName;             // the key kept in the save record
    std::optional<HatModel> prefab;  // none: the hat shows nothing (authored hats always have one)

    bool operator==(const HatData&) const = default;
};

const char* HatShapeName(HatShape s);
