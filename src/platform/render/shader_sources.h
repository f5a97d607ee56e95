#pragma once
// The GLSL bodies of the files in the top-level shaders/ folder, built into the program (without the
// version header, which gl::BuildProgram adds for desktop GL or GL ES).
#include <string_view>

// The body of that shader file ("mesh.vert"), or empty when there is none.
std::string_view ShaderSource(std::string_view fileName);
