// SPDX-License-Identifier: MIT
// The program the whole-run tests start: the quenlo of this build, quenlo.exe under Wine, or a
// quenlo built for another processor under an emulator.
//
// With QUENLO_TEST_WINDOWS_PROGRAM set to the path of a quenlo.exe, every whole run (runQuenlo,
// the terminal panes) starts `wine` with that program instead, with Wine's own messages off
// (WINEDEBUG=-all) and a UTF-8 locale (Wine converts names and screen text with the locale's
// code page). WINEPREFIX comes from the environment: a test that holds a file for the program
// to find locked must run in the same Wine prefix. Cases that rest on what only POSIX has
// (another user, tmpfs mounts, FIFOs, /dev/full, a file size limit) skip
// under Wine and say why. A run that needs a command line no words of Wine's can make (a
// blank at its end, a word right after the quoted program name) starts quenlo.exe through
// the starter of the Windows test build that QUENLO_TEST_WINDOWS_STARTER names
// (tests/starter/exact_command_line.cpp).
//
// With QUENLO_TEST_EMULATED_PROGRAM set to the words, separated by blanks, that start another
// processor's quenlo under an emulator (qemu-aarch64 with the arm64 dynamic loader and the
// program: .ci/arm.sh), every whole run starts those words instead; the first is looked up on
// PATH. Cases that rest on what the emulator does not pass on to the program skip and say why.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlo::test {

// The words that start the program, before its arguments; the first is a full name.
std::vector<std::string> programWords();

// The whole-run tests start quenlo.exe under Wine.
bool underWine();

// The whole-run tests start a quenlo under an emulator; emulatorName() is its first word's name.
bool underEmulator();
std::string emulatorName();

// The environment entries ("NAME=value") a run of the program gets on top of the test's own.
std::vector<std::string> programEnvironment();

// The host's own text for a failure: `posix` from the Linux build, `wine` (Wine 8's
// FormatMessage text) from quenlo.exe under Wine.
std::string hostReason(const std::string& posix, const std::string& wine);

}  // namespace quenlo::test

// Skips the test when the whole runs are quenlo.exe under Wine, naming what Wine lacks.
#define QUENLO_SKIP_UNDER_WINE(why)                                     \
    if (::quenlo::test::underWine()) {                                  \
        GTEST_SKIP() << "skipped for quenlo.exe under Wine: " << (why); \
    }                                                                   \
    static_assert(true)

// Skips the test when the whole runs are a quenlo under an emulator, naming what it lacks.
#define QUENLO_SKIP_UNDER_EMULATOR(why)                                                       \
    if (::quenlo::test::underEmulator()) {                                                    \
        GTEST_SKIP() << "skipped for quenlo under " << ::quenlo::test::emulatorName() << ": " \
                     << (why);                                                                \
    }                                                                                         \
    static_assert(true)
