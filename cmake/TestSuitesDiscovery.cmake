# Run by ctest (see TestSuites.cmake): lists the tests of kestrova_suite_executable and writes
# kestrova_suite_list, one ctest entry per suite, or with kestrova_suite_by_folder one per folder
# of test files (the suites whose first test is written there). A listing that fails becomes a
# failing entry (and is tried again by the next ctest run).
set(_listing_json "${kestrova_suite_list}.json")
file(REMOVE "${_listing_json}")
execute_process(
  COMMAND "${kestrova_suite_cmake}" -E env QT_QPA_PLATFORM=offscreen "${kestrova_suite_executable}" --gtest_list_tests
          "--gtest_output=json:${_listing_json}"
  OUTPUT_QUIET ERROR_VARIABLE _listing_errors RESULT_VARIABLE _listing_result TIMEOUT 60)
set(_entries "")
if(NOT _listing_result EQUAL 0 OR NOT EXISTS "${_listing_json}")
  string(APPEND _entries
    "add_test([==[${kestrova_suite_label}_LISTING_FAILED]==] [==[${kestrova_suite_cmake}]==] -E false)\n"
    "message(WARNING [==[${kestrova_suite_executable} --gtest_list_tests failed (${_listing_result}): ${_listing_errors}]==])\n"
    "file(REMOVE [==[${kestrova_suite_list}]==])\n")
else()
  file(READ "${_listing_json}" _listing)
  file(REMOVE "${_listing_json}")
  # Each entry: its name, the suites it runs, their enabled tests. Disabled tests do not count.
  set(_groups "")
  string(JSON _suite_count LENGTH "${_listing}" testsuites)
  if(_suite_count GREATER 0)
    math(EXPR _last_suite "${_suite_count} - 1")
    foreach(_i RANGE ${_last_suite})
      string(JSON _one GET "${_listing}" testsuites ${_i})
      string(JSON _suite GET "${_one}" name)
      string(JSON _test_count LENGTH "${_one}" testsuite)
      if(_suite MATCHES "^DISABLED_" OR _test_count EQUAL 0)
        continue()
      endif()
      set(_enabled 0)
      set(_folder "")
      math(EXPR _last_test "${_test_count} - 1")
      foreach(_t RANGE ${_last_test})
        string(JSON _test GET "${_one}" testsuite ${_t} name)
        if(NOT _test MATCHES "^DISABLED_")
          math(EXPR _enabled "${_enabled} + 1")
        endif()
        if(_t EQUAL 0)
          string(JSON _file ERROR_VARIABLE _no_file GET "${_one}" testsuite 0 file)
          if(NOT _no_file)
            get_filename_component(_folder "${_file}" DIRECTORY)
          endif()
        endif()
      endforeach()
      if(_enabled EQUAL 0)
        continue()
      endif()
      set(_group "${_suite}")
      if(kestrova_suite_by_folder AND _folder)
        file(RELATIVE_PATH _group "${kestrova_suite_tests_root}" "${_folder}")
      endif()
      list(FIND _groups "${_group}" _key)
      if(_key EQUAL -1)
        list(LENGTH _groups _key)
        list(APPEND _groups "${_group}")
        set(_group_tests_${_key} 0)
        set(_group_filter_${_key} "")
        set(_group_suites_${_key} "")
      endif()
      math(EXPR _group_tests_${_key} "${_group_tests_${_key}} + ${_enabled}")
      if(_group_filter_${_key})
        string(APPEND _group_filter_${_key} ":")
      endif()
      string(APPEND _group_filter_${_key} "${_suite}.*")
      list(APPEND _group_suites_${_key} "${_suite}")
    endforeach()
  endif()
  set(_key 0)
  foreach(_name IN LISTS _groups)
    # A budget that only a hang exceeds: on two loaded cores the stand-in's heaviest tests (a
    # caller going through every route) take 13-34 s each.
    math(EXPR _timeout "60 + 40 * ${_group_tests_${_key}}")
    # The suites are labels too: `ctest -L Suite` runs the entry that holds a suite.
    set(_labels "${kestrova_suite_label}")
    if(kestrova_suite_by_folder)
      list(APPEND _labels ${_group_suites_${_key}})
    endif()
    string(APPEND _entries
      "add_test([==[${_name}]==] [==[${kestrova_suite_executable}]==] [==[--gtest_filter=${_group_filter_${_key}}]==])\n"
      "set_tests_properties([==[${_name}]==] PROPERTIES TIMEOUT ${_timeout} LABELS [==[${_labels}]==]"
      " ENVIRONMENT [==[${kestrova_suite_environment}]==])\n")
    math(EXPR _key "${_key} + 1")
  endforeach()
endif()
file(WRITE "${kestrova_suite_list}" "${_entries}")
