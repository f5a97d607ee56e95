# cmake -DSHADER_DIR=<dir> -DOUT=<file.cpp> -P EmbedShaders.cmake
# Writes every .vert and .frag file of SHADER_DIR into one C++ file as a table of raw string literals,
# so the program carries its shaders and runs from any folder.
file(GLOB shaders RELATIVE ${SHADER_DIR} ${SHADER_DIR}/*.vert ${SHADER_DIR}/*.frag)
list(SORT shaders)
set(delimiter "sc_glsl")
set(entries "")
foreach(name IN LISTS shaders)
  file(READ ${SHADER_DIR}/${name} text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${SHADER_DIR}/${name} contains the literal's end mark )${delimiter}\"")
  endif()
  string(APPEND entries "    {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
set(content "// Generated at build time from the shader files; edit those instead.
#include \"platform/render/shader_sources.h\"

namespace {
struct Entry {
    std::string_view name;
    std::string_view text;
};
constexpr Entry kShaders[] = {
${entries}};
}  // namespace

std::string_view ShaderSource(std::string_view fileName) {
    for (const Entry& e : kShaders)
        if (e.name == fileName) return e.text;
    return {};
}
")
# Rewrite only on change, so an unchanged shader set recompiles nothing.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${content}")
  file(WRITE ${OUT} "${content}")
endif()
