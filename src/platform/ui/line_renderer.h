#pragma once
// A line through world points, drawn as a flat ribbon facing the camera. The dotted texture repeats
// every 1 / textureScale.x world units along the line (a scale of 1 / width keeps round dots round).
//   line.SetPositions({a, b}); line.startWidth = line.endWidth = 0.25f; line.texture = LineTexture::Dots;
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/ui/ui_types.h"

enum class LineTexture { Solid, Dots, Dashes };

class LineRenderer : public Component {
public:
    LineRenderer();

    std::vector<glm::vec3> positions;
    bool useWorldSpace = true;  // false: points are in the Transform's local space
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Colors::white, endColor = Colors::white;
    LineTexture texture = LineTexture::Solid;
    glm::vec2 textureScale{1, 1};   // the material's main texture scale
    glm::vec2 textureOffset{0, 0};  // scrolls the pattern along the line
    bool enabled = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    void SetPosition(int i, const glm::vec3& p);  // grows the list when i is past its end
    glm::vec3 GetPosition(int i) const { return positions.at(static_cast<size_t>(i)); }
    void SetPositions(std::vector<glm::vec3> ps) { positions = std::move(ps); }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(Color c) { startColor = endColor = c; }
    // Points in world space, whichever space they were given in.
    glm::vec3 WorldPoint(int i) const;
};
