# SPDX-License-Identifier: MIT
# Writes the Debian form of CHANGELOG.md: one entry per released version, newest first, its
# items under their kinds ("Added:", "Fixed:", ...), signed by the maintainer on the day of
# the release. The Unreleased section is left out.
#
#     cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="Name <address>"
#           -DPACKAGE=quenlo -P debian_changelog.cmake
#
# With -DCHECK=ON it writes nothing and fails when OUTPUT is not what it would write.

foreach(name INPUT OUTPUT MAINTAINER PACKAGE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "debian_changelog.cmake needs -D${name}=...")
  endif()
endforeach()

# "Tue, 22 Dec 2026 00:00:00 +0000" for 2026-12-22; the weekday by Sakamoto's method.
function(rfc2822_date year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  math(EXPR m "${month} - 1")
  math(EXPR y "${year}")
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  list(GET offsets ${m} offset)
  math(EXPR d "${day}")
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
  list(GET days ${weekday} dayName)
  list(GET months ${m} monthName)
  set(${out} "${dayName}, ${day} ${monthName} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(READ "${INPUT}" text)
# Lines as a list: a semicolon in the text must not split a line.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(result "")
set(entry "")    # the entry being collected; empty outside a released version
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ")
    if(entry)
      string(APPEND result "${entry}\n${trailer}\n")
    endif()
    set(entry "")
    if(line MATCHES "^## \\[([^]]+)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      set(version "${CMAKE_MATCH_1}")
      rfc2822_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
      if(result)
        string(APPEND result "\n")
      endif()
      set(entry "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
      set(trailer " -- ${MAINTAINER}  ${date}\n")
    endif()
  elseif(NOT entry)
    # Outside a released version: the title, the introduction, Unreleased.
  elseif(line MATCHES "^### (.+)$")
    string(APPEND entry "  * ${CMAKE_MATCH_1}:\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND entry "    - ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND entry "      ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(entry)
  string(APPEND result "${entry}\n${trailer}")
endif()
if(NOT result)
  message(FATAL_ERROR "${INPUT} holds no released version (## [version] - YYYY-MM-DD)")
endif()
string(REPLACE "<semicolon>" ";" result "${result}")
if(CHECK)
  file(READ "${OUTPUT}" current)
  if(NOT current STREQUAL result)
    message(FATAL_ERROR "${OUTPUT} is not the released versions of ${INPUT} signed by "
                        "${MAINTAINER}: write it again with cmake -P packaging/set_maintainer.cmake")
  endif()
else()
  file(WRITE "${OUTPUT}" "${result}")
endif()
