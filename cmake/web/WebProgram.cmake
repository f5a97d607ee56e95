# The WebAssembly program: the web main loop in place of the native one, the page's files beside it.
set_property(TARGET sugarcolony PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/src/web/web_main.cpp
  ${CMAKE_SOURCE_DIR}/src/web/web_store_sync.cpp ${CMAKE_SOURCE_DIR}/src/game_switch.cpp)
target_include_directories(sugarcolony PRIVATE ${CMAKE_SOURCE_DIR}/src/web ${CMAKE_SOURCE_DIR}/src)
set_target_properties(sugarcolony PROPERTIES SUFFIX ".js")

# No fontconfig in a browser: the fonts are the ones the .data package ships in the content root.
get_target_property(_defs sc_render COMPILE_DEFINITIONS)
string(REPLACE "SC_FONTCONFIG=1" "SC_FONTCONFIG=0" _defs "${_defs}")
set_target_properties(sc_render PROPERTIES COMPILE_DEFINITIONS "${_defs}")

set(SC_WEB_PACK "" CACHE PATH "Folder whose contents the .data package carries (made by scripts/build-web)")
set(_web_opts
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  # The game asks for no WebGL extension: enabling every one the browser has costs the start-up its time.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','FS','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_sc_web_set_hidden','_sc_web_probe','_sc_web_hit','_sc_web_open_audio']"
  --js-library ${CMAKE_SOURCE_DIR}/web/library_sc.js
  -fexceptions)
if(SC_WEB_PACK)
  # The content root of the page (web_main.cpp points SC_CONTENT_DIR at it).
  list(APPEND _web_opts --preload-file ${SC_WEB_PACK}@/game)
endif()
target_link_options(sugarcolony PRIVATE ${_web_opts})
set_property(TARGET sugarcolony APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_sc.js)
