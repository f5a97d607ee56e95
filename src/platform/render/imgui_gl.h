#pragma once
// Draws Dear ImGui's draw data with our own GL program, so the same code serves GL 3.3 core and
// GL ES 3.0 without ImGui's own GL loader.
#include <epoxy/gl.h>

#include <string>

struct ImDrawList;

class ImGuiGL {
public:
    // Uploads the font atlas (built beforehand) and sets its texture id.
    bool Init(bool es, std::string* error);
    void Shutdown();
    // Lists in display pixels (origin top-left) drawn in order onto a framebuffer of that size; a
    // command's user callback runs in its place, and the UI state is set again after it.
    void Render(ImDrawList* const* lists, int count, float displayW, float displayH, int fbWidth, int fbHeight);
    bool ready() const { return program_ != 0; }

private:
    void BindVertexLayout(unsigned int vtxOffset);
    void SetUpState(float displayW, float displayH, int fbWidth, int fbHeight);
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, font_ = 0;
    GLint uProj_ = -1, uTex_ = -1;
};
