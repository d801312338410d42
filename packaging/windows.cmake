# SPDX-License-Identifier: MIT
# Windows: what quenlo.exe carries (a version resource and an application manifest) and the
# release a Windows user downloads, made by `cpack -G ZIP` in a Windows build:
# quenlo-<version>-win64.zip (64-bit) or quenlo-<version>-win32.zip (32-bit) with quenlo.exe
# stripped, README.txt, WINDOWS.txt, LICENSE.txt and CHANGELOG.txt (CR LF line ends), in a
# folder of the zip's own name. The Release builds for them are the windows-release and
# windows32-release presets (`cpack --preset windows-release`, `--preset windows32-release`).
enable_language(RC)

# The kind of Windows: the zip's name and the manifest's processor.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(QUENLO_WINDOWS_KIND win64)
  set(QUENLO_MANIFEST_PROCESSOR amd64)
else()
  set(QUENLO_WINDOWS_KIND win32)
  set(QUENLO_MANIFEST_PROCESSOR x86)
endif()

set(QUENLO_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows-release-files)
set(QUENLO_VENDOR "The Quenlo authors")
set(QUENLO_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(QUENLO_VERSION_MINOR ${PROJECT_VERSION_MINOR})
# The copyright line of the licence, as the file's properties show it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE QUENLO_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT QUENLO_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line beginning with \"Copyright \"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

set(QUENLO_MANIFEST ${QUENLO_WINDOWS_DIR}/quenlo.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/quenlo.manifest.in ${QUENLO_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/quenlo.rc.in ${QUENLO_WINDOWS_DIR}/quenlo.rc
               @ONLY)
target_sources(quenlo PRIVATE ${QUENLO_WINDOWS_DIR}/quenlo.rc)
set_source_files_properties(${QUENLO_WINDOWS_DIR}/quenlo.rc PROPERTIES
                            OBJECT_DEPENDS ${QUENLO_MANIFEST})

# The texts, for Windows' editors.
set(QUENLO_WINDOWS_TEXTS "")
foreach(pair IN ITEMS "README.md;README.txt" "docs/windows.md;WINDOWS.txt"
                      "LICENSE;LICENSE.txt" "CHANGELOG.md;CHANGELOG.txt")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(
    OUTPUT ${QUENLO_WINDOWS_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
            -DOUTPUT=${QUENLO_WINDOWS_DIR}/${name} -P ${CMAKE_CURRENT_LIST_DIR}/windows/crlf_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_LIST_DIR}/windows/crlf_text.cmake
    COMMENT "Writing ${name} with CR LF line ends"
    VERBATIM)
  list(APPEND QUENLO_WINDOWS_TEXTS ${QUENLO_WINDOWS_DIR}/${name})
endforeach()
add_custom_target(quenlo_windows_texts ALL DEPENDS ${QUENLO_WINDOWS_TEXTS})

# The zip holds this component alone, at its top: not the install tree of the other systems.
install(TARGETS quenlo RUNTIME DESTINATION . COMPONENT windows_release EXCLUDE_FROM_ALL)
install(FILES ${QUENLO_WINDOWS_TEXTS} DESTINATION . COMPONENT windows_release EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};windows_release;/")
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${QUENLO_VERSION}-${QUENLO_WINDOWS_KIND}")
