# SPDX-License-Identifier: MIT
# The README of the Windows release zip, made from README.md: its opening, a paragraph on what
# the zip holds, and its sections on what the program does; the sections on building from the
# source tree, on the Linux board's own drives and on the other downloads are left out, and
# so are pictures. A link to a file the zip holds under another name names that file
# (LICENSE is LICENSE.txt there). The text must then name no file the zip lacks: no document,
# folder or manual page of the source tree, no text but the zip's own; else this fails and
# says which lines do.
#
#     cmake -DINPUT=README.md -DOUTPUT=README.zip.md
#           -DTEXTS=README.md=README.txt,LICENSE=LICENSE.txt,... -P zip_readme.cmake
#
# TEXTS: the texts of the zip, each as its source in the tree and its name in the zip.

cmake_minimum_required(VERSION 3.25)

set(quenlo_sections_left_out "Try it" "Your own board" "Prerequisites" "Install" "Windows"
    "Performance" "Layout")

string(REPLACE "," ";" texts "${TEXTS}")
set(zip_names "quenlo.exe")
set(renames "")
foreach(text IN LISTS texts)
  if(NOT text MATCHES "^([^=]+)=([^=]+)$")
    message(FATAL_ERROR "zip_readme.cmake: TEXTS entry \"${text}\" is not SOURCE=NAME")
  endif()
  list(APPEND zip_names "${CMAKE_MATCH_2}")
  list(APPEND renames "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()

# What the zip holds, after the README's opening.
list(POP_BACK zip_names last)
list(JOIN zip_names "`, `" listed)
list(APPEND zip_names "${last}")
set(holds "This folder holds `${listed}` and `${last}`.
`README.txt` (this text) tells what Quenlo does, as the Linux program shows it; `WINDOWS.txt`
tells how to run `quenlo.exe` from `cmd` and PowerShell and where Windows differs: its drive
letters are real drives, and it reads names, fails and ends on Ctrl-C as Windows programs do.
")

file(READ "${INPUT}" readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
# CMake's lists take ; \ and [ ] as their own: hidden while the text is cut into lines.
string(REPLACE "\\" "<backslash>" readme "${readme}")
string(REPLACE ";" "<semicolon>" readme "${readme}")
string(REPLACE "[" "<open>" readme "${readme}")
string(REPLACE "]" "<close>" readme "${readme}")
string(REPLACE "\n" ";" lines "${readme}")

set(out "")
set(keep ON)
set(opening ON)
foreach(line IN LISTS lines)
  if(line MATCHES "^## (.*)$")
    if(opening)
      string(APPEND out "${holds}\n")
      set(opening OFF)
    endif()
    list(FIND quenlo_sections_left_out "${CMAKE_MATCH_1}" at)
    if(at EQUAL -1)
      set(keep ON)
    else()
      set(keep OFF)
    endif()
  endif()
  # A picture is left out, and so is the second of two empty lines.
  if(NOT keep OR line MATCHES "^!<open>" OR (line STREQUAL "" AND out MATCHES "\n\n$"))
    continue()
  endif()
  # [name](target): the name alone, or the zip's name of the target.
  while(line MATCHES "<open>([^<]*)<close>\\(([^)]*)\\)")
    set(link "${CMAKE_MATCH_0}")
    set(name "${CMAKE_MATCH_1}")
    list(FIND renames "${CMAKE_MATCH_2}" at)
    if(NOT at EQUAL -1)
      math(EXPR at "${at} + 1")
      list(GET renames ${at} name)
    endif()
    string(REPLACE "${link}" "${name}" line "${line}")
  endwhile()
  string(APPEND out "${line}\n")
endforeach()
string(REGEX REPLACE "\n\n+$" "\n" out "${out}")

# Nothing but the zip's own files: no link left, no document, manual page or folder of the
# source tree, no text file but those of the zip.
set(offences "")
string(REPLACE "\n" ";" out_lines "${out}")
foreach(line IN LISTS out_lines)
  set(named "")
  if(line MATCHES "<close>\\(|[A-Za-z0-9_]\\.md([^A-Za-z0-9]|$)|man quenlo|man \\./|(^|[^A-Za-z0-9_./-])(\\.ci|bench|build|cmake|debian|docs|examples|fuzz|man|packaging|src|tests|tools)/|(LICENSE|CHANGELOG)([^.]|$)")
    set(named "${CMAKE_MATCH_0}")
  else()
    string(REGEX MATCHALL "[A-Za-z0-9_-]+\\.(txt|exe)" files "${line}")
    foreach(file IN LISTS files)
      if(NOT file IN_LIST zip_names)
        set(named "${file}")
      endif()
    endforeach()
  endif()
  if(NOT named STREQUAL "")
    list(APPEND offences "  ${named}: ${line}")
  endif()
endforeach()
if(offences)
  list(JOIN offences "\n" offences)
  string(REPLACE "<backslash>" "\\" offences "${offences}")
  string(REPLACE "<semicolon>" ";" offences "${offences}")
  string(REPLACE "<open>" "[" offences "${offences}")
  string(REPLACE "<close>" "]" offences "${offences}")
  message(FATAL_ERROR "The zip's README names what the zip does not hold:\n${offences}")
endif()

string(REPLACE "<backslash>" "\\" out "${out}")
string(REPLACE "<semicolon>" ";" out "${out}")
string(REPLACE "<open>" "[" out "${out}")
string(REPLACE "<close>" "]" out "${out}")
file(WRITE "${OUTPUT}" "${out}")
