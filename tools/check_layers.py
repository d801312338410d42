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

A file directly in src/host/ is built and tested on every platform: it has no preprocessor
branch on a platform's macro (_WIN32, __linux__, ...), and CMakeLists.txt lists it outside
every if(); a file of src/host/posix/ or src/host/windows/ is listed inside one.

Every system call of the POSIX host goes through its one table of calls (host/posix/calls.h):
no file of src/host/posix/ but calls.h and calls.cpp calls one of the system's functions by
name, with :: or bare.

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

# The macros that tell one platform from another.
PLATFORM_MACROS = re.compile(
    r"\b(_WIN32|_WIN64|WIN32|__WIN32__|_MSC_VER|__MINGW32__|__MINGW64__|__CYGWIN__|__unix__|"
    r"__unix|unix|__linux__|__linux|linux|__APPLE__|__MACH__|__FreeBSD__|__NetBSD__|"
    r"__OpenBSD__|__ANDROID__|_POSIX_VERSION|_POSIX_C_SOURCE)\b")
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b(.*)")

# The table of calls of the POSIX host, the only files there that call the system by name.
CALLS_TABLE = ("host/posix/calls.h", "host/posix/calls.cpp")

# The functions of the system the POSIX host calls only through its table: every one the
# table holds, and the others a host might reach for.
SYSTEM_CALLS = set("""
open openat creat read pread readv write pwrite writev lseek ftruncate truncate close flock
fcntl dup dup2 dup3 pipe pipe2 poll ppoll select fsync fdatasync mmap munmap stat lstat fstat
fstatat access faccessat getcwd chdir fchdir mkdir rmdir unlink unlinkat rename renameat link
symlink readlink realpath chmod fchmod umask opendir fdopendir readdir closedir rewinddir
isatty ttyname ttyname_r ioctl tcgetattr tcsetattr tcflush tcdrain tcflow tcgetpgrp tcsetpgrp
getpgrp setpgid setsid getpid getppid kill sigaction signal sigprocmask pthread_sigmask
sigpending sigsuspend raise _exit _Exit exit abort fork vfork execve execvp posix_spawn
waitpid clock_gettime gettimeofday nanosleep sleep usleep pause alarm sysconf posix_openpt
""".split())

# A name followed by an opening parenthesis, with the global or the standard library's
# qualifier when it has one.
CALLED = re.compile(r"(std::|::)?\b([A-Za-z_]\w*)\s*\(")
# Words after which a name and its parenthesis are a call, not a declaration.
CALL_KEYWORDS = {"return", "else", "do", "case", "throw", "co_return", "co_await", "sizeof"}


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


def code_only(text):
    """The text with comments, string and character literals blanked, lines kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                         re.S)
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def system_calls(text):
    """(line number, name) of each system function `text` calls by name, with :: or bare."""
    found = []
    for number, line in enumerate(code_only(text).splitlines(), 1):
        if line.lstrip().startswith("#"):
            continue
        for match in CALLED.finditer(line):
            qualifier, name = match.groups()
            if name not in SYSTEM_CALLS:
                continue
            before = line[:match.start()].rstrip()
            if qualifier == "::":
                # ::name is the global one; Type::name a member or another namespace's.
                if before and (before[-1].isalnum() or before[-1] in "_>"):
                    continue
            elif qualifier:
                # std::name, unless it is some other namespace's std (x::std::name).
                if before.endswith("::"):
                    continue
            elif not before.endswith(("&&", "||")):
                # A member (x.name, x->name), a destructor, or a declaration: a type before the
                # name (int name(...), T* name(...), std::vector<T> name(...)).
                if before.endswith((".", "->", "~")):
                    continue
                word = re.search(r"([A-Za-z_]\w*|>)$", before.rstrip("*& "))
                if word and word.group(1) not in CALL_KEYWORDS:
                    continue
            found.append((number, name))
    return found


def check_platform_branches(relative, text, where_of):
    """A file directly in src/host/ has no preprocessor branch on a platform."""
    problems = []
    for number, line in enumerate(code_only(text).splitlines(), 1):
        match = CONDITIONAL.match(line)
        if match and PLATFORM_MACROS.search(match.group(2)):
            problems.append(f"{where_of(number)}: src/{relative} branches on a platform; a file "
                            f"directly in src/host/ is built for every platform, and what "
                            f"one platform needs goes into src/host/posix/ or "
                            f"src/host/windows/")
    return problems


def check_build_lists(root, src):
    """CMakeLists.txt builds the files directly in src/host/ for every platform (outside every
    if()), and those of the platform folders for their platform only (inside one)."""
    cmake = root / "CMakeLists.txt"
    if not cmake.is_file():
        return [f"{cmake}: not found"]
    problems = []
    listed = set()
    depth = 0
    for number, line in enumerate(cmake.read_text(encoding="utf-8").splitlines(), 1):
        code = line.split("#", 1)[0]
        if re.match(r"\s*if\s*\(", code, re.I):
            depth += 1
        elif re.match(r"\s*endif\s*\(", code, re.I):
            depth -= 1
        for match in re.finditer(r"src/(host/[\w/]+\.cpp)", code):
            relative = match.group(1)
            listed.add(relative)
            where = f"{cmake.relative_to(root)}:{number}"
            platform = platform_of(relative)
            if platform is None and depth > 0:
                problems.append(f"{where}: src/{relative} is built under an if(); a file "
                                f"directly in src/host/ is built for every platform")
            elif platform is not None and depth == 0:
                problems.append(f"{where}: src/{relative} is built for every platform; "
                                f"{platform}/ is built only for its own")
    for path in sorted((src / "host").glob("*.cpp")):
        relative = path.relative_to(src).as_posix()
        if relative not in listed:
            problems.append(f"{path.relative_to(root)}: not built: CMakeLists.txt does not "
                            f"list it")
    return problems


def check(root):
    src = root / "src"
    problems = check_build_lists(root, src)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        folder = relative.split("/")[0]
        if folder not in ALLOWED:
            problems.append(f"{path}: folder '{folder}' is not one of {', '.join(ALLOWED)}")
            continue
        platform = platform_of(relative)
        text = path.read_text(encoding="utf-8")

        def where_of(number, path=path):
            return f"{path.relative_to(root)}:{number}"

        if folder == "host" and platform is None and relative.count("/") == 1:
            problems += check_platform_branches(relative, text, where_of)
        if platform == "host/posix" and relative not in CALLS_TABLE:
            for number, name in system_calls(text):
                problems.append(f"{where_of(number)}: {name}() called by name; the POSIX host "
                                f"calls the system only through its table (host/posix/calls.h)")
        for number, line in enumerate(text.splitlines(), 1):
            named = FILE_NAMES.search(line)
            if named:
                problems.append(f"{where_of(number)}: {named.group(0)} would put a source "
                                f"file's name into the program")
            if BARE_CODE.search(line):
                problems.append(f"{where_of(number)}: a code raised by its number; name it "
                                f"(codes:: in base/error.h)")
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = where_of(number)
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
