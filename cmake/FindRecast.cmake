# Imported targets for Debian's recastnavigation (headers and shared libraries only).
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib})
endforeach()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Recast REQUIRED_VARS RECAST_INCLUDE_DIR
  RECAST_Recast_LIBRARY RECAST_Detour_LIBRARY RECAST_DetourCrowd_LIBRARY)
foreach(lib Recast Detour DetourCrowd)
  if(NOT TARGET Recast::${lib})
    add_library(Recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(Recast::${lib} PROPERTIES IMPORTED_LOCATION ${RECAST_${lib}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endif()
endforeach()
