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
endif()

set(KESTROVA_HEADER_CHECK_QT_LIBRARIES brenk_core kestrova_services drawing_engine_core aac_encoder)
set(KESTROVA_HEADER_CHECK_WIDGET_LIBRARIES brenk_widgets kestrova_ui vorta drawing_engine)

function(kestrova_check_headers TARGET)
  if(NOT KESTROVA_HEADER_CHECK OR NOT TARGET ${TARGET})
    return()
  endif()
  get_target_property(_sources ${TARGET} SOURCES)
  get_target_property(_dir ${TARGET} SOURCE_DIR)
  set(_units)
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
    list(APPEND _units "${_unit}")
  endforeach()
  if(NOT _units)
    return()
  endif()
  add_library(${TARGET}_header_check OBJECT EXCLUDE_FROM_ALL ${_units})
  # The library's own include folders and definitions, then what its users get.
  target_include_directories(${TARGET}_header_check PRIVATE $<TARGET_PROPERTY:${TARGET},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${TARGET}_header_check PRIVATE $<TARGET_PROPERTY:${TARGET},COMPILE_DEFINITIONS>)
  target_link_libraries(${TARGET}_header_check PRIVATE ${TARGET})
  set_target_properties(${TARGET}_header_check PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  # Qt, QCoro, JSON and the standard library are compiled once per library, not once per header:
  # the translation units then cost what our own headers cost. A header that leans on a toolkit
  # header it does not include passes here; one that leans on a header of ours does not.
  set(_pch)
  if(${TARGET} IN_LIST KESTROVA_HEADER_CHECK_WIDGET_LIBRARIES)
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
    set_target_properties(${TARGET}_header_check PROPERTIES CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/cmake/header_check_compile.sh;${KESTROVA_HEADER_CHECK_CLANG};${_pch};${PROJECT_BINARY_DIR}/header_check/pch;${KESTROVA_HEADER_CHECK_STAMPS}")
  elseif(_pch)
    target_precompile_headers(${TARGET}_header_check PRIVATE "${_pch}")
  endif()
  add_dependencies(header_check ${TARGET}_header_check)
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
  endif()
endfunction()
