/*
 * Registers each line with VisualSystem and handles indexed access to its points.
 */
#include "platform/ui/line_renderer.h"

#include "platform/ui/visual_system.h"

LineRenderer::LineRenderer() { VisualSystem::Get().Register(*this); }

void LineRenderer::SetPosition(int i, const glm::vec3& p) {
    if (i < 0) return;
    // Skipped points become zero: writing index 3 of an empty list leaves 0 to 2 at the origin.
    if (static_cast<size_t>(i) >= positions.size()) positions.resize(static_cast<size_t>(i) + 1);
    positions[static_cast<size_t>(i)] = p;
}

glm::vec3 LineRenderer::WorldPoint(int i) const {
    glm::vec3 p = positions.at(static_cast<size_t>(i));
    return useWorldSpace ? p : transform().TransformPoint(p);
}
