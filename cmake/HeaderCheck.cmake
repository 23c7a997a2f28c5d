# Every header compiles on its own. Unity batches let a file lean on the includes of the files
# before it in its batch, so a missing include shows only when a new file shifts the batches.
# `header_check` compiles one translation unit per header that includes that header alone, with
# the include folders, definitions and usage requirements of the library the header belongs to.
# It is not part of the default build; the ctest Build.HeadersCompileAlone builds it, and the
# build's dependency files keep it incremental, so a warm run compiles only the headers an edit
# reaches. With clang, a unit that passed also leaves a stamp of the content of every file it
# read (KESTROVA_HEADER_CHECK_STAMPS): while those are unchanged the unit passes without a
# compile, where file times alone would compile it again (a checkout, a branch switched and back,
# a build folder made again in the same place with its stamp folder kept outside it).
#
# The units are compiled by clang for syntax only (header_check_compile.sh), on a precompiled
# header of the toolkit with its template instantiations done once inside it. With the project's
# compiler every unit paid two to three seconds for the toolkit whether it was precompiled or not
# (its deferred instantiations are redone in every unit); with clang an empty unit costs 0.3 s.
# Without clang the units are compiled by the project's compiler on its own precompiled header.
option(KESTROVA_HEADER_CHECK "Add the header_check target and its ctest" ${KESTROVA_BUILD_TESTS})

if(KESTROVA_HEADER_CHECK)
  add_custom_target(header_check)
  find_program(KESTROVA_HEADER_CHECK_CLANG NAMES clang++ clang++-14 clang++-15 clang++-16)
  if(NOT KESTROVA_HEADER_CHECK_CLANG)
    message(STATUS "Header check: no clang++ found, the project's compiler checks the headers (slower)")
  endif()
  set(KESTROVA_HEADER_CHECK_STAMPS "${PROJECT_BINARY_DIR}/header_check/passed" CACHE PATH
      "Folder of the header check's stamps of passed units")
  # The folder of QtCore's headers, for telling its headers from the other modules'.
  set(KESTROVA_HEADER_CHECK_QTCORE_DIR)
  get_target_property(_qtcore_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(_dir IN LISTS _qtcore_dirs)
    if(_dir MATCHES "QtCore$")
      set(KESTROVA_HEADER_CHECK_QTCORE_DIR "${_dir}")
    endif()
  endforeach()
endif()

set(KESTROVA_HEADER_CHECK_QT_LIBRARIES brenk_core kestrova_services drawing_engine_core aac_encoder)
set(KESTROVA_HEADER_CHECK_WIDGET_LIBRARIES brenk_widgets kestrova_ui vorta drawing_engine)

include("${CMAKE_CURRENT_LIST_DIR}/HeaderCheckTiers.cmake")

function(kestrova_check_headers TARGET)
  if(NOT KESTROVA_HEADER_CHECK OR NOT TARGET ${TARGET})
    return()
  endif()
  get_target_property(_sources ${TARGET} SOURCES)
  get_target_property(_dir ${TARGET} SOURCE_DIR)
  set(_units)
  set(_core_units)
  foreach(_source IN LISTS _sources)
    if(NOT _source MATCHES "\\.h$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${_source}")
      set(_source "${_dir}/${_source}")
    endif()
    file(RELATIVE_PATH _header "${PROJECT_SOURCE_DIR}" "${_source}")
    string(MAKE_C_IDENTIFIER "${_header}" _name)
    set(_unit "${PROJECT_BINARY_DIR}/header_check/${TARGET}/${_name}.cpp")
    file(CONFIGURE OUTPUT "${_unit}" CONTENT "#include \"${_header}\"\n" @ONLY)
    set(_beyond TRUE)
    if(KESTROVA_HEADER_CHECK_CLANG AND (${TARGET} IN_LIST KESTROVA_HEADER_CHECK_QT_LIBRARIES OR
                                        ${TARGET} IN_LIST KESTROVA_HEADER_CHECK_WIDGET_LIBRARIES))
      _kestrova_header_beyond_core("${_header}" _beyond)
    endif()
    if(_beyond)
      list(APPEND _units "${_unit}")
    else()
      list(APPEND _core_units "${_unit}")
    endif()
  endforeach()
  if(_core_units)
    _kestrova_add_header_check_units(${TARGET} ${TARGET}_header_check_core "${PROJECT_SOURCE_DIR}/cmake/header_check_core_pch.h" ${_core_units})
  endif()
  if(NOT _units)
    return()
  endif()
  _kestrova_add_header_check_units(${TARGET} ${TARGET}_header_check "" ${_units})
endfunction()

# The object library NAME of header check units of TARGET's headers, on the precompiled header
# PCH (empty: the one for TARGET's kind of library).
function(_kestrova_add_header_check_units TARGET NAME PCH)
  set(_units ${ARGN})
  add_library(${NAME} OBJECT EXCLUDE_FROM_ALL ${_units})
  # The library's own include folders and definitions, then what its users get.
  target_include_directories(${NAME} PRIVATE $<TARGET_PROPERTY:${TARGET},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${NAME} PRIVATE $<TARGET_PROPERTY:${TARGET},COMPILE_DEFINITIONS>)
  target_link_libraries(${NAME} PRIVATE ${TARGET})
  set_target_properties(${NAME} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  # Qt, QCoro, JSON and the standard library are compiled once per library, not once per header:
  # the translation units then cost what our own headers cost. A header that leans on a toolkit
  # header it does not include passes here; one that leans on a header of ours does not.
  set(_pch "${PCH}")
  if(_pch)
  elseif(${TARGET} IN_LIST KESTROVA_HEADER_CHECK_WIDGET_LIBRARIES)
    set(_pch "${PROJECT_SOURCE_DIR}/cmake/header_check_widgets_pch.h")
  elseif(${TARGET} IN_LIST KESTROVA_HEADER_CHECK_QT_LIBRARIES)
    set(_pch "${PROJECT_SOURCE_DIR}/cmake/header_check_pch.h")
  elseif(${TARGET} STREQUAL kestrova_standin)
    set(_pch "${PROJECT_SOURCE_DIR}/cmake/header_check_standin_pch.h")
  endif()
  if(KESTROVA_HEADER_CHECK_CLANG)
    if(NOT _pch)
      set(_pch "${PROJECT_SOURCE_DIR}/cmake/header_check_plain_pch.h")
    endif()
    set_target_properties(${NAME} PROPERTIES CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/cmake/header_check_compile.sh;${KESTROVA_HEADER_CHECK_CLANG};${_pch};${PROJECT_BINARY_DIR}/header_check/pch;${KESTROVA_HEADER_CHECK_STAMPS}")
  elseif(_pch)
    target_precompile_headers(${NAME} PRIVATE "${_pch}")
  endif()
  add_dependencies(header_check ${NAME})
endfunction()

# The ctest that builds the check with a job for every core of the machine. From a fresh build
# folder it is the longest entry by far, so its cost has ctest start it first (until ctest has
# timed it), and it holds one of ctest's slots only: most entries spend their time waiting on
# the stand-in and on timers, so the other slots' tests run beside its compiles on the cores they
# leave idle, instead of all of them finishing first and the check running alone after them.
function(kestrova_add_header_check_test)
  if(NOT KESTROVA_HEADER_CHECK OR NOT KESTROVA_BUILD_TESTS)
    return()
  endif()
  add_test(NAME Build.HeadersCompileAlone
           COMMAND sh -c "exec \"$1\" --build \"$2\" --target header_check -j \"$(nproc)\"" sh
                   "${CMAKE_COMMAND}" "${PROJECT_BINARY_DIR}")
  set_tests_properties(Build.HeadersCompileAlone PROPERTIES TIMEOUT 3600 COST 100000)
  if(KESTROVA_HEADER_CHECK_CLANG)
    add_test(NAME Build.HeaderCheckStamps
             COMMAND bash "${PROJECT_SOURCE_DIR}/tests/cmake/header_check_stamp_test.sh"
                     "${PROJECT_SOURCE_DIR}/cmake/header_check_compile.sh" "${KESTROVA_HEADER_CHECK_CLANG}")
    set_tests_properties(Build.HeaderCheckStamps PROPERTIES TIMEOUT 120)
    add_test(NAME Build.HeaderCheckTiers
             COMMAND "${CMAKE_COMMAND}" "-DTIERS=${PROJECT_SOURCE_DIR}/cmake/HeaderCheckTiers.cmake"
                     "-DWORK=${PROJECT_BINARY_DIR}/header_check/tier_test"
                     -P "${PROJECT_SOURCE_DIR}/tests/cmake/header_check_tier_test.cmake")
    set_tests_properties(Build.HeaderCheckTiers PROPERTIES TIMEOUT 60)
  endif()
endfunction()
