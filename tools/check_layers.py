#!/usr/bin/env python3
"""Checks the shape of the source tree.

The folders of src/ depend only downward, in this order:

    app -> conversion -> screen -> files -> host -> base

A file may include headers of its own folder and of any folder after it, never of a folder
before it. Only src/host/ may include operating-system headers: outside it, an include in
angle brackets must name a header of the C++ standard library.

    tools/check_layers.py [ROOT]      # exit status 1 when a rule is broken
"""
import pathlib
import re
import sys

ORDER = ["app", "conversion", "screen", "files", "host", "base"]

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


def check(root):
    src = root / "src"
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in ORDER:
            problems.append(f"{path}: folder '{folder}' is not one of {', '.join(ORDER)}")
            continue
        rank = ORDER.index(folder)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = f"{path.relative_to(root)}:{number}"
            if kind == '"':
                target = header.split("/")[0]
                if target not in ORDER:
                    problems.append(f"{where}: \"{header}\" is not under a folder of src/")
                elif ORDER.index(target) < rank:
                    problems.append(f"{where}: {folder}/ includes \"{header}\" from a folder "
                                    f"above it ({' -> '.join(ORDER)})")
            elif folder != "host" and header not in STANDARD_HEADERS:
                problems.append(f"{where}: <{header}> is not a C++ standard header; only "
                                f"src/host/ may use operating-system headers")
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
