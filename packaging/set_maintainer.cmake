# SPDX-License-Identifier: MIT
# Names the maintainer of the Debian packages in debian/control (the one place: the CPack
# package takes it from there) and writes debian/changelog, CHANGELOG.md's released versions
# in Debian's form, signed by that maintainer:
#
#     cmake -DMAINTAINER="Your Name <you@example.org>" -P packaging/set_maintainer.cmake
#
# Without -DMAINTAINER it only writes debian/changelog again, for the maintainer debian/control
# names: after a change to a released version in CHANGELOG.md.

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(control "${root}/debian/control")
file(READ "${control}" text)
if(DEFINED MAINTAINER)
  if(NOT MAINTAINER MATCHES "^[^<>\n]+ <[^<> \n]+@[^<> \n]+>$")
    message(FATAL_ERROR "MAINTAINER must be \"Name <address>\", not \"${MAINTAINER}\"")
  endif()
  string(REGEX REPLACE "\nMaintainer: [^\n]*" "\nMaintainer: ${MAINTAINER}" text "${text}")
  file(WRITE "${control}" "${text}")
endif()
if(NOT text MATCHES "\nMaintainer: ([^\n]+)")
  message(FATAL_ERROR "${control} has no Maintainer field")
endif()
set(maintainer "${CMAKE_MATCH_1}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DINPUT=${root}/CHANGELOG.md" "-DOUTPUT=${root}/debian/changelog"
          "-DMAINTAINER=${maintainer}" -DPACKAGE=quenlo
          -P "${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "debian/control and debian/changelog name ${maintainer}")
