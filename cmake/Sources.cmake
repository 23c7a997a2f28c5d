# Source collection: every library takes the .cpp/.h files under its folder, so adding a
# file needs no CMake edit. Folders named in EXCLUDE are left out (relative to DIR).
function(kestrova_collect_sources OUT DIR)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _found CONFIGURE_DEPENDS
    "${DIR}/*.cpp" "${DIR}/*.h" "${DIR}/*.qrc")
  set(_kept)
  foreach(_f IN LISTS _found)
    file(RELATIVE_PATH _rel "${DIR}" "${_f}")
    set(_skip FALSE)
    foreach(_ex IN LISTS ARG_EXCLUDE)
      if(_rel MATCHES "^${_ex}")
        set(_skip TRUE)
      endif()
    endforeach()
    if(NOT _skip)
      list(APPEND _kept "${_f}")
    endif()
  endforeach()
  set(${OUT} ${_kept} PARENT_SCOPE)
endfunction()

# Shared precompiled header for Qt, QCoro and nlohmann-json.
function(kestrova_use_pch TARGET)
  target_precompile_headers(${TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch.h")
endfunction()
