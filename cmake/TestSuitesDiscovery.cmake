# Run by ctest (see TestSuites.cmake): lists the tests of kestrova_suite_executable and writes
# kestrova_suite_list, one ctest entry per suite. A listing that fails becomes a failing entry
# (and is tried again by the next ctest run).
execute_process(
  COMMAND "${kestrova_suite_cmake}" -E env QT_QPA_PLATFORM=offscreen "${kestrova_suite_executable}" --gtest_list_tests
  OUTPUT_VARIABLE _listing ERROR_VARIABLE _listing_errors RESULT_VARIABLE _listing_result TIMEOUT 60)
set(_entries "")
if(NOT _listing_result EQUAL 0)
  string(APPEND _entries
    "add_test([==[${kestrova_suite_label}_LISTING_FAILED]==] [==[${kestrova_suite_cmake}]==] -E false)\n"
    "message(WARNING [==[${kestrova_suite_executable} --gtest_list_tests failed (${_listing_result}): ${_listing_errors}]==])\n"
    "file(REMOVE [==[${kestrova_suite_list}]==])\n")
else()
  # Suites are unindented lines "Suite." (typed and value-parameterized ones carry a comment);
  # tests are indented below their suite. Disabled tests do not count.
  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_suites "")
  set(_suite "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      list(APPEND _suites "${_suite}")
      set(_count_${_suite} 0)
    elseif(_suite AND _line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR _count_${_suite} "${_count_${_suite}} + 1")
    endif()
  endforeach()
  foreach(_suite IN LISTS _suites)
    if(_count_${_suite} EQUAL 0 OR _suite MATCHES "^DISABLED_")
      continue()
    endif()
    math(EXPR _timeout "60 + 20 * ${_count_${_suite}}")
    string(APPEND _entries
      "add_test([==[${_suite}]==] [==[${kestrova_suite_executable}]==] [==[--gtest_filter=${_suite}.*]==])\n"
      "set_tests_properties([==[${_suite}]==] PROPERTIES TIMEOUT ${_timeout} LABELS [==[${kestrova_suite_label}]==]"
      " ENVIRONMENT [==[${kestrova_suite_environment}]==])\n")
  endforeach()
endif()
file(WRITE "${kestrova_suite_list}" "${_entries}")
