# Debian's libimgui.a, which carries the SDL2 and OpenGL3 backends and the FreeType builder.
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui)
find_library(IMGUI_LIBRARY NAMES libimgui.a imgui)
find_package(Freetype QUIET)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ImGuiDebian REQUIRED_VARS IMGUI_INCLUDE_DIR IMGUI_LIBRARY)
if(NOT TARGET ImGui::ImGui)
  add_library(ImGui::ImGui UNKNOWN IMPORTED)
  set(_deps SDL2::SDL2 ${CMAKE_DL_LIBS})
  if(Freetype_FOUND)
    list(APPEND _deps Freetype::Freetype)
  endif()
  set_target_properties(ImGui::ImGui PROPERTIES IMPORTED_LOCATION ${IMGUI_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES "${IMGUI_INCLUDE_DIR};${IMGUI_INCLUDE_DIR}/backends"
    INTERFACE_LINK_LIBRARIES "${_deps}")
endif()
