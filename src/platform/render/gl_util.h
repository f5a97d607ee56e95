#pragma once
// Small GL helpers: shader programs whose GLSL body is shared by desktop GL 3.3 core and GL ES 3.0
// (only the header differs), and a draw-call counter.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <vector>

namespace gl {
// "#version 330 core" on desktop GL, "#version 300 es" plus precision lines on GL ES.
std::string GlslHeader(bool es);
// Compiles and links; 0 and a message naming the stage on failure.
GLuint BuildProgram(bool es, std::string_view vertexBody, std::string_view fragmentBody, std::string* error);
// The same from two of the built-in shader files ("mesh.vert", "mesh.frag"); a missing one is named.
GLuint BuildShaderProgram(bool es, std::string_view vertexFile, std::string_view fragmentFile, std::string* error);

// Streams a vertex or instance array into a buffer.
template <class T> void Upload(GLuint vbo, const std::vector<T>& v) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(T)), v.data(), GL_STREAM_DRAW);
}
// A float attribute read once per instance, at `offset` into each record of `stride` bytes.
void InstanceAttrib(GLuint index, GLint size, GLsizei stride, size_t offset);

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
