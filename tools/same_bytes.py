#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Converts the sample and random lists with two programs and compares what they leave.

The reference is the build machine's quenlo; the other is a quenlo of another kind, given as
the words that start it (an emulator and the program, or wine and quenlo.exe). Each list is
converted by each program in a directory of its own, beside a folder with the list and its
configuration; the data files (names and bytes, and no others), the exit status and
everything written to standard output (the 25-line dump, and the bells before it) must be
the same. Standard error is not compared: it carries the host's own texts.

The random lists hold records of every kind the walk meets: fields with blanks around them,
tabs, bytes 0 and 26, control and code page 437 bytes; a record whose directory path is all
blanks (code 5) or begins with byte 0 (the quiet end); a record cut short (62, or the quiet
end); configurations with CR LF or LF line ends, with fewer than seven lines (62), or naming
a list that is not there (53), in any case; data files of an earlier run in the directory.

    tools/same_bytes.py [--lists N] [--seed S] [--work DIR] REFERENCE PROGRAM [WORD...]

Exit status 0 when every list gives the same, 1 with what differs when not. The seed is
printed: --seed gives the same lists again.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(os.path.dirname(HERE), "examples")
RECORD_FIELDS = (30, 30, 35)  # directory path, disk path, description; a 96th byte follows
LIST_NAMES = ["..\\lists\\dir.lst", "..\\LISTS\\DIR.LST", "../Lists/Dir.Lst", "..\\lists/DIR.lst"]
TIMEOUT_SECONDS = 120


def text(rng, width):
    """A field's or line's text: mostly plain, now and then any byte but CR and LF."""
    length = rng.randint(0, width)
    out = bytearray()
    for _ in range(length):
        pick = rng.random()
        if pick < 0.70:
            out += bytes([rng.choice(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\\:._-")])
        elif pick < 0.80:
            out += b" "
        elif pick < 0.90:
            out += bytes([rng.randint(128, 255)])
        else:
            out += bytes([rng.choice([0, 1, 7, 8, 9, 11, 12, 26, 27, 31, 127])])
    return bytes(out)


def field(rng, width):
    """A field of `width` bytes: a text with blanks before and after it."""
    body = text(rng, width)
    before = rng.choice([0, 0, 0, 1, 2])
    return (b" " * before + body + b" " * width)[:width]


def random_list(rng):
    """The bytes of a DIR.LST."""
    records = bytearray()
    for _ in range(rng.randint(0, 25)):
        path = field(rng, 30)
        pick = rng.random()
        if pick < 0.03:
            path = b" " * 30  # code 5, after a bell
        elif pick < 0.06:
            path = b"  \0" + path[3:]  # the list ends here
        elif path.strip(b" ") == b"":
            path = b"X" + path[1:]
        records += path + field(rng, 30) + field(rng, 35) + bytes([rng.randint(0, 255)])
    pick = rng.random()
    if pick < 0.15:
        records += b"\x1a"  # the old end-of-file mark after the last record
    elif pick < 0.35:
        records += field(rng, 30)[: rng.randint(1, 94)]  # a record cut short
    return bytes(records)


def random_configuration(rng):
    """The bytes of a configuration naming ..\\lists\\dir.lst (or no list, or in another case)."""
    name = rng.choice(LIST_NAMES)
    if rng.random() < 0.05:
        name = "..\\lists\\missing.lst"
    lines = [name.encode("ascii")] + [text(rng, 60).replace(b"\x1a", b"~") for _ in range(6)]
    if rng.random() < 0.05:
        lines = lines[: rng.randint(1, 6)]
    end = b"\r\n" if rng.random() < 0.7 else b"\n"
    return b"".join(line + end for line in lines)


def old_data_files(rng):
    """Data files of an earlier run, by name: longer than the new, and one in another case."""
    files = {}
    if rng.random() < 0.3:
        files[f"{rng.randint(1, 5)}.dat"] = b"an earlier run's longer content\r\n" * 20
    if rng.random() < 0.2:
        files[f"{rng.randint(6, 9)}.DAT"] = b"old\r\n"
    return files


def lay_out(case_dir, configuration, dir_list, old_files):
    """The list's folder and the two (alike) directories the programs run in."""
    shutil.rmtree(case_dir, ignore_errors=True)
    lists = os.path.join(case_dir, "lists")
    os.makedirs(lists)
    with open(os.path.join(lists, "QUENLO.CFG"), "wb") as out:
        out.write(configuration)
    with open(os.path.join(lists, "DIR.LST"), "wb") as out:
        out.write(dir_list)
    for side in ("reference", "program"):
        os.makedirs(os.path.join(case_dir, side))
        for name, content in old_files.items():
            with open(os.path.join(case_dir, side, name), "wb") as out:
                out.write(content)


def run(words, directory):
    """Runs a program on ..\\lists\\QUENLO.CFG in `directory`: its status, standard output
    and standard error. They go to files beside the directory, not pipes: a process the
    program leaves behind (Wine's services) would hold a pipe open after the program ends."""
    output_name, errors_name = directory + ".out", directory + ".err"
    with open(output_name, "wb") as output, open(errors_name, "wb") as errors:
        done = subprocess.run(words + ["..\\lists\\QUENLO.CFG"], cwd=directory,
                              stdin=subprocess.DEVNULL, stdout=output, stderr=errors,
                              timeout=TIMEOUT_SECONDS, check=False)
    with open(output_name, "rb") as output, open(errors_name, "rb") as errors:
        return done.returncode, output.read(), errors.read()


def files_of(directory):
    contents = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as data:
            contents[name] = data.read()
    return contents


def differences(case_dir, reference, program):
    """What differs between the two programs' runs of one case (nothing: an empty list)."""
    want = run(reference, os.path.join(case_dir, "reference"))
    got = run(program, os.path.join(case_dir, "program"))
    found = []
    if want[0] != got[0]:
        found.append(f"exit status {got[0]}, not {want[0]} (standard error: {got[2][-300:]!r})")
    if want[1] != got[1]:
        found.append(f"standard output differs: {got[1][-300:]!r}, not {want[1][-300:]!r}")
    want_files = files_of(os.path.join(case_dir, "reference"))
    got_files = files_of(os.path.join(case_dir, "program"))
    if list(want_files) != list(got_files):
        found.append(f"files {list(got_files)}, not {list(want_files)}")
    for name in sorted(set(want_files) & set(got_files)):
        if want_files[name] != got_files[name]:
            found.append(f"{name}: {got_files[name][:200]!r}, not {want_files[name][:200]!r}")
    return found, want[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lists", type=int, default=30, help="random lists (default 30)")
    parser.add_argument("--seed", type=int, help="the random lists' seed (default: a new one)")
    parser.add_argument("--work", default="build/same-bytes", help="where the runs are made")
    parser.add_argument("reference")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    if not options.program:
        parser.error("no program to compare with the reference")
    reference = [os.path.abspath(options.reference)]
    seed = options.seed if options.seed is not None else random.SystemRandom().randrange(2**32)
    rng = random.Random(seed)
    print(f"same_bytes.py: the sample and {options.lists} random lists, seed {seed}")

    with open(os.path.join(EXAMPLES, "QUENLO.CFG"), "rb") as sample_cfg, \
            open(os.path.join(EXAMPLES, "DIR.LST"), "rb") as sample_list:
        # The sample's configuration names ..\examples\dir.lst: here the folder is lists.
        cases = [("sample", sample_cfg.read().replace(b"examples", b"lists"),
                  sample_list.read(), {})]
    for number in range(1, options.lists + 1):
        cases.append((f"random-{number}", random_configuration(rng), random_list(rng),
                      old_data_files(rng)))

    failed = 0
    statuses = {}
    for name, configuration, dir_list, old_files in cases:
        case_dir = os.path.join(options.work, name)
        lay_out(case_dir, configuration, dir_list, old_files)
        found, status = differences(case_dir, reference, options.program)
        statuses[status] = statuses.get(status, 0) + 1
        if found:
            failed += 1
            print(f"{name} ({case_dir}):", file=sys.stderr)
            for line in found:
                print(f"    {line}", file=sys.stderr)
    seen = ", ".join(f"{count} x {status}" for status, count in sorted(statuses.items()))
    print(f"exit statuses of the reference: {seen}")
    if failed:
        print(f"same_bytes.py: {failed} of {len(cases)} lists differ (seed {seed})", file=sys.stderr)
        return 1
    print(f"same_bytes.py: {len(cases)} lists, the same data files, exit status and standard output")
    return 0


if __name__ == "__main__":
    sys.exit(main())
