# The WebAssembly build's dependencies: imported targets of the same names the native build finds,
# over the libraries scripts/web-deps built into SC_WEB_DEPS.
if(NOT SC_WEB_DEPS OR NOT EXISTS "${SC_WEB_DEPS}/.done")
  message(FATAL_ERROR "SC_WEB_DEPS must name a prefix made by scripts/web-deps (got '${SC_WEB_DEPS}')")
endif()
set(_inc "${SC_WEB_DEPS}/include")
set(_lib "${SC_WEB_DEPS}/lib")
function(sc_web_lib name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(A "" "" "INC;LIBS;DEFS" ${ARGN})
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INC}"
    INTERFACE_LINK_LIBRARIES "${A_LIBS}" INTERFACE_COMPILE_DEFINITIONS "${A_DEFS}")
endfunction()
# The toolchain's own gaps (coroutines under experimental, float from_chars) are filled here.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/../../web/compat)
# Its coroutines sit under experimental/ and warn of it; the code uses the standard names.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The readers of outside JSON catch the parser's exceptions; emscripten ignores them unless asked.
add_compile_options(-fexceptions)
sc_web_lib(Threads::Threads)
sc_web_lib(SDL2::SDL2 INC "${_inc}/SDL2;${_inc}" LIBS "${_lib}/libSDL2.a")
# The GL API comes from the toolchain's GLES 3 headers; nothing to load at run time.
sc_web_lib(PkgConfig::EPOXY)
sc_web_lib(PkgConfig::FONTCONFIG)
sc_web_lib(PkgConfig::BULLET INC "${_inc}/bullet"
  LIBS "${_lib}/libBulletDynamics.a;${_lib}/libBulletCollision.a;${_lib}/libLinearMath.a")
sc_web_lib(PkgConfig::SQLITE INC "${_inc}" LIBS "${_lib}/libsqlite3.a")
sc_web_lib(spdlog::spdlog INC "${_inc}" DEFS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
sc_web_lib(nlohmann_json::nlohmann_json INC "${_inc}")
sc_web_lib(glm::glm INC "${_inc}")
sc_web_lib(CLI11::CLI11 INC "${_inc}")
foreach(lib Recast Detour DetourCrowd)
  sc_web_lib(Recast::${lib} INC "${_inc}/recastnavigation" LIBS "${_lib}/lib${lib}.a")
endforeach()
sc_web_lib(ImGui::ImGui INC "${_inc}/imgui;${_inc}/imgui/backends" LIBS "${_lib}/libimgui.a;SDL2::SDL2")
