/*
 * Builds shader programs and issues counted draws. A program starts from two built-in sources,
 * gets the header for its GL flavour, and is compiled and linked; any failure deletes what was
 * created and comes back as 0 with a message. The draw wrappers skip empty draws and add the rest
 * to the shared Stats counters. All but the header text needs a current GL context.
 */
#include "platform/render/gl_util.h"

#include <vector>

#include "platform/render/shader_sources.h"

namespace gl {
// GLSL wants #version ahead of any other code, so shader bodies must not carry their own. ES
// fragment shaders have no default float precision, hence the extra lines.
std::string GlslHeader(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision mediump int;\n" : "#version 330 core\n";
}

namespace {
GLuint Compile(GLenum stage, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so log.data() is a valid empty string even when the driver
        // reports no log.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(bool es, std::string_view vertexBody, std::string_view fragmentBody, std::string* error) {
    std::string head = GlslHeader(es);
    GLuint vs = Compile(GL_VERTEX_SHADER, head + std::string(vertexBody), error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + std::string(fragmentBody), error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // The shaders are still attached, so this only marks them; GL frees them when the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

void DrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, GLsizei instances) {
    if (count <= 0 || instances <= 0) return;
    // The null pointer means offset 0 in the bound element buffer, so instanced draws start at the
    // first index.
    glDrawElementsInstanced(mode, count, type, nullptr, instances);
    auto& s = Stats();
    ++s.drawCalls;
    s.instances += instances;
    // Whole triangles per instance, then times instances: 36 indices drawn 10 times add 12 * 10 =
    // 120.
    if (mode == GL_TRIANGLES) s.triangles += count / 3 * instances;
}

void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    if (count <= 0) return;
    glDrawElements(mode, count, type, offset);
    auto& s = Stats();
    ++s.drawCalls;
    if (mode == GL_TRIANGLES) s.triangles += count / 3;
}

void DrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (count <= 0) return;
    glDrawArrays(mode, first, count);
    auto& s = Stats();
    ++s.drawCalls;
    if (mode == GL_TRIANGLES) s.triangles += count / 3;
}

// The pointer call records the buffer now bound to GL_ARRAY_BUFFER in the bound vertex array, so
// both must be bound beforehand. Divisor 1 advances the attribute once per instance.
void InstanceAttrib(GLuint index, GLint size, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    glVertexAttribDivisor(index, 1);
}

GLuint BuildShaderProgram(bool es, std::string_view vertexFile, std::string_view fragmentFile, std::string* error) {
    // Both names are checked before any GL work, so a missing file is reported by name and not as
    // a compile error.
    for (std::string_view file : {vertexFile, fragmentFile})
        if (ShaderSource(file).empty()) {
            if (error) *error = "no built-in shader " + std::string(file);
            return 0;
        }
    std::string stageError;
    GLuint prog = BuildProgram(es, ShaderSource(vertexFile), ShaderSource(fragmentFile), &stageError);
    if (!prog && error) *error = std::string(vertexFile) + " + " + std::string(fragmentFile) + ": " + stageError;
    return prog;
}
}  // namespace gl
