# One ctest entry per GoogleTest suite:
# `kestrova_add_test_suites(TARGET [BY_FOLDER] [ENVIRONMENT vars...])`.
# ctest runs `TARGET --gtest_filter=Suite.*` for each suite, so the tests of a suite share one
# process (one Qt start-up, one font load) while a failure still names its test in the output
# ("[  FAILED  ] Suite.Test"). With BY_FOLDER one entry runs every suite of a folder of test
# files, named by the folder under tests/ ("brenk_common/platform/cognito") and labelled with its
# suites (`ctest -L Suite`): fewer processes for an executable whose suites pass together in any
# order. The suites are read from the built executable when ctest starts (`--gtest_list_tests`,
# again only after the executable changed), so a new test file or suite needs no CMake edit. Each
# entry may take 60 s plus 20 s per test.
function(kestrova_add_test_suites TARGET)
  cmake_parse_arguments(ARG "BY_FOLDER" "" "ENVIRONMENT" ${ARGN})
  set(_by_folder OFF)
  if(ARG_BY_FOLDER)
    set(_by_folder ON)
  endif()
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites_include.cmake")
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"set(kestrova_suite_executable [==[$<TARGET_FILE:${TARGET}>]==])
set(kestrova_suite_list [==[${_list}]==])
set(kestrova_suite_label [==[${TARGET}]==])
set(kestrova_suite_environment [==[${ARG_ENVIRONMENT}]==])
set(kestrova_suite_cmake [==[${CMAKE_COMMAND}]==])
set(kestrova_suite_by_folder ${_by_folder})
set(kestrova_suite_tests_root [==[${PROJECT_SOURCE_DIR}/tests]==])
if(NOT EXISTS \"\${kestrova_suite_executable}\")
  add_test([==[${TARGET}_NOT_BUILT]==] [==[${TARGET}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${kestrova_suite_list}\" OR
     \"\${kestrova_suite_executable}\" IS_NEWER_THAN \"\${kestrova_suite_list}\" OR
     \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${kestrova_suite_list}\" OR
     \"${PROJECT_SOURCE_DIR}/cmake/TestSuitesDiscovery.cmake\" IS_NEWER_THAN \"\${kestrova_suite_list}\")
    include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuitesDiscovery.cmake]==])
  endif()
  include(\"\${kestrova_suite_list}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
