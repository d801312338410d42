# SPDX-License-Identifier: MIT
# Windows: what quenlo.exe carries (a version resource and an application manifest) and the
# release a Windows user downloads, made by `cpack -G ZIP` in a Windows build:
# quenlo-<version>-win64.zip (64-bit) or quenlo-<version>-win32.zip (32-bit) with quenlo.exe
# stripped and the texts of windows/zip_texts.cmake (README.txt, WINDOWS.txt, LICENSE.txt and
# CHANGELOG.txt, CR LF line ends), in a folder of the zip's own name. The Release builds for
# them are the windows-release and windows32-release presets (`cpack --preset
# windows-release`, `--preset windows32-release`).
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
# The copyright line of --version, as the file's properties show it.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/app/version.h quenlo_copyright_line
     REGEX "kCopyright = \"[^\"]+\"")
if(NOT quenlo_copyright_line MATCHES "\"(Copyright [^\"]+)\"")
  message(FATAL_ERROR "No copyright line (kCopyright) found in src/app/version.h")
endif()
set(QUENLO_COPYRIGHT "${CMAKE_MATCH_1}")

set(QUENLO_MANIFEST ${QUENLO_WINDOWS_DIR}/quenlo.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/quenlo.manifest.in ${QUENLO_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/quenlo.rc.in ${QUENLO_WINDOWS_DIR}/quenlo.rc
               @ONLY)
target_sources(quenlo PRIVATE ${QUENLO_WINDOWS_DIR}/quenlo.rc)
set_source_files_properties(${QUENLO_WINDOWS_DIR}/quenlo.rc PROPERTIES
                            OBJECT_DEPENDS ${QUENLO_MANIFEST})

# The texts, for Windows' editors. README.txt is the README made for the zip: its sections on
# what the program does, naming only what the zip holds.
include(${CMAKE_CURRENT_LIST_DIR}/windows/zip_texts.cmake)
set(QUENLO_WINDOWS_TEXTS "")
foreach(pair IN LISTS QUENLO_ZIP_TEXTS)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  set(text ${PROJECT_SOURCE_DIR}/${source})
  set(make_text "")
  if(name STREQUAL "README.txt")
    set(text ${QUENLO_WINDOWS_DIR}/README.zip.md)
    set(make_text COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/${source} -DOUTPUT=${text}
                  -DTEXTS=${QUENLO_ZIP_TEXTS_ARGUMENT}
                  -P ${CMAKE_CURRENT_LIST_DIR}/windows/zip_readme.cmake)
  endif()
  add_custom_command(
    OUTPUT ${QUENLO_WINDOWS_DIR}/${name}
    ${make_text}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${text}
            -DOUTPUT=${QUENLO_WINDOWS_DIR}/${name} -P ${CMAKE_CURRENT_LIST_DIR}/windows/crlf_text.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_LIST_DIR}/windows/crlf_text.cmake
            ${CMAKE_CURRENT_LIST_DIR}/windows/zip_readme.cmake
            ${CMAKE_CURRENT_LIST_DIR}/windows/zip_texts.cmake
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
