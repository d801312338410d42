#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times quenlo and its peak memory in directories that hold many names, each against the
same run where the names are in small letters:

  (u) 300,000 unrelated names with capitals (UNRELATED_FILE_0000001.TXT) in the directory the
      data files go to, a run over 12 records; against 300,000 such names in small letters;
  (d) a re-run over 1,000,000 data files named N.DAT, as a copy from a DOS disk names them;
      against a re-run over 1,000,000 named N.dat;
  (p) the configuration and DIR.LST named in capitals on a path of two directories that hold
      300,000 names each, so that every component is looked up by case; against the same
      with the names in those directories in small letters.

    python3 bench/directories.py                    # builds build/bench first
    python3 bench/directories.py --names 30000 --files 100000 --repeats 1

Each run is measured by bench/measure.cpp (wall time, wait4's peak resident memory); the
best of the repeats counts. Targets: peak memory under 8 MiB in every run, and each case
within 1.1 times the time of its small-letter twin. The exit status is 1 when a target is
missed.
"""
import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree
import generate  # noqa: E402
import run as bench  # noqa: E402

MIB = 1024 * 1024
TIME_RATIO = 1.10
PEAK_LIMIT = 8 * MIB


def fill(directory, names):
    """Creates an empty file for every name in `directory`."""
    os.makedirs(directory, exist_ok=True)
    for name in names:
        os.close(os.open(os.path.join(directory, name), os.O_WRONLY | os.O_CREAT, 0o644))


def unrelated(count, capitals):
    name = "UNRELATED_FILE_%07d.TXT" if capitals else "unrelated_file_%07d.txt"
    return (name % n for n in range(1, count + 1))


def best_of(repeats, measure, argv, cwd, before_each=None):
    """The best time and the largest peak of `repeats` runs."""
    best, peak = None, 0
    for _ in range(repeats):
        if before_each:
            before_each()
        seconds, rss = bench.timed(measure, argv, cwd, False)
        best = seconds if best is None else min(best, seconds)
        peak = max(peak, rss)
    return best, peak


def case_unrelated(quenlo, measure, work, names, repeats):
    results = {}
    for capitals in (True, False):
        root = bench.fresh(os.path.join(work, "U"))
        generate.generate(os.path.join(root, "IN"), 12)
        run_dir = os.path.join(root, "RUNS", "RUN")
        fill(run_dir, unrelated(names, capitals))

        def clear():
            for n in range(1, 13):
                path = os.path.join(run_dir, "%d.dat" % n)
                if os.path.exists(path):
                    os.unlink(path)

        results[capitals] = best_of(repeats, measure, [quenlo, "../../IN/BENCH.CFG"], run_dir,
                                    clear)
        shutil.rmtree(root)
    return results


def case_dos_copy(quenlo, measure, work, files, repeats):
    results = {}
    for capitals in (True, False):
        root = bench.fresh(os.path.join(work, "D"))
        generate.generate(os.path.join(root, "IN"), files)
        run_dir = os.path.join(root, "RUNS", "RUN")
        spelling = "%d.DAT" if capitals else "%d.dat"
        fill(run_dir, (spelling % n for n in range(1, files + 1)))
        results[capitals] = best_of(repeats, measure, [quenlo, "../../IN/BENCH.CFG"], run_dir)
        shutil.rmtree(root)
    return results


def case_path(quenlo, measure, work, names, repeats):
    results = {}
    for capitals in (True, False):
        root = bench.fresh(os.path.join(work, "P"))
        # The list and its configuration on disk in small letters, each directory on the way
        # holding `names` other names; both named in capitals, so that every component is
        # found by its case.
        outer = os.path.join(root, "boards")
        inner = os.path.join(outer, "harbour")
        fill(outer, unrelated(names, capitals))
        fill(inner, unrelated(names, capitals))
        generate.generate(inner, 12)
        os.rename(os.path.join(inner, "DIR.LST"), os.path.join(inner, "dir.lst"))
        with open(os.path.join(inner, "BENCH.CFG"), "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[0] = b"../BOARDS/HARBOUR/DIR.LST"
        with open(os.path.join(inner, "bench.cfg"), "wb") as f:
            f.write(b"\r\n".join(lines))
        os.unlink(os.path.join(inner, "BENCH.CFG"))
        run_dir = bench.fresh(os.path.join(root, "run"))

        def clear():
            for entry in os.listdir(run_dir):
                os.unlink(os.path.join(run_dir, entry))

        results[capitals] = best_of(repeats, measure,
                                    [quenlo, "../BOARDS/HARBOUR/BENCH.CFG"], run_dir, clear)
        shutil.rmtree(root)
    return results


def report(label, results):
    """Prints the row of one case; returns the targets it missed."""
    (upper_s, upper_rss), (lower_s, lower_rss) = results[True], results[False]
    ratio = upper_s / lower_s
    print("%-52s %8.3f %8.3f %6.3f %7s %7s" % (label, upper_s, lower_s, ratio,
                                              bench.mib(upper_rss), bench.mib(lower_rss)),
          flush=True)
    missed = []
    if ratio > TIME_RATIO:
        missed.append("%s: %.3f times the small-letter run" % (label, ratio))
    for rss in (upper_rss, lower_rss):
        if rss >= PEAK_LIMIT:
            missed.append("%s: peak %s MiB" % (label, bench.mib(rss)))
    return missed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--names", type=int, default=300000,
                        help="names in each crowded directory (default 300000)")
    parser.add_argument("--files", type=int, default=1000000,
                        help="data files of the re-run over N.DAT (default 1000000)")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each kind (best counts)")
    parser.add_argument("--quenlo", help="quenlo binary (default: build build/bench)")
    parser.add_argument("--measure", help="measuring helper (default: build build/bench)")
    parser.add_argument("--build-dir", default=os.path.join(bench.SOURCE, "build", "bench"))
    parser.add_argument("--work", help="work directory (default: a fresh one under the build "
                        "directory, removed afterwards)")
    args = parser.parse_args()
    if args.quenlo and args.measure:
        quenlo, measure = os.path.abspath(args.quenlo), os.path.abspath(args.measure)
    else:
        quenlo, _, measure = bench.build(args.build_dir)
    os.makedirs(args.build_dir, exist_ok=True)
    work = os.path.abspath(args.work or tempfile.mkdtemp(prefix="quenlo-dirs-",
                                                         dir=args.build_dir))
    os.makedirs(work, exist_ok=True)
    print("quenlo in crowded directories: %s, best of %d, on %s" % (quenlo, args.repeats, work))
    print("%-52s %8s %8s %6s %7s %7s" % ("case", "caps s", "small s", "ratio", "caps MiB",
                                         "small MiB"), flush=True)
    missed = []
    try:
        missed += report("%d unrelated names in the run's directory" % args.names,
                         case_unrelated(quenlo, measure, work, args.names, args.repeats))
        missed += report("a re-run over %d data files N.DAT" % args.files,
                         case_dos_copy(quenlo, measure, work, args.files, args.repeats))
        missed += report("a path through two directories of %d names" % args.names,
                         case_path(quenlo, measure, work, args.names, args.repeats))
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)
    print("targets: %s" % ("all met" if not missed else "MISSED: " + "; ".join(missed)))
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
