/*
 * Builds the low-poly unit shapes as indexed triangles and can split a finished mesh into
 * separately lit faces. BuildPrimitiveMesh picks the shape; Revolve and Box generate its surface,
 * and Cap closes the open ends of a revolved one. They append to one MeshData through small
 * helpers that return or take point indices. The winding is counter-clockwise seen from outside
 * throughout, and both the renderer's face culling and the normals of FlatFaces depend on it.
 */
#include "platform/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265f;

// Returns the new point's index for use in triangles. Indices have 16 bits, so a mesh must stay
// within 65536 positions.
uint16_t Add(MeshData& m, glm::vec3 p) {
    m.positions.push_back(p);
    return static_cast<uint16_t>(m.positions.size() - 1);
}
void Tri(MeshData& m, uint16_t a, uint16_t b, uint16_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
// Takes the corners in order around the edge and splits along a-c, so both triangles keep the
// quad's winding.
void Quad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Tri(m, a, b, c);
    Tri(m, a, c, d);
}

// A latitude-longitude surface of revolution about Y: profile gives (radius, y) for v in 0..1 from
// bottom to top; the poles collapse to one point each.
MeshData Revolve(int sides, int rings, auto profile) {
    MeshData m;
    // One more row of points than there are rings, and no doubled column at the seam: 12 sides and
    // 8 rings give 9 * 12 = 108 points.
    for (int r = 0; r <= rings; ++r) {
        glm::vec2 ry = profile(static_cast<float>(r) / static_cast<float>(rings));
        for (int s = 0; s < sides; ++s) {
            float a = static_cast<float>(s) / static_cast<float>(sides) * 2 * kPi;
            // The minus on z makes the angle run counter-clockwise seen from above, which is what
            // turns the quads below outward.
            Add(m, {ry.x * std::cos(a), ry.y, -ry.x * std::sin(a)});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            // The modulo closes the surface: with 12 sides, side 11 joins back to point 0 of its
            // row.
            auto i = [&](int rr, int ss) { return static_cast<uint16_t>(rr * sides + (ss % sides)); };
            uint16_t a = i(r, s), b = i(r, s + 1), c = i(r + 1, s + 1), d = i(r + 1, s);
            // Where a row shrinks to a pole, two corners of the quad coincide and one triangle
            // would have no area, so only the other is kept. The sphere thus has 12 + 6 * 24 + 12
            // = 168 triangles.
            glm::vec2 lo = profile(static_cast<float>(r) / static_cast<float>(rings));
            glm::vec2 hi = profile(static_cast<float>(r + 1) / static_cast<float>(rings));
            if (lo.x < 1e-6f) Tri(m, a, c, d);        // bottom pole
            else if (hi.x < 1e-6f) Tri(m, a, b, c);   // top pole
            else Quad(m, a, b, c, d);
        }
    return m;
}

// A fan around a centre point, with rim points of its own at the same angles as Revolve's. The
// number of sides must match the surface it closes, or the edges will not meet.
void Cap(MeshData& m, int sides, float y, float radius, bool up) {
    uint16_t c = Add(m, {0, y, 0});
    uint16_t first = static_cast<uint16_t>(m.positions.size());
    for (int s = 0; s < sides; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(sides) * 2 * kPi;
        Add(m, {radius * std::cos(a), y, -radius * std::sin(a)});
    }
    for (int s = 0; s < sides; ++s) {
        uint16_t a = static_cast<uint16_t>(first + s), b = static_cast<uint16_t>(first + (s + 1) % sides);
        if (up) Tri(m, c, a, b);
        else Tri(m, c, b, a);
    }
}

MeshData Box(float bevel) {
    MeshData m;
    const float h = 0.5f - bevel;
    // The bevelled grid has extra lines near the edges, where the surface bends. A bevel of 0.12
    // gives h = 0.38 and lines at 0.38, 0.452 and 0.5 on either side, so 25 quads a face; without
    // a bevel one quad is enough.
    std::vector<float> g = bevel > 0 ? std::vector<float>{-0.5f, -h - bevel * 0.6f, -h, h, h + bevel * 0.6f, 0.5f}
                                     : std::vector<float>{-0.5f, 0.5f};
    const int n = static_cast<int>(g.size());
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.f, 1.f}) {
            // Each face has its own block of points, and the grid indices below count from its
            // start.
            uint16_t base = static_cast<uint16_t>(m.positions.size());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    glm::vec3 p;
                    p[axis] = 0.5f * sign;
                    p[(axis + 1) % 3] = g[static_cast<size_t>(i)];
                    p[(axis + 2) % 3] = g[static_cast<size_t>(j)];
                    if (bevel > 0) {
                        // Moves the point to the bevel distance from the nearest spot of an inner
                        // cube, which rounds edges and corners and leaves the middle flat. With
                        // bevel 0.12, (0.5, 0.5, 0) has its inner point at (0.38, 0.38, 0) and
                        // ends near (0.465, 0.465, 0). One coordinate is at 0.5, outside the inner
                        // cube, so the vector is not zero.
                        glm::vec3 inner = glm::clamp(p, glm::vec3(-h), glm::vec3(h));
                        p = inner + bevel * glm::normalize(p - inner);
                    }
                    Add(m, p);
                }
            for (int i = 0; i + 1 < n; ++i)
                for (int j = 0; j + 1 < n; ++j) {
                    auto id = [&](int a, int b) { return static_cast<uint16_t>(base + a * n + b); };
                    // (axis+1, axis+2) is a right-handed pair with the axis, so this winds outward on +.
                    if (sign > 0) Quad(m, id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
                    else Quad(m, id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i + 1, j));
                }
        }
    return m;
}
}  // namespace

// Count is no shape; it and values outside the enum get the plain box.
MeshData BuildPrimitiveMesh(Primitive p) {
    switch (p) {
        case Primitive::Box: return Box(0);
        case Primitive::RoundedBox: return Box(0.12f);
        case Primitive::Sphere:
            return Revolve(12, 8, [](float v) {
                // v from 0 to 1 becomes an angle from -90 to 90 degrees, so the rings are evenly
                // spaced along the arc, not in height.
                float a = (v - 0.5f) * kPi;
                return glm::vec2(0.5f * std::cos(a), 0.5f * std::sin(a));
            });
        case Primitive::Hemisphere: {
            MeshData m = Revolve(12, 4, [](float v) {
                float a = v * kPi * 0.5f;
                return glm::vec2(0.5f * std::cos(a), 0.5f * std::sin(a));
            });
            // The dome stands on y = 0 and is open below, so a downward cap closes it.
            Cap(m, 12, 0, 0.5f, false);
            return m;
        }
        case Primitive::Cylinder: {
            MeshData m = Revolve(12, 1, [](float v) { return glm::vec2(0.5f, v - 0.5f); });
            Cap(m, 12, -0.5f, 0.5f, false);
            Cap(m, 12, 0.5f, 0.5f, true);
            return m;
        }
        case Primitive::Cone: {
            // The radius reaches zero at the top, which Revolve treats as a pole, so only the base
            // needs a cap.
            MeshData m = Revolve(12, 1, [](float v) { return glm::vec2(0.5f * (1 - v), v - 0.5f); });
            Cap(m, 12, -0.5f, 0.5f, false);
            return m;
        }
        case Primitive::Capsule:
            return Revolve(12, 10, [](float v) {
                // Five rings per hemisphere cap; the straight middle spans y -0.5..0.5.
                if (v <= 0.5f) {
                    // The lower half turns v 0..0.5 into -90..0 degrees, from the tip at y = -1 to
                    // the full radius at y = -0.5.
                    float a = (v / 0.5f - 1) * kPi * 0.5f;
                    return glm::vec2(0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a));
                }
                float a = ((v - 0.5f) / 0.5f) * kPi * 0.5f;
                return glm::vec2(0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
            });
        case Primitive::Count: break;
    }
    return Box(0);
}

MeshData FlatFaces(const MeshData& mesh) {
    MeshData out;
    out.positions.reserve(mesh.indices.size());
    out.normals.reserve(mesh.indices.size());
    out.indices.reserve(mesh.indices.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                        c = mesh.positions[mesh.indices[t + 2]];
        // The winding makes this product point outward. Its length is twice the triangle's area,
        // so a sliver of almost none is caught before the division.
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        const glm::vec3 normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        for (const glm::vec3& p : {a, b, c}) {
            // Taken before the point is added, so it is that point's own index. The indices just
            // count up, but they let the same indexed draw serve shared and split corners.
            out.indices.push_back(static_cast<uint16_t>(out.positions.size()));
            out.positions.push_back(p);
            out.normals.push_back(normal);
        }
    }
    return out;
}
