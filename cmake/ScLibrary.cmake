# sc_library(<name> FOLDERS <folder under src>... [SOURCES <file>...] [LINKS <library>...])
# A static library that sees the headers of its own folders and of the libraries it links, and no
# others: its include root is a build-tree folder holding a link named after each of its source
# folders, so `#include "world/sugar.h"` resolves only in a library that links the world library.
# Without SOURCES it builds every .cpp under its folders.
function(sc_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;SOURCES;LINKS")
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  set(srcs ${arg_SOURCES})
  foreach(folder IN LISTS arg_FOLDERS)
    set(link ${root}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
    endif()
    if(NOT arg_SOURCES)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
      list(APPEND srcs ${found})
    endif()
  endforeach()
  add_library(${name} STATIC ${srcs} ${SC_EMPTY_SRC})
  target_include_directories(${name} PUBLIC ${root})
  if(arg_LINKS)
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
  endif()
endfunction()

# sc_game_library(<name> LINKS <library>...): the library of the game folder whose CMakeLists.txt calls
# it, named after the folder, with the shared precompiled header.
function(sc_game_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  sc_library(${name} FOLDERS ${folder} LINKS ${arg_LINKS})
  target_precompile_headers(${name} REUSE_FROM sc_platform)
endfunction()
