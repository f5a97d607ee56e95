#include "platform/render/renderer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/render/gl_util.h"
#include "platform/render/imgui_gl.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/stb_impl.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/visual_system.h"

namespace {
const char* kMeshVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 i_m0;
layout(location = 2) in vec4 i_m1;
layout(location = 3) in vec4 i_m2;
layout(location = 4) in vec4 i_m3;
layout(location = 5) in vec4 i_color;
uniform mat4 u_viewProj;
out vec3 v_world;
out vec4 v_color;
void main() {
    vec4 w = mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_color = i_color;
    gl_Position = u_viewProj * w;
}
)";
// Faces are lit flat from the screen-space derivatives of the world position: the low-poly look
// without normals in the vertex data.
const char* kMeshFS = R"(
in vec3 v_world;
in vec4 v_color;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_camPos;
uniform float u_tiles;
out vec4 o_color;
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    if (dot(n, u_camPos - v_world) < 0.0) n = -n;
    float diff = max(dot(n, -u_lightDir), 0.0);
    vec3 amb = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    vec3 c = v_color.rgb * (amb + u_lightColor * diff);
    // A faint checker on level ground shows movement over large flat areas.
    if (n.y > 0.95) {
        vec2 cell = floor(v_world.xz * 0.5);
        c *= 1.0 - u_tiles * mod(cell.x + cell.y, 2.0);
    }
    o_color = vec4(c, v_color.a);
}
)";
const char* kShadowVS = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_posRadius;
layout(location = 2) in vec4 i_alpha;
uniform mat4 u_viewProj;
out vec2 v_uv;
out float v_alpha;
void main() {
    v_uv = a_corner;
    v_alpha = i_alpha.x;
    vec3 w = vec3(i_posRadius.x + a_corner.x * i_posRadius.w, i_posRadius.y, i_posRadius.z + a_corner.y * i_posRadius.w);
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";
const char* kShadowFS = R"(
in vec2 v_uv;
in float v_alpha;
out vec4 o_color;
void main() {
    float d = length(v_uv);
    o_color = vec4(0.0, 0.0, 0.0, v_alpha * (1.0 - smoothstep(0.45, 1.0, d)));
}
)";
const char* kLineVS = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_pattern;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec2 v_uv;
out float v_pattern;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    v_pattern = a_pattern;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";
const char* kLineFS = R"(
in vec4 v_color;
in vec2 v_uv;
in float v_pattern;
out vec4 o_color;
void main() {
    float a = 1.0;
    if (v_pattern > 1.5) {
        a = step(fract(v_uv.x), 0.6);
    } else if (v_pattern > 0.5) {
        vec2 p = vec2(fract(v_uv.x) - 0.5, v_uv.y - 0.5);
        a = 1.0 - smoothstep(0.32, 0.42, length(p));
    }
    if (a < 0.01) discard;
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";
const char* kParticleVS = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_posSize;
layout(location = 2) in vec4 i_color;
layout(location = 3) in vec4 i_rotLook;
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_uv;
out vec4 v_color;
out float v_look;
void main() {
    float c = cos(i_rotLook.x), s = sin(i_rotLook.x);
    vec2 k = a_corner;
    if (i_rotLook.y > 1.5) k.y *= 0.55;
    vec2 r = vec2(k.x * c - k.y * s, k.x * s + k.y * c);
    vec3 w = i_posSize.xyz + (u_right * r.x + u_up * r.y) * i_posSize.w * 0.5;
    v_uv = a_corner;
    v_look = i_rotLook.y;
    // Confetti catches the light as it turns.
    v_color = i_rotLook.y > 1.5 ? vec4(i_color.rgb * (0.65 + 0.35 * abs(c)), i_color.a) : i_color;
    gl_Position = u_viewProj * vec4(w, 1.0);
}
)";
const char* kParticleFS = R"(
in vec2 v_uv;
in vec4 v_color;
in float v_look;
out vec4 o_color;
void main() {
    float a = 1.0;
    if (v_look < 0.5) a = 1.0 - smoothstep(0.75, 1.0, length(v_uv));
    if (a < 0.01) discard;
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

template <class T> void Upload(GLuint vbo, const std::vector<T>& v) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(T)), v.data(), GL_STREAM_DRAW);
}

void InstanceAttrib(GLuint index, GLint size, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    glVertexAttribDivisor(index, 1);
}

// Frustum planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a view-projection.
void FrustumPlanes(const glm::mat4& m, glm::vec4 out[6]) {
    glm::mat4 t = glm::transpose(m);
    out[0] = t[3] + t[0];
    out[1] = t[3] - t[0];
    out[2] = t[3] + t[1];
    out[3] = t[3] - t[1];
    out[4] = t[3] + t[2];
    out[5] = t[3] - t[2];
    for (int i = 0; i < 6; ++i) out[i] /= glm::length(glm::vec3(out[i]));
}
}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() { ReleaseGL(); }

Renderer* Renderer::Active() {
    Renderer* r = Engine::Get().FindSystem<Renderer>();
    return r && r->ready() ? r : nullptr;
}

bool Renderer::Init(bool es, std::string* error) {
    ReleaseGL();
    es_ = es;
    std::string err;
    meshProg_ = gl::BuildProgram(es, kMeshVS, kMeshFS, &err);
    if (meshProg_) shadowProg_ = gl::BuildProgram(es, kShadowVS, kShadowFS, &err);
    if (shadowProg_) lineProg_ = gl::BuildProgram(es, kLineVS, kLineFS, &err);
    if (lineProg_) particleProg_ = gl::BuildProgram(es, kParticleVS, kParticleFS, &err);
    if (!particleProg_) {
        if (error) *error = "shader: " + err;
        ReleaseGL();
        return false;
    }

    for (int p = 0; p < static_cast<int>(Primitive::Count); ++p) {
        MeshData mesh = BuildPrimitiveMesh(static_cast<Primitive>(p));
        MeshBatch& b = batches_[p];
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ebo);
        glGenBuffers(1, &b.instanceVbo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(glm::vec3)), mesh.positions.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)), mesh.indices.data(),
                     GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(mesh.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
        for (int c = 0; c < 4; ++c)
            InstanceAttrib(static_cast<GLuint>(1 + c), 4, sizeof(Instance), offsetof(Instance, model) + sizeof(glm::vec4) * static_cast<size_t>(c));
        InstanceAttrib(5, 4, sizeof(Instance), offsetof(Instance, color));
    }

    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenBuffers(1, &quadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);

    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &shadowVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    InstanceAttrib(1, 4, sizeof(ShadowInstance), offsetof(ShadowInstance, posRadius));
    InstanceAttrib(2, 4, sizeof(ShadowInstance), offsetof(ShadowInstance, alpha));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    InstanceAttrib(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, posSize));
    InstanceAttrib(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color));
    InstanceAttrib(3, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, rotLook));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    auto lineAttrib = [](GLuint i, GLint n, size_t off) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(off));
    };
    lineAttrib(0, 3, offsetof(LineVertex, pos));
    lineAttrib(1, 4, offsetof(LineVertex, color));
    lineAttrib(2, 2, offsetof(LineVertex, uv));
    lineAttrib(3, 1, offsetof(LineVertex, pattern));
    glBindVertexArray(0);

    // Dear ImGui: fonts and draw lists only; the UI tree is ours, not ImGui windows.
    atlas_ = std::make_unique<ImFontAtlas>();
    fonts_ = std::make_unique<FontSet>();
    if (!fonts_->Load(*atlas_, &err)) {
        if (error) *error = err;
        ReleaseGL();
        return false;
    }
    imgui_ = ImGui::CreateContext(atlas_.get());
    ImGui::SetCurrentContext(imgui_);
    ImGui::GetIO().IniFilename = nullptr;
    imguiGL_ = std::make_unique<ImGuiGL>();
    if (!imguiGL_->Init(es, &err)) {
        if (error) *error = "ui shader: " + err;
        ReleaseGL();
        return false;
    }
    drawShared_ = std::make_unique<ImDrawListSharedData>();
    drawShared_->Font = fonts_->regular();
    drawShared_->FontSize = fonts_->regular()->FontSize;
    drawShared_->TexUvWhitePixel = atlas_->TexUvWhitePixel;
    drawShared_->TexUvLines = atlas_->TexUvLines;
    drawShared_->SetCircleTessellationMaxError(0.3f);
    drawShared_->InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                                ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    for (int i = 0; i < 4; ++i) lists_.push_back(std::make_unique<ImDrawList>(drawShared_.get()));
    painter_ = std::make_unique<UIPainter>(*fonts_);
    ready_ = true;
    return true;
}

void Renderer::ReleaseGL() {
    // Nothing was made, or the GL objects went already: no GL call without a context.
    bool hadGL = meshProg_ || ready_;
    if (imguiGL_) imguiGL_->Shutdown();
    imguiGL_.reset();
    lists_.clear();
    drawShared_.reset();
    painter_.reset();
    if (imgui_) {
        ImGui::DestroyContext(imgui_);
        imgui_ = nullptr;
    }
    fonts_.reset();
    atlas_.reset();
    if (hadGL) {
        for (auto& b : batches_) {
            GLuint bufs[3] = {b.vbo, b.ebo, b.instanceVbo};
            glDeleteBuffers(3, bufs);
            glDeleteVertexArrays(1, &b.vao);
            b = MeshBatch{};
        }
        GLuint bufs[5] = {quadVbo_, shadowVbo_, particleVbo_, lineVbo_, 0};
        glDeleteBuffers(4, bufs);
        GLuint vaos[3] = {quadVao_, particleVao_, lineVao_};
        glDeleteVertexArrays(3, vaos);
        for (GLuint p : {meshProg_, shadowProg_, lineProg_, particleProg_})
            if (p) glDeleteProgram(p);
    }
    meshProg_ = shadowProg_ = lineProg_ = particleProg_ = 0;
    quadVao_ = quadVbo_ = shadowVbo_ = particleVao_ = particleVbo_ = lineVao_ = lineVbo_ = 0;
    ready_ = false;
}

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
        glm::vec3 ls = glm::abs(t.lossyScale());
        float maxScale = std::max({ls.x, ls.y, ls.z});
        float radius = d->boundingRadius * maxScale;
        bool visible = true;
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
                mr->animator.Reset(mr->GetComponentInParent<Animator>());
                mr->animatorSearched_ = true;
            }
            if (const Animator* an = mr->animator.get(); an && an->isActiveAndEnabled()) {
                const AnimPose& p = an->pose();
                phase = p.runPhase * 6.2831853f;
                amount = p.runWeight;
                glm::vec3 fwd = glm::normalize(glm::vec3(world[2]) + glm::vec3(1e-9f));
                world = glm::translate(glm::mat4(1), glm::vec3(0, p.hopHeight, 0) + fwd * p.lunge) * world;
                if (p.fall != 0) world = world * glm::rotate(glm::mat4(1), glm::radians(90.f) * p.fall, glm::vec3(0, 0, 1));
                if (p.scale != 1) world = world * glm::scale(glm::mat4(1), glm::vec3(p.scale));
            }
        }
        PoseModel(*d, world, phase, amount, pose_);
        for (size_t i = 0; i < d->parts.size(); ++i) {
            const ModelPart& part = d->parts[i];
            const size_t slot = static_cast<size_t>(std::max(0, part.colorSlot));
            Color c = slot < mr->colors.size()          ? mr->colors[slot]
                      : slot < d->defaultColors.size()  ? d->defaultColors[slot]
                                                        : Colors::white;
            c *= mr->tint;
            auto& batch = batches_[static_cast<int>(part.shape)];
            (c.a < 0.999f ? batch.transparent : batch.opaque).push_back({pose_[i], c});
        }
        if (mr->castShadow && d->shadowRadius > 0) {
            float height = pos.y - groundHeight;
            float alpha = std::clamp(1 - height / 3.f, 0.f, 1.f) * shadowStrength * std::clamp(mr->tint.a, 0.f, 1.f);
            if (alpha > 0.01f)
                shadows_.push_back({glm::vec4(pos.x, groundHeight + 0.015f, pos.z, d->shadowRadius * std::max(ls.x, ls.z)),
                                    glm::vec4(alpha, 0, 0, 0)});
        }
    }
}

void Renderer::DrawBatches(bool transparent) {
    for (auto& b : batches_) {
        auto& list = transparent ? b.transparent : b.opaque;
        if (list.empty()) continue;
        glBindVertexArray(b.vao);
        Upload(b.instanceVbo, list);
        gl::DrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_SHORT, static_cast<GLsizei>(list.size()));
    }
}

void Renderer::DrawModels(const Camera& cam) {
    glm::mat4 vp = cam.viewProjection();
    glm::vec3 camPos = cam.transform().position();
    glUseProgram(meshProg_);
    glUniformMatrix4fv(glGetUniformLocation(meshProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glm::vec3 l = glm::length(lightDirection) > 0 ? glm::normalize(lightDirection) : glm::vec3(0, -1, 0);
    glUniform3fv(glGetUniformLocation(meshProg_, "u_lightDir"), 1, glm::value_ptr(l));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_lightColor"), 1, glm::value_ptr(glm::vec3(lightColor)));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_sky"), 1, glm::value_ptr(glm::vec3(skyAmbient)));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_ground"), 1, glm::value_ptr(glm::vec3(groundAmbient)));
    glUniform3fv(glGetUniformLocation(meshProg_, "u_camPos"), 1, glm::value_ptr(camPos));
    glUniform1f(glGetUniformLocation(meshProg_, "u_tiles"), groundTiles);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawBatches(false);
    DrawShadows(vp);
    glUseProgram(meshProg_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(true);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawShadows(const glm::mat4& vp) {
    if (shadows_.empty()) return;
    glUseProgram(shadowProg_);
    glUniformMatrix4fv(glGetUniformLocation(shadowProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(vp));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(quadVao_);
    Upload(shadowVbo_, shadows_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadows_.size()));
    auto& s = gl::Stats();
    ++s.drawCalls;
    s.instances += static_cast<int>(shadows_.size());
    glDepthMask(GL_TRUE);
}

void Renderer::DrawLines(const Camera& cam) {
    lineVerts_.clear();
    glm::vec3 camPos = cam.transform().position();
    for (auto& ref : VisualSystem::Get().lines()) {
        const LineRenderer* lr = ref.get();
        if (!lr->enabled || lr->positionCount() < 2 || !lr->gameObject().activeInHierarchy()) continue;
        const float pattern = lr->texture == LineTexture::Dots ? 1.f : lr->texture == LineTexture::Dashes ? 2.f : 0.f;
        const int n = lr->positionCount();
        float total = 0;
        for (int i = 1; i < n; ++i) total += glm::distance(lr->WorldPoint(i - 1), lr->WorldPoint(i));
        float run = 0;
        for (int i = 1; i < n; ++i) {
            glm::vec3 a = lr->WorldPoint(i - 1), b = lr->WorldPoint(i);
            glm::vec3 dir = b - a;
            float len = glm::length(dir);
            if (len < 1e-5f) continue;
            glm::vec3 view = glm::normalize(camPos - (a + b) * 0.5f);
            glm::vec3 side = glm::cross(dir / len, view);
            if (glm::length(side) < 1e-5f) continue;
            side = glm::normalize(side);
            float t0 = total > 0 ? run / total : 0, t1 = total > 0 ? (run + len) / total : 1;
            float w0 = glm::mix(lr->startWidth, lr->endWidth, t0) * 0.5f, w1 = glm::mix(lr->startWidth, lr->endWidth, t1) * 0.5f;
            Color c0 = glm::mix(lr->startColor, lr->endColor, t0), c1 = glm::mix(lr->startColor, lr->endColor, t1);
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
    glDepthMask(GL_FALSE);
    glBindVertexArray(lineVao_);
    Upload(lineVbo_, lineVerts_);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVerts_.size()));
    glDepthMask(GL_TRUE);
}

void Renderer::DrawParticles(const Camera& cam) {
    particles_.clear();
    for (auto& ref : VisualSystem::Get().particleSystems()) {
        const ParticleSystem* ps = ref.get();
        if (!ps->enabled || ps->particles().empty() || !ps->gameObject().activeInHierarchy()) continue;
        const bool local = !ps->simulateInWorldSpace;
        const float look = static_cast<float>(static_cast<int>(ps->look));
        for (const Particle& p : ps->particles()) {
            glm::vec3 pos = local ? ps->transform().TransformPoint(p.position) : p.position;
            Color c = p.color;
            if (ps->fadeOut) c.a *= 1 - std::clamp(p.age / p.lifetime, 0.f, 1.f);
            particles_.push_back({glm::vec4(pos, p.size), c, glm::vec4(p.rotation, look, 0, 0)});
        }
    }
    if (particles_.empty()) return;
    glm::mat3 rot = glm::mat3_cast(cam.transform().rotation());
    glUseProgram(particleProg_);
    glUniformMatrix4fv(glGetUniformLocation(particleProg_, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(cam.viewProjection()));
    glUniform3fv(glGetUniformLocation(particleProg_, "u_right"), 1, glm::value_ptr(rot * glm::vec3(1, 0, 0)));
    glUniform3fv(glGetUniformLocation(particleProg_, "u_up"), 1, glm::value_ptr(rot * glm::vec3(0, 1, 0)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    Upload(particleVbo_, particles_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    auto& s = gl::Stats();
    ++s.drawCalls;
    s.instances += static_cast<int>(particles_.size());
    glDepthMask(GL_TRUE);
}

void Renderer::OnRender() {
    if (!ready_) return;
    gl::Stats() = {};
    current_ = {};
    const int w = Screen::width, h = Screen::height;
    glViewport(0, 0, w, h);
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : clearColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || w <= 0 || h <= 0) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view flips Z (the engine looks along +Z), which mirrors the winding of every face.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    CollectModels(*cam);
    DrawModels(*cam);
    glDisable(GL_CULL_FACE);
    DrawLines(*cam);
    DrawParticles(*cam);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

void Renderer::DrawOverlay(ImDrawList& dl) {
    std::string text = fmt::format("draw calls {}\ninstances {}\ntriangles {}\nmodels {} (culled {})\nui nodes {}\n{:.0f} fps",
                                   last_.drawCalls, last_.instances, last_.triangles, last_.models, last_.culled,
                                   last_.uiNodes, fps_);
    TextStyle st;
    st.size = std::max(14.f, static_cast<float>(Screen::height) / 50.f);
    st.color = Color(1, 1, 1, 1);
    glm::vec2 size = painter_->MeasureText(text, st);
    dl.AddRectFilled(ImVec2(4, 4), ImVec2(16 + size.x, 16 + size.y), IM_COL32(0, 0, 0, 160), 6);
    painter_->DrawText(dl, Rect{10, 10, 0, 0}, text, st);
}

void Renderer::OnEndOfFrame() {
    if (!ready_) return;
    const glm::vec2 screen = Screen::size();
    if (screen.x <= 0 || screen.y <= 0) return;
    if (Time::unscaledDeltaTime > 0) fps_ += (1.f / Time::unscaledDeltaTime - fps_) * 0.1f;
    ImGui::SetCurrentContext(imgui_);
    drawShared_->ClipRectFullscreen = ImVec4(0, 0, screen.x, screen.y);
    for (auto& l : lists_) {
        l->_ResetForNewFrame();
        l->PushTextureID(atlas_->TexID);
        l->PushClipRect(ImVec2(0, 0), ImVec2(screen.x, screen.y));
    }
    ImDrawList& world = *lists_[0];
    ImDrawList& ui = *lists_[1];
    ImDrawList& gui = *lists_[2];
    ImDrawList& overlay = *lists_[3];

    if (Camera* cam = Camera::main()) painter_->PaintWorldTexts(world, *cam, screen);
    auto& uis = UISystem::Get();  // laid out in its own end-of-frame step, just before this one
    current_.uiNodes = static_cast<int>(uis.nodes().size());
    painter_->PaintUI(ui, uis.nodes(), screen);
    painter_->PaintJoysticks(ui);
    painter_->PaintGui(gui, uis.guiCommands());
    if (showDebugOverlay) DrawOverlay(overlay);

    ImDrawList* all[4];
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i]->_PopUnusedDrawCmd();
        all[i] = lists_[i].get();
    }
    imguiGL_->Render(all, 4, screen.x, screen.y, Screen::width, Screen::height);
    auto& s = gl::Stats();
    current_.drawCalls = s.drawCalls;
    current_.instances = s.instances;
    current_.triangles = s.triangles;
    last_ = current_;
}

glm::ivec4 Renderer::ReadPixel(int x, int y) {
    unsigned char px[4] = {0, 0, 0, 0};
    if (!ready_) return {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2], px[3]};
}

bool Renderer::SaveScreenshot(const std::string& path, std::string* error) {
    if (!ready_) {
        if (error) *error = "no renderer";
        return false;
    }
    const int w = Screen::width, h = Screen::height;
    if (w <= 0 || h <= 0) {
        if (error) *error = "empty screen";
        return false;
    }
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up; PNG rows top-down. The frame is opaque whatever the buffer's alpha says.
    std::vector<unsigned char> flipped(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + static_cast<long>(static_cast<size_t>(h - 1 - y) * row), row,
                    flipped.begin() + static_cast<long>(static_cast<size_t>(y) * row));
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!WritePng(path.c_str(), w, h, flipped.data())) {
        if (error) *error = "cannot write " + path;
        Log::Error("[Renderer] cannot write the screenshot {}", path);
        return false;
    }
    return true;
}
