#pragma once
// Small GL helpers: shader programs whose GLSL body is shared by desktop GL 3.3 core and GL ES 3.0
// (only the header differs), and a draw-call counter.
#include <epoxy/gl.h>

#include <string>

namespace gl {
// "#version 330 core" on desktop GL, "#version 300 es" plus precision lines on GL ES.
std::string GlslHeader(bool es);
// Compiles and links; 0 and a message naming the stage on failure.
GLuint BuildProgram(bool es, const char* vertexBody, const char* fragmentBody, std::string* error);

// Every draw goes through these so the renderer can count its calls.
struct DrawStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
};
inline DrawStats& Stats() {
    static DrawStats s;
    return s;
}
void DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, GLsizei instances);
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);
void DrawArrays(GLenum mode, GLint first, GLsizei count);
}  // namespace gl
