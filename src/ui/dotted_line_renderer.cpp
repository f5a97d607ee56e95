#include "ui/dotted_line_renderer.h"

#include "platform/ui/line_renderer.h"

void DottedLineRenderer::Start() { lineRenderer.Reset(GetComponent<LineRenderer>()); }

void DottedLineRenderer::Update() {
    LineRenderer* line = lineRenderer.get();
    // A line of no width shows no dots; keep the last tiling rather than an infinite scale.
    if (!line || !(line->startWidth > 0.f)) return;
    line->textureScale = glm::vec2(1.f / line->startWidth, 1.f);
}
