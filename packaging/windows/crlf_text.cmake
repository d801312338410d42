# SPDX-License-Identifier: MIT
# A text file for Windows users: INPUT written to OUTPUT with CR LF line ends (and one at
# the end), after a UTF-8 byte order mark, so that every Windows editor shows its lines and
# characters.
#
#     cmake -DINPUT=README.md -DOUTPUT=README.txt -P crlf_text.cmake
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(NOT text MATCHES "\n$")
  string(APPEND text "\n")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUTPUT}" "${bom}${text}")
