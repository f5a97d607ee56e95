/*
 * Draws Dear ImGui's draw lists with OpenGL. Init builds the program, buffers and font texture;
 * Render then uploads each list into the same two buffers and walks its commands, turning clip
 * rectangles into scissor boxes and texture ids back into GL names. SetUpState puts the pipeline
 * in the state the UI needs, at the start and again after each user callback. Calls need a current
 * GL context, and Init also needs an ImGui context whose fonts are already added.
 */
#include "platform/render/imgui_gl.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>

#include "platform/render/gl_util.h"

// The program comes first, so a shader failure returns before any buffer, vertex array or texture
// exists.
bool ImGuiGL::Init(bool es, std::string* error) {
    program_ = gl::BuildShaderProgram(es, "ui.vert", "ui.frag", error);
    if (!program_) return false;
    uProj_ = glGetUniformLocation(program_, "u_proj");
    uTex_ = glGetUniformLocation(program_, "u_tex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Bound while vao_ is bound, because the element buffer binding is part of the vertex array's
    // state. The array buffer binding is not; it is captured by the pointer calls in
    // BindVertexLayout.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    BindVertexLayout(0);
    glBindVertexArray(0);

    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &font_);
    glBindTexture(GL_TEXTURE_2D, font_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The atlas carries the GL texture name as its id, so text commands hand it back in TextureId
    // and Render casts it to bind the texture.
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
    return true;
}

// Names are zeroed after deletion, so a second call does nothing and Render returns early on the
// zero program.
void ImGuiGL::Shutdown() {
    if (font_) glDeleteTextures(1, &font_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    font_ = vbo_ = ebo_ = vao_ = program_ = 0;
}

// Needs vao_ and vbo_ bound. With a 20-byte ImDrawVert, offset 65536 moves the origin by 1310720
// bytes, so index 0 reads vertex 65536. Colours are normalized from bytes 0..255 to 0..1.
void ImGuiGL::BindVertexLayout(unsigned int vtxOffset) {
    // ES 3.0 has no base-vertex draws: a list past 64K vertices is drawn by moving the attribute origin.
    const size_t base = static_cast<size_t>(vtxOffset) * sizeof(ImDrawVert);
    auto at = [base](size_t field) { return reinterpret_cast<void*>(base + field); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
}

void ImGuiGL::SetUpState(float displayW, float displayH, int fbWidth, int fbHeight) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor so that coverage builds up in the target: 0.5 drawn over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);

    const float R = displayW, B = displayH;
    // Column-major, mapping display units with y down to clip space with y up. For 800 x 600, (0,
    // 0) becomes (-1, 1) and (800, 600) becomes (1, -1).
    const float proj[16] = {2 / R, 0, 0, 0, 0, -2 / B, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    glUseProgram(program_);
    glUniformMatrix4fv(uProj_, 1, GL_FALSE, proj);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
}

void ImGuiGL::Render(ImDrawList* const* lists, int count, float displayW, float displayH, int fbWidth, int fbHeight) {
    // Besides an uninitialized renderer, this stops empty sizes, which would divide by zero in the
    // projection and the scale below.
    if (!program_ || fbWidth <= 0 || fbHeight <= 0 || displayW <= 0 || displayH <= 0) return;
    SetUpState(displayW, displayH, fbWidth, fbHeight);
    // Clip rectangles come in display units and the scissor works in framebuffer pixels; the two
    // differ on high-density screens.
    const float sx = static_cast<float>(fbWidth) / displayW, sy = static_cast<float>(fbHeight) / displayH;
    for (int n = 0; n < count; ++n) {
        const ImDrawList* list = lists[n];
        if (!list || list->VtxBuffer.Size == 0) continue;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        // Tracks the vertex offset the attributes now point at, so they are set again only when a
        // command's offset differs. Each list starts over at 0 with its own vertices.
        unsigned int boundOffset = 0;
        BindVertexLayout(0);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // Another kind of draw between UI layers; it may change any state, so ours is set again.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                SetUpState(displayW, displayH, fbWidth, fbHeight);
                BindVertexLayout(boundOffset);
                continue;
            }
            if (cmd.ElemCount == 0) continue;
            ImVec4 c = cmd.ClipRect;
            float x0 = std::max(0.f, c.x * sx), y0 = std::max(0.f, c.y * sy);
            float x1 = std::min(static_cast<float>(fbWidth), c.z * sx), y1 = std::min(static_cast<float>(fbHeight), c.w * sy);
            // Rectangles outside the framebuffer come out empty or inverted after clamping, and
            // glScissor rejects a negative size.
            if (x1 <= x0 || y1 <= y0) continue;
            if (cmd.VtxOffset != boundOffset) {
                BindVertexLayout(cmd.VtxOffset);
                boundOffset = cmd.VtxOffset;
            }
            // GL measures the scissor from the bottom edge. In a 600-pixel-high framebuffer, a
            // clip from y 100 to 200 starts at 600 - 200 = 400 and is 100 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(fbHeight) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
            // IdxOffset counts indices while GL wants bytes: offset 300 with 2-byte indices is
            // byte 600.
            gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                             sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
    }
    // Clears obey both the scissor box and the depth mask, so leaving either set would limit or
    // suppress the next frame's clear. Blending stays on, and culling and depth testing stay off.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}
