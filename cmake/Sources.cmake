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

# Optional shared precompiled header for Qt, QCoro and nlohmann-json. Off by default: the header
# holds all of QtCore, which costs more per file than it saves, and a precompiled header differs
# between build folders, so ccache could never share objects between checkouts.
option(KESTROVA_PCH "Precompile the common Qt, QCoro and JSON headers" OFF)
function(kestrova_use_pch TARGET)
  if(KESTROVA_PCH)
    target_precompile_headers(${TARGET} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch.h")
  endif()
endfunction()
