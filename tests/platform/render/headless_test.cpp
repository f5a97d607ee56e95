#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"

// Without a window there is no renderer, and a scene full of visuals runs the same.
TEST(HeadlessTwin, NoWindowMeansNoRendererAndNothingElseChanges) {
    Engine::Reset();
    ModelLibrary::Get().Register(ModelKit::Ground("h_ground", 1, Colors::white, Colors::black));
    Engine::Get().CreateObject("Ground").AddComponent<ModelRenderer>().model = "h_ground";
    auto& ps = Engine::Get().CreateObject("Fx").AddComponent<ParticleSystem>();
    ps.bursts = {{0, 5}};
    ps.Play();
    GameObject& canvas = UIFactory::CreateCanvas("HUD");
    int clicks = 0;
    UIFactory::CreateButton(canvas.transform(), "Go", "Go", Colors::white).onClick = [&] { ++clicks; };
    for (int i = 0; i < 10; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(Renderer::Active(), nullptr);
    EXPECT_EQ(Engine::Get().FindSystem<Renderer>(), nullptr);
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_TRUE(UISystem::Get().Click("Go"));
    EXPECT_EQ(clicks, 1);
    Engine::Reset();
}

// The meshes with a normal a corner, for lighting a face at a time: every shape keeps its triangles in
// their order and winding, each corner with its face's unit normal, outward by the winding.
TEST(PrimitiveMesh, FlatFacesKeepEachTriangleWithItsFaceNormal) {
    for (int p = 0; p < static_cast<int>(Primitive::Count); ++p) {
        const MeshData mesh = BuildPrimitiveMesh(static_cast<Primitive>(p));
        const MeshData flat = FlatFaces(mesh);
        ASSERT_EQ(flat.indices.size(), mesh.indices.size()) << p;
        ASSERT_EQ(flat.positions.size(), mesh.indices.size()) << p << ": a corner of its own each";
        ASSERT_EQ(flat.normals.size(), flat.positions.size()) << p;
        EXPECT_LE(flat.positions.size(), 65536u) << p << ": 16-bit indices";
        for (size_t i = 0; i < flat.indices.size(); ++i) {
            ASSERT_EQ(flat.indices[i], i);
            EXPECT_EQ(flat.positions[i], mesh.positions[mesh.indices[i]]) << p << " corner " << i;
        }
        for (size_t t = 0; t < flat.positions.size(); t += 3) {
            const glm::vec3 a = flat.positions[t], b = flat.positions[t + 1], c = flat.positions[t + 2];
            const glm::vec3 n = flat.normals[t];
            EXPECT_NEAR(glm::length(n), 1.f, 1e-5f) << p << " face " << t / 3;
            EXPECT_EQ(flat.normals[t + 1], n);
            EXPECT_EQ(flat.normals[t + 2], n);
            const glm::vec3 area = glm::cross(b - a, c - a);
            if (glm::length(area) > 1e-9f) {
                EXPECT_GT(glm::dot(area, n), 0.f) << p << " face " << t / 3 << " turns with its winding";
            }
        }
    }
}
