# What an install puts beside the program (the man page, the copyright file, the changelog)
# and the Debian package CPack builds from that install: quenlo_<version>_<arch>.deb.

# A packager names themselves with -DCPACK_PACKAGE_CONTACT="Name <address>"; the Debian
# changelog is signed with it too.
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "The Quenlo authors <quenlo@example.org>")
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
install(FILES ${QUENLO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUENLO_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence in the machine-readable form of Debian's copyright files.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenlo)
set(CPACK_PACKAGE_VERSION ${QUENLO_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quenlo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PCBoard DIR.LST to TOVARIN dat file converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Quenlo reads the list of file directories of a PCBoard bulletin-board system
(DIR.LST) and writes, for every directory in it, a small numbered data file
(1.dat, 2.dat, ...) from which the page generator Tovarin builds one web page
per directory. While it works it shows an 80 x 25 colour text screen.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies (libc6, libstdc++6, ...) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The man page and the changelog are written by hand: they must name this version.
if(QUENLO_TESTS)
  add_test(NAME man_page_names_the_version
           COMMAND grep -q -F "\"Quenlo ${QUENLO_VERSION}\"" ${PROJECT_SOURCE_DIR}/man/quenlo.1)
  add_test(NAME changelog_has_an_entry_for_the_version
           COMMAND grep -q -F "## [${QUENLO_VERSION}] - " ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
endif()
