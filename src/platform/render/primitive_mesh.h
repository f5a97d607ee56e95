#pragma once
// The unit meshes behind the model parts (sizes as in model.h), positions only: the shader lights
// each face flat, which gives the low-poly look and saves the normals.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/model.h"

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<uint16_t> indices;  // counter-clockwise seen from outside
};

MeshData BuildPrimitiveMesh(Primitive p);
