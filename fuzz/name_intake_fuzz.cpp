// SPDX-License-Identifier: MIT
// Name intake over arbitrary bytes, the argument text of arbitrary command lines, and the
// case-insensitive look-up of the names that pass intake, inside a small directory of
// mixed-case names made at start.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "checks.h"
#include "conversion/configuration.h"
#include "files/name_intake.h"
#include "host/posix/name_lookup.h"

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string workDirectory;

void removeWorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(workDirectory, ignored);
}

void touch(const std::string& name) {
    if (std::FILE* f = std::fopen(name.c_str(), "w")) std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Runs in a directory of its own, removed at the end: Dir.lst, dir.LST, Sub/Q.cfg, sub/.
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) std::abort();
    workDirectory = pattern;
    std::atexit(removeWorkDirectory);
    touch("Dir.lst");
    touch("dir.LST");
    ::mkdir("Sub", 0755);
    ::mkdir("sub", 0755);
    touch("Sub/Q.cfg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quenlo;
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    const std::string argument = typedArgument(name);
    FUZZ_CHECK(argument.empty() || argument.front() != ' ');
    FUZZ_CHECK(name.ends_with(argument));
    FUZZ_CHECK(argument.empty() == (name.find_first_not_of(' ') == std::string_view::npos));

    HostPath path;
    try {
        path = intakeName(name);
    } catch (const QuenloError& failure) {
        FUZZ_CHECK(failure.code() == 52 || failure.code() == 64 || failure.code() == 68);
        FUZZ_CHECK(failure.code() != 52 || name.empty());
        return 0;
    }
    FUZZ_CHECK(!name.empty());
    // The name as given, its form by its first characters: a long name has no components,
    // a network name or one of the device namespace starts at the root.
    FUZZ_CHECK(path.given == name);
    FUZZ_CHECK((path.form == NameForm::Long) == name.starts_with("\\\\?\\"));
    FUZZ_CHECK(path.form != NameForm::Long || path.components.empty());
    FUZZ_CHECK(path.form == NameForm::Local || path.absolute);
    FUZZ_CHECK(path.form != NameForm::Local || name.size() < 2 || !isSeparator(name[0]) ||
               !isSeparator(name[1]));
    bool leading = true;
    for (const std::string& component : path.components) {
        FUZZ_CHECK(!component.empty() && component != ".");
        for (char c : component) {
            FUZZ_CHECK(!isSeparator(c) && static_cast<unsigned char>(c) >= 32);
            FUZZ_CHECK(std::string_view("\"+,:;<=>[]|*?").find(c) == std::string_view::npos);
        }
        // A ".." only at the front of a relative path: it climbs above the current directory.
        if (component == "..") {
            FUZZ_CHECK(leading && !path.absolute);
        } else {
            leading = false;
        }
    }

    // Only relative names that stay below the directory: nothing outside it is looked at.
    if (!path.absolute && (path.components.empty() || path.components.front() != "..")) {
        NameLookup lookup;
        const ResolvedPath found = lookup.resolve(path);
        if (found.failure == HostFailure::None && found.exists) {
            FUZZ_CHECK(::access(found.full().c_str(), F_OK) == 0);
        }
        const ResolvedPath created = lookup.resolveForCreation(path);
        if (created.failure == HostFailure::None && !created.exists) {
            FUZZ_CHECK(!path.components.empty());
        }
    }
    return 0;
}
