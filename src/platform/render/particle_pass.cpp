// The particle pass: every live particle as a camera-facing quad. A system drawn in front of a UI
// element waits for the UI pass, which calls back here at that element's place in its draw list.
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_util.h"
#include "platform/ui/camera.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/visual_system.h"

// Only gathers instances into particles_; nothing is drawn until FlushParticles, so several
// systems can share one draw.
void Renderer::AppendParticles(const ParticleSystem& ps) {
    const bool local = !ps.simulateInWorldSpace;
    // Sent as a float beside the rotation, so particles of different looks fit into the same draw.
    const float look = static_cast<float>(static_cast<int>(ps.look));
    for (const Particle& p : ps.particles()) {
        // Only the position goes through the system's transform; p.size is used as it stands, so
        // scaling the object spreads the particles without enlarging them.
        glm::vec3 pos = local ? ps.transform().TransformPoint(p.position) : p.position;
        Color c = p.color;
        // Alpha falls in a straight line over the lifetime: at age 1.5 of 2, a quarter is left.
        if (ps.fadeOut) c.a *= 1 - std::clamp(p.age / p.lifetime, 0.f, 1.f);
        particles_.push_back({glm::vec4(pos, p.size), c, glm::vec4(p.rotation, look, 0, 0)});
    }
}

void Renderer::DrawParticles(const Camera& cam) {
    particles_.clear();
    uiParticles_.clear();
    for (auto& ref : VisualSystem::Get().particleSystems()) {
        const ParticleSystem* ps = ref.get();
        if (!ps->enabled || ps->particles().empty() || !ps->gameObject().activeInHierarchy()) continue;
        if (const GameObject* anchor = ps->inFrontOf.get()) {
            // OnEndOfFrame hands the address of this entry to a draw list, so uiParticles_ must
            // stay unchanged until that list has been rendered.
            uiParticles_.push_back({this, anchor, ps});
            continue;
        }
        AppendParticles(*ps);
    }
    FlushParticles(cam);
}

// Draws what was gathered and empties the list, so the next UI callback starts without these
// particles.
void Renderer::FlushParticles(const Camera& cam) {
    if (particles_.empty()) return;
    // The camera's right and up axes in world space span each quad, which therefore lies parallel
    // to the image plane.
    glm::mat3 rot = glm::mat3_cast(cam.transform().rotation());
    glUseProgram(particleProg_);
    glUniformMatrix4fv(glGetUniformLocation(particleProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(cam.viewProjection()));
    glUniform3fv(glGetUniformLocation(particleProg_, "u_right"), 1, glm::value_ptr(rot * glm::vec3(1, 0, 0)));
    glUniform3fv(glGetUniformLocation(particleProg_, "u_up"), 1, glm::value_ptr(rot * glm::vec3(0, 1, 0)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    gl::Upload(particleVbo_, particles_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    // The draw above calls GL directly, so it is counted by hand.
    auto& s = gl::Stats();
    ++s.drawCalls;
    s.instances += static_cast<int>(particles_.size());
    glDepthMask(GL_TRUE);
    particles_.clear();
}

// Runs inside ImGuiGL::Render when it reaches the callback's command. The function has no object
// of its own, so the renderer comes from the entry.
void Renderer::DrawUIParticles(const ImDrawList*, const ImDrawCmd* cmd) {
    const auto* entry = static_cast<const UIParticles*>(cmd->UserCallbackData);
    Camera* cam = Camera::main();
    if (!entry || !cam) return;
    Renderer& r = *entry->renderer;
    // Over the UI drawn so far, whatever the depth buffer holds from the scene.
    glDisable(GL_DEPTH_TEST);
    // The clip rectangle of an earlier UI command would otherwise cut off the particles.
    glDisable(GL_SCISSOR_TEST);
    r.AppendParticles(*entry->system);
    r.FlushParticles(*cam);
    // FlushParticles leaves depth writes on, so they go off again for the rest of the UI; OnRender
    // turns them on before its next clear.
    glDepthMask(GL_FALSE);
}
