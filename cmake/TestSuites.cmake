# One ctest entry per GoogleTest suite: `kestrova_add_test_suites(TARGET [ENVIRONMENT vars...])`.
# ctest runs `TARGET --gtest_filter=Suite.*` for each suite, so the tests of a suite share one
# process (one Qt start-up, one font load) while a failure still names its test in the output
# ("[  FAILED  ] Suite.Test"). The suites are read from the built executable when ctest starts
# (`--gtest_list_tests`, again only after the executable changed), so a new test file or suite
# needs no CMake edit. Each entry may take 60 s plus 20 s per test.
function(kestrova_add_test_suites TARGET)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites_include.cmake")
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"set(kestrova_suite_executable [==[$<TARGET_FILE:${TARGET}>]==])
set(kestrova_suite_list [==[${_list}]==])
set(kestrova_suite_label [==[${TARGET}]==])
set(kestrova_suite_environment [==[${ARG_ENVIRONMENT}]==])
set(kestrova_suite_cmake [==[${CMAKE_COMMAND}]==])
if(NOT EXISTS \"\${kestrova_suite_executable}\")
  add_test([==[${TARGET}_NOT_BUILT]==] [==[${TARGET}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${kestrova_suite_list}\" OR
     \"\${kestrova_suite_executable}\" IS_NEWER_THAN \"\${kestrova_suite_list}\" OR
     \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${kestrova_suite_list}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuitesDiscovery.cmake]==])
  endif()
  include(\"\${kestrova_suite_list}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
