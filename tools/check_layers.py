#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the shape of the source tree.

Each folder of src/ may include headers of its own folder and of the folders its row names,
and no others:

    app         -> conversion, display, screen, files, host, base
    conversion  -> files, base
    display     -> screen, host, base
    screen      -> base
    files       -> host, base
    host        -> base
    base        -> (nothing)

The platforms of the host, src/host/posix/ and src/host/windows/, never include each other,
and nothing outside src/host/ includes them (the rest of the program reaches the platform
only through the interfaces in src/host/ and host/native_host.h). Only those two folders may
include operating-system headers: everywhere else an include in angle brackets must name a
header of the C++ standard library.

No source of src/ names its own file: no __FILE__, __builtin_FILE, std::source_location (its
file_name) or assert (which expands to __FILE__), so that no source file name or build path
reaches the program and the failure report comes from the tags the code gives each part.
Nor does one raise a code by its bare number: the codes are named once, in src/base/error.h.

    tools/check_layers.py [ROOT]      # exit status 1 when a rule is broken
"""
import pathlib
import re
import sys

ALLOWED = {
    "app": {"conversion", "display", "screen", "files", "host", "base"},
    "conversion": {"files", "base"},
    "display": {"screen", "host", "base"},
    "screen": {"base"},
    "files": {"host", "base"},
    "host": {"base"},
    "base": set(),
}

PLATFORMS = ("host/posix", "host/windows")

STANDARD_HEADERS = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
cwctype deque exception execution expected filesystem format forward_list fstream functional
future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# What would put a source file's name, and with it the build's path, into the program.
FILE_NAMES = re.compile(r'\b(__FILE__|__FILE_NAME__|__builtin_FILE|source_location|assert)\b'
                        r'|<(cassert|assert\.h)>')

# A code raised by its number rather than its name.
BARE_CODE = re.compile(r'\b(raiseError|QuenloError)\(\s*-?\d')


def platform_of(relative):
    """The platform folder ("host/posix", "host/windows") a path lies in, or None."""
    for platform in PLATFORMS:
        if relative == platform or relative.startswith(platform + "/"):
            return platform
    return None


def check_quoted(folder, platform, header, where):
    target = header.split("/")[0]
    if target not in ALLOWED:
        return [f"{where}: \"{header}\" is not under a folder of src/"]
    if target != folder and target not in ALLOWED[folder]:
        allowed = ", ".join(sorted(ALLOWED[folder])) or "nothing"
        return [f"{where}: {folder}/ includes \"{header}\"; {folder}/ may include only "
                f"its own folder and {allowed}"]
    target_platform = platform_of(header)
    if target_platform is None or target_platform == platform:
        return []
    if platform is not None:
        return [f"{where}: {platform}/ includes \"{header}\" of the other platform"]
    return [f"{where}: \"{header}\" belongs to {target_platform}/, which only its own "
            f"folder includes"]


def check(root):
    src = root / "src"
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        folder = relative.split("/")[0]
        if folder not in ALLOWED:
            problems.append(f"{path}: folder '{folder}' is not one of {', '.join(ALLOWED)}")
            continue
        platform = platform_of(relative)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{path.relative_to(root)}:{number}"
            named = FILE_NAMES.search(line)
            if named:
                problems.append(f"{where}: {named.group(0)} would put a source file's name "
                                f"into the program")
            if BARE_CODE.search(line):
                problems.append(f"{where}: a code raised by its number; name it (codes:: in "
                                f"base/error.h)")
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            if kind == '"':
                problems += check_quoted(folder, platform, header, where)
            elif platform is None and header not in STANDARD_HEADERS:
                problems.append(f"{where}: <{header}> is not a C++ standard header; only "
                                f"src/host/posix/ and src/host/windows/ may use "
                                f"operating-system headers")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("layers: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
