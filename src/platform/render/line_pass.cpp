// The line pass: every line renderer as a strip of quads in world space.
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_util.h"
#include "platform/ui/camera.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/visual_system.h"

// Rebuilds lineVerts_ from the registered lines on each call and draws them together in one call.
// A line with fewer than two points has no segment and is passed over.
void Renderer::DrawLines(const Camera& cam) {
    lineVerts_.clear();
    glm::vec3 camPos = cam.transform().position();
    for (auto& ref : VisualSystem::Get().lines()) {
        const LineRenderer* lr = ref.get();
        if (!lr->enabled || lr->positionCount() < 2 || !lr->gameObject().activeInHierarchy()) continue;
        // The pattern travels in each vertex, so lines with different textures can share the one
        // draw call.
        const float pattern = lr->texture == LineTexture::Dots ? 1.f : lr->texture == LineTexture::Dashes ? 2.f : 0.f;
        const int n = lr->positionCount();
        float total = 0;
        // Width and colour blend by the share of length covered, so the total must be known before
        // the first quad. With points at 0, 1 and 4 along a straight line, the middle one gets t =
        // 0.25, not 0.5.
        for (int i = 1; i < n; ++i) total += glm::distance(lr->WorldPoint(i - 1), lr->WorldPoint(i));
        float run = 0;
        for (int i = 1; i < n; ++i) {
            glm::vec3 a = lr->WorldPoint(i - 1), b = lr->WorldPoint(i);
            glm::vec3 dir = b - a;
            float len = glm::length(dir);
            // Repeated points give no direction, and dir / len below would divide by zero.
            if (len < 1e-5f) continue;
            glm::vec3 view = glm::normalize(camPos - (a + b) * 0.5f);
            // Perpendicular to both the segment and the view, so the quad turns its broad side to
            // the camera. It shrinks to nothing when the segment points straight at the camera,
            // and normalizing it then would give NaN.
            glm::vec3 side = glm::cross(dir / len, view);
            if (glm::length(side) < 1e-5f) continue;
            side = glm::normalize(side);
            float t0 = total > 0 ? run / total : 0, t1 = total > 0 ? (run + len) / total : 1;
            float w0 = glm::mix(lr->startWidth, lr->endWidth, t0) * 0.5f, w1 = glm::mix(lr->startWidth, lr->endWidth, t1) * 0.5f;
            Color c0 = glm::mix(lr->startColor, lr->endColor, t0), c1 = glm::mix(lr->startColor, lr->endColor, t1);
            // Unlike t, u counts world length, so a pattern keeps its size on long lines: with
            // scale 2 and no offset, the stretch from 1 to 1.5 gets u 2 to 3.
            float u0 = run * lr->textureScale.x + lr->textureOffset.x, u1 = (run + len) * lr->textureScale.x + lr->textureOffset.x;
            LineVertex v[4] = {{a - side * w0, c0, {u0, 0}, pattern},
                               {a + side * w0, c0, {u0, 1}, pattern},
                               {b + side * w1, c1, {u1, 1}, pattern},
                               {b - side * w1, c1, {u1, 0}, pattern}};
            lineVerts_.insert(lineVerts_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
            run += len;
        }
    }
    if (lineVerts_.empty()) return;
    glUseProgram(lineProg_);
    glUniformMatrix4fv(glGetUniformLocation(lineProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(cam.viewProjection()));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The quads are still tested against the scene's depth but do not write it, so lines and
    // particles drawn later can blend over them.
    glDepthMask(GL_FALSE);
    glBindVertexArray(lineVao_);
    gl::Upload(lineVbo_, lineVerts_);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVerts_.size()));
    glDepthMask(GL_TRUE);
}
