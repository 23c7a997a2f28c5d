# AUTOMOC runs moc with every include folder of the target, the toolkit's and the standard
# library's among them, and moc then reads the toolkit's headers again for each of ours (about
# 1.4 s of CPU per header instead of 0.1 s). With KESTROVA_MOC_OWN_INCLUDES every target with
# AUTOMOC runs moc through a wrapper that passes only the folders inside the source and build
# trees (cmake/moc_own_includes.sh.in). The output differs only in the headers named by the
# toolkit's Q_MOC_INCLUDE lines, which our classes do not need.
option(KESTROVA_MOC_OWN_INCLUDES "Run moc with the project's include folders only" ON)

function(_kestrova_moc_targets_in DIR WRAPPER)
  get_property(_targets DIRECTORY "${DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(_automoc ${_target} AUTOMOC)
    if(_automoc)
      set_target_properties(${_target} PROPERTIES AUTOMOC_EXECUTABLE "${WRAPPER}")
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY "${DIR}" PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    _kestrova_moc_targets_in("${_subdir}" "${WRAPPER}")
  endforeach()
endfunction()

# Sets the wrapper on every AUTOMOC target defined so far (call it after the last target).
function(kestrova_moc_own_includes)
  if(NOT KESTROVA_MOC_OWN_INCLUDES OR NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(KESTROVA_REAL_MOC Qt6::moc IMPORTED_LOCATION)
  if(NOT KESTROVA_REAL_MOC)
    get_target_property(KESTROVA_REAL_MOC Qt6::moc LOCATION)
  endif()
  set(_wrapper "${PROJECT_BINARY_DIR}/moc_own_includes.sh")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_own_includes.sh.in" "${_wrapper}" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  _kestrova_moc_targets_in("${PROJECT_SOURCE_DIR}" "${_wrapper}")
endfunction()
