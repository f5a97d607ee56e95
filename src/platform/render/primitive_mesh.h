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
    std::vector<glm::vec3> normals;  // one a position where the mesh has them (FlatFaces), else none
};

MeshData BuildPrimitiveMesh(Primitive p);
// The same triangles with corners of their own, each carrying its face's outward normal (a face of no
// area gets straight up), for a shader that lights a face at a time from its corners.
MeshData FlatFaces(const MeshData& mesh);
