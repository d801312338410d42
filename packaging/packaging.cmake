# SPDX-License-Identifier: MIT
# What an install puts: the program and beside it the man page, the copyright file and the
# changelog; and the Debian package CPack builds from that install: quenlo_<version>_<arch>.deb.

# What both Debian packages (this one and the source package's) say of themselves is kept in
# one place, debian/control: the maintainer, section, priority, summary and description. The
# Debian changelog is signed by that maintainer. packaging/set_maintainer.cmake sets it there;
# -DCPACK_PACKAGE_CONTACT="Name <address>" overrides it for one build.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control quenlo_control_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control)
set(quenlo_field "")
set(QUENLO_CONTROL_DESCRIPTION_LINES "")
foreach(line IN LISTS quenlo_control_lines)
  if(line MATCHES "^([A-Za-z-]+): *(.*)$")
    set(quenlo_field "${CMAKE_MATCH_1}")
    set(QUENLO_CONTROL_${quenlo_field} "${CMAKE_MATCH_2}")
  elseif(quenlo_field STREQUAL "Description" AND line MATCHES "^ (.*)$")
    # " ." is an empty line of the description.
    if(CMAKE_MATCH_1 STREQUAL ".")
      list(APPEND QUENLO_CONTROL_DESCRIPTION_LINES "")
    else()
      list(APPEND QUENLO_CONTROL_DESCRIPTION_LINES "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
foreach(field Maintainer Section Priority Description)
  if(NOT QUENLO_CONTROL_${field})
    message(FATAL_ERROR "debian/control has no ${field} field")
  endif()
endforeach()
set(QUENLO_DEBIAN_MAINTAINER "${QUENLO_CONTROL_Maintainer}")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "${QUENLO_DEBIAN_MAINTAINER}")
endif()

# The changelog in Debian's form, made from CHANGELOG.md: for a package of the program's own
# version (no Debian revision), that is the changelog the package must carry.
set(QUENLO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${QUENLO_DOC_DIR}/changelog
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${QUENLO_DOC_DIR}/changelog -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
          -DPACKAGE=${PROJECT_NAME} -P ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake
  COMMENT "Writing the Debian changelog"
  VERBATIM)

# Man page and changelog are installed compressed, as Debian wants them: gzip -9n leaves
# out the name and time stamp, so the same sources give the same bytes.
find_program(QUENLO_GZIP gzip)
set(QUENLO_DOCS ${PROJECT_SOURCE_DIR}/man/quenlo.1 ${QUENLO_DOC_DIR}/changelog)
if(QUENLO_GZIP)
  set(QUENLO_INSTALLED_DOCS "")
  foreach(source IN LISTS QUENLO_DOCS)
    get_filename_component(name ${source} NAME)
    set(compressed ${QUENLO_DOC_DIR}/${name}.gz)
    add_custom_command(
      OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${QUENLO_DOC_DIR}/${name}.tmp
      COMMAND ${QUENLO_GZIP} -9nf ${QUENLO_DOC_DIR}/${name}.tmp
      COMMAND ${CMAKE_COMMAND} -E rename ${QUENLO_DOC_DIR}/${name}.tmp.gz ${compressed}
      DEPENDS ${source}
      COMMENT "Compressing ${name}"
      VERBATIM)
    list(APPEND QUENLO_INSTALLED_DOCS ${compressed})
  endforeach()
else()
  set(QUENLO_INSTALLED_DOCS ${QUENLO_DOCS})
endif()
add_custom_target(quenlo_docs ALL DEPENDS ${QUENLO_INSTALLED_DOCS})
list(GET QUENLO_INSTALLED_DOCS 0 QUENLO_MAN_PAGE)
list(GET QUENLO_INSTALLED_DOCS 1 QUENLO_CHANGELOG)

# The directories an install makes are open to every user (0755), whatever the umask of the one
# who installs or packages: documents under /usr/local, or in a package, that only the owner's
# group may read are of no use, and Debian wants 0755. CMake makes them with the umask applied
# (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS too), so the install notes first which of the
# directories it installs into are not there yet, and opens those at its end; directories that
# were there are left as they are.
set(QUENLO_INSTALL_DIRECTORIES ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  set(quenlo_made_directories \"\")
  foreach(directory IN ITEMS ${QUENLO_INSTALL_DIRECTORIES})
    if(NOT IS_ABSOLUTE \"\${directory}\")
      set(directory \"\${CMAKE_INSTALL_PREFIX}/\${directory}\")
    endif()
    set(directory \"\$ENV{DESTDIR}\${directory}\")
    while(NOT EXISTS \"\${directory}\")
      list(APPEND quenlo_made_directories \"\${directory}\")
      get_filename_component(directory \"\${directory}\" DIRECTORY)
    endwhile()
  endforeach()")

install(TARGETS quenlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUENLO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUENLO_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence in the machine-readable form of Debian's copyright files.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install (cpack, cmake --install --strip) also drops the sections dh_strip drops from
# a program: .comment (the compiler's name and version) and .note. The program is where the
# install put it: in an absolute bin directory as it is, else below the prefix of the install
# (which cmake --install --prefix may change).
if(NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(quenlo_bin_dir \"${CMAKE_INSTALL_BINDIR}\")
      if(NOT IS_ABSOLUTE \"\${quenlo_bin_dir}\")
        set(quenlo_bin_dir \"\${CMAKE_INSTALL_PREFIX}/\${quenlo_bin_dir}\")
      endif()
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${quenlo_bin_dir}/$<TARGET_FILE_NAME:quenlo>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# The last rule of the install: the directories it made, open to every user.
install(CODE "
  list(REMOVE_DUPLICATES quenlo_made_directories)
  foreach(directory IN LISTS quenlo_made_directories)
    file(CHMOD \"\${directory}\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenlo)
set(CPACK_PACKAGE_VERSION ${QUENLO_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenlo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUENLO_CONTROL_Description}")
list(JOIN QUENLO_CONTROL_DESCRIPTION_LINES "\n" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/open_staged_directories.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "${QUENLO_CONTROL_Section}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "${QUENLO_CONTROL_Priority}")
# The library dependencies (libc6, libstdc++6, ...) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for the compiler's system (arm64 for aarch64-linux-gnu), and
# dpkg-shlibdeps reads that system's libraries: those of Debian's multiarch packages
# (libc6:arm64, ...), which it finds with DEB_HOST_ARCH set while cpack runs.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_program(QUENLO_DPKG_ARCHITECTURE dpkg-architecture)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                  OUTPUT_VARIABLE quenlo_target OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(QUENLO_DPKG_ARCHITECTURE AND quenlo_target)
    execute_process(COMMAND ${QUENLO_DPKG_ARCHITECTURE} -t ${quenlo_target} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    message(WARNING "No Debian architecture found for ${quenlo_target}: cpack -G DEB would make "
                    "a package for this machine's")
  endif()
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackCrossConfig.cmake)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
       "set(ENV{DEB_HOST_ARCH} \"${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}\")\n")
endif()

# The source package (cmake --build BUILD --target package_source): quenlo-2.0R.tar.gz with the
# sources only, none of what builds, runs and editors leave in the tree (.gitignore's list).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${QUENLO_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" quenlo_source "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" quenlo_binary "${PROJECT_BINARY_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${quenlo_binary}/"
    "^${quenlo_source}/\\.git(/|$)"
    "^${quenlo_source}/(build|out|obj-[^/]*)/"
    "^${quenlo_source}/CMakeUserPresets\\.json$"
    "^${quenlo_source}/[^/]*\\.dat$"
    "^${quenlo_source}/debian/(\\.debhelper|quenlo|files|debhelper-build-stamp)(/|$)"
    "^${quenlo_source}/debian/[^/]*\\.(substvars|debhelper\\.log)$"
    "/\\.#" "~$" "\\.sw[op]$")
# The values reach cpack's configuration as they are written here, regular expressions too.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

# The man page and the changelog are written by hand: they must name this version.
if(QUENLO_TESTS)
  # The Windows zip's README.txt, made from README.md, names only what the zip holds: a README
  # edited here that would break the Windows build fails a test of every build.
  include(${CMAKE_CURRENT_LIST_DIR}/windows/zip_texts.cmake)
  add_test(NAME zip_readme_names_only_what_the_zip_holds
           COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md
                   -DOUTPUT=${PROJECT_BINARY_DIR}/zip-readme-check/README.zip.md
                   -DTEXTS=${QUENLO_ZIP_TEXTS_ARGUMENT}
                   -P ${CMAKE_CURRENT_LIST_DIR}/windows/zip_readme.cmake)
  add_test(NAME man_page_names_the_version
           COMMAND grep -q -F "\"Quenlo ${QUENLO_VERSION}\"" ${PROJECT_SOURCE_DIR}/man/quenlo.1)
  add_test(NAME changelog_has_an_entry_for_the_version
           COMMAND grep -q -F "## [${QUENLO_VERSION}] - " ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  # The source package's changelog is CHANGELOG.md's released versions in Debian's form, signed
  # by the maintainer of debian/control.
  add_test(NAME debian_changelog_is_current
           COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                   -DOUTPUT=${PROJECT_SOURCE_DIR}/debian/changelog
                   "-DMAINTAINER=${QUENLO_DEBIAN_MAINTAINER}" -DPACKAGE=${PROJECT_NAME} -DCHECK=ON
                   -P ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
endif()
