// The model pass: every visible model part, one instanced draw per primitive shape, opaque first.
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/anim/animator.h"
#include "platform/render/gl_util.h"
#include "platform/ui/camera.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/visual_system.h"

namespace {
// Frustum planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a view-projection.
void FrustumPlanes(const glm::mat4& m, glm::vec4 out[6]) {
    // glm stores columns, so after the transpose t[i] is row i of the matrix. In clip space a
    // point is inside while -w <= x <= w, and likewise for y and z; row 3 plus row 0 is the x >=
    // -w side, row 3 minus row 0 the x <= w side.
    glm::mat4 t = glm::transpose(m);
    out[0] = t[3] + t[0];
    out[1] = t[3] - t[0];
    out[2] = t[3] + t[1];
    out[3] = t[3] - t[1];
    out[4] = t[3] + t[2];
    out[5] = t[3] - t[2];
    // With a normal of unit length the plane equation gives a distance in world units, which
    // CollectModels compares with a radius.
    for (int i = 0; i < 6; ++i) out[i] /= glm::length(glm::vec3(out[i]));
}
}  // namespace

// Sorts the visible parts by shape and opacity into batches_ and gathers the blob shadows. It must
// run before DrawModels, which only draws what is gathered here.
void Renderer::CollectModels(const Camera& cam) {
    for (auto& b : batches_) {
        b.opaque.clear();
        b.transparent.clear();
    }
    shadows_.clear();
    glm::vec4 planes[6];
    FrustumPlanes(cam.viewProjection(), planes);
    for (auto& ref : VisualSystem::Get().models()) {
        ModelRenderer* mr = ref.get();
        if (!mr->enabled || !mr->gameObject().activeInHierarchy()) continue;
        const ModelDescription* d = mr->description();
        if (!d || d->parts.empty()) continue;
        const Transform& t = mr->transform();
        glm::mat4 world = t.localToWorldMatrix();
        glm::vec3 pos(world[3]);
        // A mirrored axis has negative scale, hence abs; the largest axis keeps the sphere around
        // the whole model. Scale (1, -3, 2) with boundingRadius 0.5 gives radius 1.5.
        glm::vec3 ls = glm::abs(t.lossyScale());
        float maxScale = std::max({ls.x, ls.y, ls.z});
        float radius = d->boundingRadius * maxScale;
        bool visible = true;
        // A model is dropped only when its sphere lies wholly behind one plane, so one near a
        // corner of the view may be kept though it is out of sight. A dropped model casts no
        // shadow and does not look for its animator.
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), pos) + p.w < -radius) visible = false;
        if (!visible) {
            ++current_.culled;
            continue;
        }
        ++current_.models;
        float phase = mr->runPhase, amount = mr->runAmount;
        if (mr->useAnimator) {
            // Look at the first draw, then now and then: an animator may be added later.
            if (!mr->animator && (!mr->animatorSearched_ || (Time::frameCount + static_cast<int>(mr->gameObject().id() % 30)) % 30 == 0)) {
                // Adding the id to the frame count spreads the repeated searches over frames: id 7
                // searches on frames 23, 53 and 83. The flag is set even when nothing is found, so
                // the next frames wait for their turn.
                mr->animator.Reset(mr->GetComponentInParent<Animator>());
                mr->animatorSearched_ = true;
            }
            if (const Animator* an = mr->animator.get(); an && an->isActiveAndEnabled()) {
                const AnimPose& p = an->pose();
                // The pose counts its phase in cycles, so it is turned into radians here: 0.25
                // becomes about 1.57. The renderer's own runPhase is passed on as it is.
                phase = p.runPhase * 6.2831853f;
                amount = p.runWeight;
                // The tiny addend keeps normalize from dividing by zero when the model is scaled
                // to nothing.
                glm::vec3 fwd = glm::normalize(glm::vec3(world[2]) + glm::vec3(1e-9f));
                // Multiplied from the left, hop and lunge move the model in world units whatever
                // its scale. Fall and scale come from the right and so act in the model's own
                // space, about its origin; a fall of 1 is a quarter turn.
                world = glm::translate(glm::mat4(1), glm::vec3(0, p.hopHeight, 0) + fwd * p.lunge) * world;
                if (p.fall != 0) world = world * glm::rotate(glm::mat4(1), glm::radians(90.f) * p.fall, glm::vec3(0, 0, 1));
                if (p.scale != 1) world = world * glm::scale(glm::mat4(1), glm::vec3(p.scale));
            }
        }
        // pose_ is scratch space shared by the models, so the loop below copies its matrices into
        // the batches before the next model is posed.
        PoseModel(*d, world, phase, amount, pose_);
        for (size_t i = 0; i < d->parts.size(); ++i) {
            const ModelPart& part = d->parts[i];
            // A negative slot counts as slot 0. A slot beyond the renderer's own colours falls
            // back to the description's, then to white.
            const size_t slot = static_cast<size_t>(std::max(0, part.colorSlot));
            Color c = slot < mr->colors.size()          ? mr->colors[slot]
                      : slot < d->defaultColors.size()  ? d->defaultColors[slot]
                                                        : Colors::white;
            // The tint scales alpha too, so a tint alpha of 0.5 moves otherwise opaque parts into
            // the transparent list.
            c *= mr->tint;
            auto& batch = batches_[static_cast<int>(part.shape)];
            (c.a < 0.999f ? batch.transparent : batch.opaque).push_back({pose_[i], c});
        }
        if (mr->castShadow && d->shadowRadius > 0) {
            // pos was read before the animation was applied, so a hop does not fade or move the
            // shadow. The shadow fades with height: full at or below the ground, half at 1.5 and
            // gone at 3.
            float height = pos.y - groundHeight;
            float alpha = std::clamp(1 - height / 3.f, 0.f, 1.f) * shadowStrength * std::clamp(mr->tint.a, 0.f, 1.f);
            // Shadows that would hardly show are left out. The others lie slightly above
            // groundHeight, to keep from depth fighting with a surface at that height.
            if (alpha > 0.01f)
                shadows_.push_back({glm::vec4(pos.x, groundHeight + 0.015f, pos.z, d->shadowRadius * std::max(ls.x, ls.z)),
                                    glm::vec4(alpha, 0, 0, 0)});
        }
    }
}

// Relies on the program, blending and depth mask set by DrawModels. Both passes reuse a shape's
// instance buffer, so each list is uploaded right before its own draw.
void Renderer::DrawBatches(bool transparent) {
    for (auto& b : batches_) {
        auto& list = transparent ? b.transparent : b.opaque;
        if (list.empty()) continue;
        glBindVertexArray(b.vao);
        gl::Upload(b.instanceVbo, list);
        gl::DrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, static_cast<GLsizei>(list.size()));
    }
}

// Opaque parts go first and fill the depth buffer, then shadows blend over them, then transparent
// parts blend over both.
void Renderer::DrawModels(const Camera& cam) {
    glm::mat4 vp = cam.viewProjection();
    glm::vec3 camPos = cam.transform().position();
    glUseProgram(meshProg_);
    glUniformMatrix4fv(glGetUniformLocation(meshProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    // A zero vector cannot be normalized, so an unset direction shines straight down.
    glm::vec3 l = glm::length(lightDirection) > 0 ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    glUniform3fv(glGetUniformLocation(meshProg_, "u_lightDir"), 1, glm::value_ptr(l));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_lightColor"), 1, glm::value_ptr(glm::vec3(lightColor)));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_sky"), 1, glm::value_ptr(glm::vec3(skyAmbient)));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_ground"), 1, glm::value_ptr(glm::vec3(groundAmbient)));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_camPos"), 1, glm::value_ptr(camPos));
    glUniform1f(glGetUniformLocation(meshProg_, "u_tiles"), groundTiles);
    glUniform1f(glGetUniformLocation(meshProg_, "u_grain"), groundGrain);
    glUniform1f(glGetUniformLocation(meshProg_, "u_groundY"), groundHeight);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawBatches(false);
    DrawShadows(vp);
    // The shadow pass may leave another program bound. The uniforms set above belong to meshProg_
    // and need no second upload.
    glUseProgram(meshProg_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent parts hide behind opaque ones but not behind each other, since they write no
    // depth.
    glDepthMask(GL_FALSE);
    DrawBatches(true);
    glDepthMask(GL_TRUE);
}
