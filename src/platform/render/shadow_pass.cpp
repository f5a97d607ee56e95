// The shadow pass: a soft blob on the ground under every model that casts one.
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_util.h"

void Renderer::DrawShadows(const glm::mat4& vp) {
    if (shadows_.empty()) return;
    glUseProgram(shadowProg_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(quadVao_);
    gl::Upload(shadowVbo_, shadows_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadows_.size()));
    auto& s = gl::Stats();
    ++s.drawCalls;
    s.instances += static_cast<int>(shadows_.size());
    glDepthMask(GL_TRUE);
}
