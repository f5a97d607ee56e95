/*
 * Owns the GL objects and the ImGui drawing data, and draws a frame in two steps. Init builds the
 * programs, meshes, vertex layouts, fonts and draw lists, and ready_ keeps the frame methods idle
 * until that has worked. OnRender clears the screen and runs the model, line and particle passes;
 * OnEndOfFrame then paints texts and UI into four draw lists and renders them on top. The frame
 * counters and the particle systems waiting for the UI pass are carried from the first step to the
 * second, so the order matters.
 */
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

Renderer::Renderer() = default;

// If GL objects are still held, this deletes them, so the context must be current at that moment;
// after an earlier ReleaseGL it makes no GL delete calls here.
Renderer::~Renderer() { ReleaseGL(); }

// Gives null until Init has succeeded, so callers must check the result.
Renderer* Renderer::Active() {
    Renderer* r = Engine::Get().FindSystem<Renderer>();
    return r && r->ready() ? r : nullptr;
}

// May be called again, as it releases the earlier objects first. The shading mode is read only
// here, so a change takes effect at the next Init. Each failure path releases what was built, and
// error may be null.
bool Renderer::Init(bool es, std::string* error) {
    ReleaseGL();
    es_ = es;
    std::string err;
    const bool perVertex = shading == Shading::PerVertex;
    meshProg_ = perVertex ? gl::BuildShaderProgram(es, "mesh_vertex_lit.vert", "mesh_vertex_lit.frag", &err)
                          : gl::BuildShaderProgram(es, "mesh.vert", "mesh.frag", &err);
    // Each program is built only if the one before it succeeded. The ids start at zero after
    // ReleaseGL, so testing the last one covers the whole chain, and err keeps the message of the
    // one that failed.
    if (meshProg_) shadowProg_ = gl::BuildShaderProgram(es, "shadow.vert", "shadow.frag", &err);
    if (shadowProg_) lineProg_ = gl::BuildShaderProgram(es, "line.vert", "line.frag", &err);
    if (lineProg_) particleProg_ = gl::BuildShaderProgram(es, "particle.vert", "particle.frag", &err);
    if (!particleProg_) {
        if (error) *error = "shader: " + err;
        ReleaseGL();
        return false;
    }

    for (int p = 0; p < static_cast<int>(Primitive::Count); ++p) {
        MeshData mesh = BuildPrimitiveMesh(static_cast<Primitive>(p));
        // Shared corners cannot carry a separate normal for each face, so per-vertex lighting
        // needs the split mesh.
        if (perVertex) mesh = FlatFaces(mesh);
        MeshBatch& b = batches_[p];
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ebo);
        glGenBuffers(1, &b.instanceVbo);
        // The vertex array records the attribute pointers and the index buffer bound while it is
        // bound, so DrawBatches later needs to bind nothing else.
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        if (perVertex) {
            // Position and face normal side by side.
            std::vector<glm::vec3> verts;
            verts.reserve(mesh.positions.size() * 2);
            for (size_t i = 0; i < mesh.positions.size(); ++i) verts.insert(verts.end(), {mesh.positions[i], mesh.normals[i]});
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(glm::vec3)), verts.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec3), nullptr);
            // The normal takes slot 6 because 1 to 5 hold the instance data. A vertex is 24 bytes,
            // with the position at byte 0 and the normal at 12.
            glEnableVertexAttribArray(6);
            glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec3), reinterpret_cast<void*>(sizeof(glm::vec3)));
        } else {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(glm::vec3)), mesh.positions.data(),
                         GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)), mesh.indices.data(),
                     GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(mesh.indices.size());
        // Attribute pointers refer to the buffer bound when they are set, so the instance buffer
        // must replace the mesh buffer first.
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
        // A matrix attribute fills four vec4 slots: its columns go to locations 1 to 4, at 0, 16,
        // 32 and 48 bytes from the start of model.
        for (int c = 0; c < 4; ++c)
            gl::InstanceAttrib(static_cast<GLuint>(1 + c), 4, sizeof(Instance), offsetof(Instance, model) + sizeof(glm::vec4) * static_cast<size_t>(c));
        gl::InstanceAttrib(5, 4, sizeof(Instance), offsetof(Instance, color));
    }

    // Two triangles covering -1..1, six corners without indices. Shadows and particles share this
    // buffer and differ only in their instance data.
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
    // Changing the bound buffer here does not affect attribute 0, which keeps pointing at the
    // quad.
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    gl::InstanceAttrib(1, 4, sizeof(ShadowInstance), offsetof(ShadowInstance, posRadius));
    gl::InstanceAttrib(2, 4, sizeof(ShadowInstance), offsetof(ShadowInstance, alpha));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    gl::InstanceAttrib(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, posSize));
    gl::InstanceAttrib(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color));
    gl::InstanceAttrib(3, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, rotLook));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    // Lines have no instances: each vertex carries its own data, so the plain attribute setup is
    // used.
    auto lineAttrib = [](GLuint i, GLint n, size_t off) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(off));
    };
    lineAttrib(0, 3, offsetof(LineVertex, pos));
    lineAttrib(1, 4, offsetof(LineVertex, color));
    lineAttrib(2, 2, offsetof(LineVertex, uv));
    lineAttrib(3, 1, offsetof(LineVertex, pattern));
    // Unbound so that later buffer or attribute calls cannot alter the line layout.
    glBindVertexArray(0);

    // Dear ImGui: fonts and draw lists only; the UI tree is ours, not ImGui windows.
    atlas_ = std::make_unique<ImFontAtlas>();
    fonts_ = std::make_unique<FontSet>();
    // The atlas must be filled before ImGuiGL::Init, which uploads it, and before its texture
    // coordinates are copied below.
    if (!fonts_->Load(*atlas_, &err)) {
        if (error) *error = err;
        ReleaseGL();
        return false;
    }
    // A context given an atlas from outside does not own it, so atlas_ stays responsible for
    // freeing it.
    imgui_ = ImGui::CreateContext(atlas_.get());
    ImGui::SetCurrentContext(imgui_);
    // Without a file name ImGui neither reads nor writes a settings file.
    ImGui::GetIO().IniFilename = nullptr;
    imguiGL_ = std::make_unique<ImGuiGL>();
    if (!imguiGL_->Init(es, &err)) {
        if (error) *error = "ui shader: " + err;
        ReleaseGL();
        return false;
    }
    // The draw lists are used outside an ImGui frame, so they get shared data of their own. It
    // points into the font and the atlas, which must therefore outlive it.
    drawShared_ = std::make_unique<ImDrawListSharedData>();
    drawShared_->Font = fonts_->regular();
    drawShared_->FontSize = fonts_->regular()->FontSize;
    drawShared_->TexUvWhitePixel = atlas_->TexUvWhitePixel;
    drawShared_->TexUvLines = atlas_->TexUvLines;
    // The largest gap allowed between a true circle and its polygon, in pixels; larger circles get
    // more segments.
    drawShared_->SetCircleTessellationMaxError(0.3f);
    // AllowVtxOffset lets a list with 16-bit indices grow past 65536 vertices by starting new
    // commands with a vertex offset.
    drawShared_->InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                                ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    // The lists keep a pointer to drawShared_, which is why ReleaseGL clears them first.
    for (int i = 0; i < 4; ++i) lists_.push_back(std::make_unique<ImDrawList>(drawShared_.get()));
    painter_ = std::make_unique<UIPainter>(*fonts_);
    ready_ = true;
    return true;
}

void Renderer::ReleaseGL() {
    // Nothing was made, or the GL objects went already: no GL call without a context.
    bool hadGL = meshProg_ || ready_;
    // Users go before what they use: the lists before their shared data, and the painter and the
    // context before fonts and atlas.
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
            // Back to an empty batch, so no stale ids remain for a later release or Init.
            b = MeshBatch{};
        }
        GLuint bufs[5] = {quadVbo_, shadowVbo_, particleVbo_, lineVbo_, 0};
        // GL ignores ids of zero here, so this also works after an Init that stopped halfway.
        glDeleteBuffers(4, bufs);
        GLuint vaos[3] = {quadVao_, particleVao_, lineVao_};
        glDeleteVertexArrays(3, vaos);
        for (GLuint p : {meshProg_, shadowProg_, lineProg_, particleProg_})
            if (p) glDeleteProgram(p);
    }
    // With the ids at zero and ready_ false, a second call finds nothing to delete.
    meshProg_ = shadowProg_ = lineProg_ = particleProg_ = 0;
    quadVao_ = quadVbo_ = shadowVbo_ = particleVao_ = particleVbo_ = lineVao_ = lineVbo_ = 0;
    ready_ = false;
}

// Draws the scene only; the UI follows in OnEndOfFrame.
void Renderer::OnRender() {
    if (!ready_) return;
    // Reset here and read at the end of OnEndOfFrame, so the counts cover both the scene and the
    // UI.
    gl::Stats() = {};
    current_ = {};
    // DrawParticles also clears this list, but is not reached without a camera, and old entries
    // must not get into the next UI pass.
    uiParticles_.clear();
    const int w = Screen::width, h = Screen::height;
    glViewport(0, 0, w, h);
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : clearColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    // glClear leaves the depth buffer alone while depth writes are off, and a UI particle callback
    // may have left them off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the screen has still been cleared to clearColor, so the UI does not end up
    // over an old picture.
    if (!cam || w <= 0 || h <= 0) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The view flips Z (the engine looks along +Z), which mirrors the winding of every face.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // The batches must be filled before DrawModels reads them.
    CollectModels(*cam);
    DrawModels(*cam);
    // Lines and particles are flat quads without a back side to hide. They come after the models
    // because they blend over them and test against their depth.
    glDisable(GL_CULL_FACE);
    DrawLines(*cam);
    DrawParticles(*cam);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Shows the counts of the last finished frame, since those of the current one are still growing
// while this text is painted.
void Renderer::DrawOverlay(ImDrawList& dl) {
    std::string text = fmt::format("draw calls {}\ninstances {}\ntriangles {}\nmodels {} (culled {})\nui nodes {}\n{:.0f} fps",
                                   last_.drawCalls, last_.instances, last_.triangles, last_.models, last_.culled,
                                   last_.uiNodes, fps_);
    TextStyle st;
    // A fiftieth of the screen height, but at least 14: 1080 gives 21.6, and 700 or less gives 14.
    st.size = std::max(14.f, static_cast<float>(Screen::height) / 50.f);
    st.color = Color(1, 1, 1, 1);
    glm::vec2 size = painter_->MeasureText(text, st);
    // The text starts at 10, so a box from 4 to 16 plus its size leaves a margin of 6 on each
    // side.
    dl.AddRectFilled(ImVec2(4, 4), ImVec2(16 + size.x, 16 + size.y), IM_COL32(0, 0, 0, 160), 6);
    painter_->DrawText(dl, Rect{10, 10, 0, 0}, text, st);
}

void Renderer::OnEndOfFrame() {
    if (!ready_) return;
    const glm::vec2 screen = Screen::size();
    if (screen.x <= 0 || screen.y <= 0) return;
    // Moves a tenth of the way towards the current rate, which keeps the number readable: from 60,
    // a frame of 1/30 s gives 57. A delta of zero is skipped because of the division.
    if (Time::unscaledDeltaTime > 0) fps_ += (1.f / Time::unscaledDeltaTime - fps_) * 0.1f;
    ImGui::SetCurrentContext(imgui_);
    drawShared_->ClipRectFullscreen = ImVec4(0, 0, screen.x, screen.y);
    for (auto& l : lists_) {
        // The reset also empties the texture and clip stacks, so both must be pushed again before
        // anything is painted.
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
    // Only when systems are waiting does the painter get a hook, which spares the search through
    // them for each node.
    if (uiParticles_.empty()) {
        painter_->PaintUI(ui, uis.nodes(), screen);
    } else {
        // The hook adds a draw callback for each system anchored to the node. The loop takes
        // entries by reference, so the stored pointer leads into uiParticles_ and not to a local
        // copy.
        painter_->PaintUI(ui, uis.nodes(), screen, [this](ImDrawList& dl, const UINode& n) {
            for (const UIParticles& e : uiParticles_)
                if (e.anchor == n.object) dl.AddCallback(&Renderer::DrawUIParticles, const_cast<UIParticles*>(&e));
        });
    }
    painter_->PaintJoysticks(ui);
    painter_->PaintGui(gui, uis.guiCommands());
    if (showDebugOverlay) DrawOverlay(overlay);

    ImDrawList* all[4];
    // Drops trailing commands that draw nothing and keeps the order of the lists, so world texts
    // lie lowest and the debug overlay on top.
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i]->_PopUnusedDrawCmd();
        all[i] = lists_[i].get();
    }
    imguiGL_->Render(all, 4, screen.x, screen.y, Screen::width, Screen::height);
    // Only now, because the callbacks run by Render still read these entries.
    uiParticles_.clear();
    auto& s = gl::Stats();
    current_.drawCalls = s.drawCalls;
    current_.instances = s.instances;
    current_.triangles = s.triangles;
    // Published once complete, so readers of last_ see no half-counted frame.
    last_ = current_;
}

// y counts from the bottom row, as GL does, and not from the top as in the UI. Gives zeros when
// the renderer is not ready.
glm::ivec4 Renderer::ReadPixel(int x, int y) {
    unsigned char px[4] = {0, 0, 0, 0};
    if (!ready_) return {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2], px[3]};
}

// Reads whatever the current framebuffer holds, so it is meant to be called once the frame has
// been drawn. On failure it returns false and fills error if one was given.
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
    // Widened before multiplying, so the byte count is not computed in int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom-up; PNG rows top-down. The frame is opaque whatever the buffer's alpha says.
    std::vector<unsigned char> flipped(px.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // Row y is copied from row h - 1 - y: with three rows, 0 comes from 2, 1 stays and 2 comes
    // from 0.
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
