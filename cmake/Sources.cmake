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

# Unity builds: each target compiles its sources in batches, so the Qt, QCoro and JSON headers
# are read once per batch rather than once per file. The program's libraries take larger batches
# (KESTROVA_LIBRARY_UNITY_BATCH_SIZE, kestrova_library_unity_batches) than the tests and the
# rest. Names local to a file (anonymous namespaces, static functions) are kept unique within
# each batch. KESTROVA_UNITY_BUILD=OFF builds file by file (for checking a single file's
# includes).
option(KESTROVA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KESTROVA_UNITY_BATCH_SIZE 24 CACHE STRING "Source files per unity batch")
set(KESTROVA_LIBRARY_UNITY_BATCH_SIZE 48 CACHE STRING "Source files per unity batch of the program's libraries")
# The test executables' batches: each test file reads the toolkit, GoogleTest and the headers of
# the code under test again, so larger batches pay for them less often.
set(KESTROVA_TEST_UNITY_BATCH_SIZE 48 CACHE STRING "Source files per unity batch of the test executables")
macro(kestrova_enable_unity_builds)
  if(KESTROVA_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KESTROVA_UNITY_BATCH_SIZE})
    # A batch includes its sources, so GCC takes each for a header and warns about every
    # file-local type used in a coroutine frame or lambda ("has no linkage"); in a source file
    # that is no fault.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endmacro()

# Gives each of the named libraries (those that exist) batches of KESTROVA_LIBRARY_UNITY_BATCH_SIZE.
function(kestrova_library_unity_batches)
  foreach(_library IN LISTS ARGN)
    if(TARGET ${_library})
      set_target_properties(${_library} PROPERTIES UNITY_BUILD_BATCH_SIZE ${KESTROVA_LIBRARY_UNITY_BATCH_SIZE})
    endif()
  endforeach()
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
