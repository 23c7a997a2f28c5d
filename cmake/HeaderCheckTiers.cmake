# Whether a header of ours reaches, through the headers of ours it includes, a toolkit header of
# another module than QtCore (QtGui, QtWidgets, QtNetwork, ... or QCoro's parts for them), or a
# header that is not in the source tree. The units of the headers that do not are checked on the
# smaller precompiled header of QtCore (cmake/header_check_core_pch.h): on the larger one a unit
# pays for looking up its names among the other modules' declarations too (0.3 to 0.4 s of a small
# unit's 0.7 s). The choice is read from the include lines, #if or not, so it can only err
# towards the larger header; and a header that names a QtGui type without including it fails on
# the smaller one, as it should.
set(KESTROVA_HEADER_CHECK_CORE_QCORO "^QCoro(|Core|Task|Signal|Timer|Future|Fwd|Generator|AsyncGenerator|IODevice|Process|Thread)$")
# _kestrova_header_beyond_core(HEADER OUT): HEADER relative to PROJECT_SOURCE_DIR; OUT is TRUE
# when it reaches beyond QtCore (KESTROVA_HEADER_CHECK_QTCORE_DIR: the folder of QtCore's headers).
function(_kestrova_header_beyond_core HEADER OUT)
  string(MAKE_C_IDENTIFIER "${HEADER}" _id)
  get_property(_known GLOBAL PROPERTY KESTROVA_HEADER_BEYOND_CORE_${_id} SET)
  if(_known)
    get_property(_beyond GLOBAL PROPERTY KESTROVA_HEADER_BEYOND_CORE_${_id})
    set(${OUT} ${_beyond} PARENT_SCOPE)
    return()
  endif()
  # Taken as within QtCore while it is read, so that an include cycle ends.
  set_property(GLOBAL PROPERTY KESTROVA_HEADER_BEYOND_CORE_${_id} FALSE)
  set(_beyond FALSE)
  file(STRINGS "${PROJECT_SOURCE_DIR}/${HEADER}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "<([^>]+)>")
      set(_name "${CMAKE_MATCH_1}")
      if(_name MATCHES "^Q" AND NOT _name MATCHES "${KESTROVA_HEADER_CHECK_CORE_QCORO}"
         AND NOT (_name MATCHES "^QtCore/" OR (NOT _name MATCHES "/" AND EXISTS "${KESTROVA_HEADER_CHECK_QTCORE_DIR}/${_name}")))
        set(_beyond TRUE)
      endif()
    elseif(_line MATCHES "\"([^\"]+)\"")
      if(EXISTS "${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1}" AND NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1}")
        _kestrova_header_beyond_core("${CMAKE_MATCH_1}" _beyond)
      else()
        set(_beyond TRUE)  # a generated header or one named from its own folder
      endif()
    endif()
    if(_beyond)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KESTROVA_HEADER_BEYOND_CORE_${_id} ${_beyond})
  set(${OUT} ${_beyond} PARENT_SCOPE)
endfunction()
