#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times quenlo against the floor of its work: creating, writing and closing one small file
per DIR.LST record.

    python3 bench/run.py                      # builds build/bench, then 10,000 and 100,000
    python3 bench/run.py --records 10000,100000,1000000 --repeats 5

For each number of records it makes one input (bench/generate.py) and then, in turns on that
same input, runs
  (a) quenlo with standard output not a terminal (/dev/null),
  (b) quenlo drawing live into a pseudo-terminal of 80 x 25, whose output is read and thrown
      away as fast as it comes,
  (c) the floor program (bench/floor.cpp), which writes the same bytes to the same names
      with plain open, write and close,
each in a fresh, empty run directory on the same file system, best wall time of the
repeats. It checks that (a), (b) and (c) wrote identical files, prints the times, the ratios
a/c and b/c, the time per record, the peak resident memory of each run (wait4's ru_maxrss)
and, when strace is installed, the system calls per record of one run of (a), (b) and (c).
While it runs it writes one line of progress per run to standard error; the exit status is
1 when a target below is missed.

A slow-terminal row (--slow-terminal RECORDS, default 20,000; 0 leaves it out) times on its
own input, in turns,
  (p) quenlo with standard output a pipe that is read as fast as it comes,
  (d) quenlo drawing live into an 80 x 25 pseudo-terminal that is read at about 1,000 bytes
      a second (--slow-rate), as a serial line or a slow remote link would take them,
and checks that the screen (d) leaves, played back on a terminal model, is exactly the dump
of (p).

Targets: a/c <= 1.10 and b/c <= 1.25 at 100,000 records; time per record of (a) at 100,000
within 1.3 times that at 10,000; peak memory of (a) and (b) under 8 MiB and the same at
10,000 and 100,000 records (within 128 KiB, the run-to-run jitter of the kernel's count);
d/p <= 1.25 with the exact final screen.

    python3 bench/run.py --records '' --slow-terminal 0 --rerun 100000

adds (or, with no --records, runs alone) the re-run row: quenlo (a) and the floor (c) each
replacing the data files an earlier run left in their directory, every repeat over the
files of the one before, each run starting from files written back to the disk (sync), as
a re-run on another day does. Target: peak memory of (a) under 8 MiB, whatever the number
of files already there.
"""
import argparse
import fcntl
import hashlib
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time


HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # nothing written into the source tree
import generate  # noqa: E402

MIB = 1024 * 1024
STARTED = time.monotonic()


def progress(text):
    """One line of progress on standard error, with the time since the start."""
    sys.stderr.write("[%7.1f s] %s\n" % (time.monotonic() - STARTED, text))
    sys.stderr.flush()
# Peak memory counts as the same at two sizes when it differs by no more than this: the
# kernel's count moves by a few pages from run to run (address layout, allocator arenas).
RSS_JITTER = 128 * 1024


def build(build_dir):
    progress("building %s" % build_dir)
    subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF",
                    "-DQUENLO_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "quenlo", "quenlo_floor",
                    "quenlo_measure"], check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(build_dir, "quenlo"),
            os.path.join(build_dir, "bench", "quenlo_floor"),
            os.path.join(build_dir, "bench", "quenlo_measure")]


def spawn(argv, cwd, stdout_fd):
    """Starts argv in cwd with standard input from /dev/null and standard output on
    stdout_fd; returns the process id."""
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.dup2(os.open(os.devnull, os.O_RDONLY), 0)
            os.dup2(stdout_fd, 1)
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    return pid


def run(argv, cwd, terminal):
    """Runs argv in cwd, standard output on /dev/null or, with `terminal`, on an 80 x 25
    pseudo-terminal whose output is read and discarded; returns the exit status."""
    if not terminal:
        null = os.open(os.devnull, os.O_WRONLY)
        pid = spawn(argv, cwd, null)
        os.close(null)
        return os.waitpid(pid, 0)[1]
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def drain():
        while True:
            try:
                if not os.read(master, 65536):
                    return
            except OSError:  # EIO once the last writer is gone
                return

    reader = threading.Thread(target=drain)
    reader.start()
    pid = spawn(argv, cwd, slave)
    os.close(slave)
    status = os.waitpid(pid, 0)[1]
    reader.join()
    os.close(master)
    return status


def timed(measure, argv, cwd, terminal):
    """Runs argv once under the measuring helper; returns (seconds, peak RSS in bytes)."""
    report = os.path.join(os.path.dirname(cwd), "measure.txt")
    status = run([measure, report] + argv, cwd, terminal)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise SystemExit("%s ended with status %d" % (argv[0], status))
    with open(report) as f:
        seconds, kib, _ = f.read().split()
    return float(seconds), int(kib) * 1024


def digest(directory, records):
    """One hash over the names and contents of every data file of a run."""
    names = sorted(os.listdir(directory))
    expected = sorted("%d.dat" % n for n in range(1, records + 1))
    if names != expected:
        raise SystemExit("%s: %d files, expected %d.dat to %d.dat"
                         % (directory, len(names), 1, records))
    h = hashlib.sha256()
    for name in names:
        with open(os.path.join(directory, name), "rb") as f:
            h.update(name.encode() + b"\0" + f.read() + b"\0")
    return h.hexdigest()


def fresh(path):
    """An empty directory at path (removed first if a run left it)."""
    if os.path.exists(path):
        shutil.rmtree(path)
    os.makedirs(path)
    return path


SYSCALL_LINE = re.compile(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:(\d+)\s+)?(\w+)\s*$")


def syscalls(argv, cwd, terminal, records):
    """Per-record counts of each system call of one run under strace -f -c."""
    summary = os.path.join(os.path.dirname(cwd), "strace-%s.txt" % os.path.basename(cwd))
    status = run([shutil.which("strace"), "-f", "-c", "-o", summary] + argv, cwd, terminal)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise SystemExit("strace of %s ended with status %d" % (argv[0], status))
    counts = {}
    with open(summary) as f:
        for line in f:
            m = SYSCALL_LINE.match(line)
            if m and m.group(3) != "total":
                counts[m.group(3)] = int(m.group(1))
    return {name: count / records for name, count in counts.items()}


# ---- The slow terminal --------------------------------------------------------------------

class ScreenModel:
    """The 80 x 25 terminal as far as quenlo drives it: cursor moves, erasing, saving and
    restoring the cursor, text in UTF-8; attributes, bells and modes are passed over."""

    CSI = re.compile(rb"\x1b\[([0-9;?]*)([A-Za-z])")
    # A control sequence cut short (a frame given up in its middle): an ESC ends it unused,
    # as terminals do.
    CUT_CSI = re.compile(rb"\x1b\[[0-9;?]*(?=\x1b)")

    def __init__(self, rows=25, columns=80):
        self.rows, self.columns = rows, columns
        self.cells = [[" "] * columns for _ in range(rows)]
        self.row = self.column = 0
        self.saved = (0, 0)

    def feed(self, data):
        i = 0
        text = bytearray()
        while i < len(data):
            byte = data[i]
            if byte == 0x1b:
                self._text(text)
                m = self.CSI.match(data, i)
                if m:
                    self._control(m.group(1).decode(), m.group(2).decode())
                    i = m.end()
                    continue
                cut = self.CUT_CSI.match(data, i)
                if cut:
                    i = cut.end()
                    continue
                if data[i + 1:i + 2] == b"7":
                    self.saved = (self.row, self.column)
                elif data[i + 1:i + 2] == b"8":
                    self.row, self.column = self.saved
                i += 2
                continue
            if byte in (0x07, 0x0d, 0x0a):
                self._text(text)
                if byte == 0x0d:
                    self.column = 0
                elif byte == 0x0a:
                    self.row = min(self.row + 1, self.rows - 1)
            else:
                text.append(byte)
            i += 1
        self._text(text)

    def _text(self, text):
        for ch in text.decode("utf-8", "replace"):
            self.cells[self.row][min(self.column, self.columns - 1)] = ch
            self.column = min(self.column + 1, self.columns - 1)
        text.clear()

    def _control(self, parameters, final):
        if final == "H":
            numbers = [int(p) if p else 1 for p in parameters.split(";")] if parameters else []
            row, column = (numbers + [1, 1])[:2]
            self.row, self.column = row - 1, column - 1
        elif final == "J" and parameters == "2":
            self.cells = [[" "] * self.columns for _ in range(self.rows)]

    def dump(self):
        return "".join("".join(row).rstrip(" ") + "\n" for row in self.cells).encode()


def run_reading(argv, cwd, rate):
    """Runs argv in cwd with standard output on a pipe (rate None), read as fast as it comes,
    or on an 80 x 25 pseudo-terminal read at about `rate` bytes a second while the program
    runs (and as fast as it comes once it has ended). Returns (exit status, bytes read)."""
    if rate is None:
        reader_end, writer_end = os.pipe()
    else:
        reader_end, writer_end = pty.openpty()
        fcntl.ioctl(writer_end, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    received = []
    ended = threading.Event()
    chunk = 65536 if rate is None else max(1, rate // 20)

    def read():
        while True:
            try:
                data = os.read(reader_end, chunk if not ended.is_set() else 65536)
            except OSError:  # EIO once the last writer of a terminal is gone
                return
            if not data:
                return
            received.append(data)
            if rate is not None and not ended.is_set():
                time.sleep(len(data) / rate)

    reader = threading.Thread(target=read)
    reader.start()
    env = dict(os.environ, TERM=os.environ.get("TERM") or "xterm")
    env.pop("NO_COLOR", None)
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.dup2(os.open(os.devnull, os.O_RDONLY), 0)
            os.dup2(writer_end, 1)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    os.close(writer_end)
    status = os.waitpid(pid, 0)[1]
    ended.set()
    reader.join()
    os.close(reader_end)
    return status, b"".join(received)


def slow_terminal(quenlo, measure, work, records, repeats, rate):
    """Best times of (p) and (d) on one input, the bytes (d) received, and whether the screen
    it left is exactly the dump of (p)."""
    input_dir = os.path.join(work, "SLOW%d" % records)
    generate.generate(input_dir, records)
    config = "../../SLOW%d/BENCH.CFG" % records
    report = os.path.join(work, "measure-slow.txt")
    best = {}
    received = 0
    exact = True
    for repeat in range(repeats):
        dumps = {}
        for key, kind_rate in (("p", None), ("d", rate)):
            run_dir = fresh(os.path.join(work, "RUNS", key.upper()))
            status, data = run_reading([measure, report, quenlo, config], run_dir, kind_rate)
            if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
                raise SystemExit("quenlo (%s) ended with status %d" % (key, status))
            with open(report) as f:
                seconds = float(f.read().split()[0])
            progress("slow terminal, %d records, (%s) run %d of %d: %.3f s"
                     % (records, key, repeat + 1, repeats, seconds))
            best[key] = min(best.get(key, seconds), seconds)
            digest(run_dir, records)
            shutil.rmtree(run_dir)
            if key == "d":
                received = len(data)
                screen = ScreenModel()
                screen.feed(data)
                dumps[key] = screen.dump()
            else:
                dumps[key] = data
        exact = exact and dumps["d"] == dumps["p"]
    shutil.rmtree(os.path.join(work, "RUNS"))
    shutil.rmtree(input_dir)
    return best, received, exact


def mib(value):
    return "%.2f" % (value / MIB)


def rerun(records, repeats, quenlo, floor, measure, parent, count_calls):
    """The re-run row: times quenlo (a) and the floor (c) replacing the `records` data files
    that a run left in the directory, prints the row and returns the targets missed."""
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix="quenlo-rerun-", dir=parent)
    try:
        generate.generate(os.path.join(work, "IN"), records)
        config = "../../IN/BENCH.CFG"
        run_dir = fresh(os.path.join(work, "RUNS", "RERUN"))
        status = run([floor, config], run_dir, False)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            raise SystemExit("the floor ended with status %d" % status)
        expected = digest(run_dir, records)
        best, rss = {}, {}
        for repeat in range(repeats):
            for key, binary in (("a", quenlo), ("c", floor)):
                os.sync()
                seconds, peak = timed(measure, [binary, config], run_dir, False)
                progress("re-run over %d files, (%s) run %d of %d: %.3f s"
                         % (records, key, repeat + 1, repeats, seconds))
                best[key] = min(best.get(key, seconds), seconds)
                rss[key] = max(rss.get(key, 0), peak)
                if repeat == 0 and digest(run_dir, records) != expected:
                    raise SystemExit("the re-run of (%s) wrote other files" % key)
        calls = {}
        if count_calls and shutil.which("strace"):
            for key, binary in (("a", quenlo), ("c", floor)):
                calls[key] = syscalls([binary, config], run_dir, False, records)
                progress("re-run over %d files, (%s) under strace" % (records, key))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    print("re-run over %d existing data files, best of %d" % (records, repeats))
    print("%9s %8s %8s %6s %9s %9s %6s %6s" % ("records", "a s", "c s", "a/c", "a us/rec",
                                               "c us/rec", "a MiB", "c MiB"))
    print("%9d %8.3f %8.3f %6.3f %9.2f %9.2f %6s %6s" % (
        records, best["a"], best["c"], best["a"] / best["c"], 1e6 * best["a"] / records,
        1e6 * best["c"] / records, mib(rss["a"]), mib(rss["c"])))
    if calls:
        names = sorted(set().union(*calls.values()),
                       key=lambda name: -max(c.get(name, 0) for c in calls.values()))
        print("system calls per record of the re-run (strace -f -c, one run each)")
        print("%-16s %9s %9s" % ("call", "a", "c"))
        for name in names:
            print("%-16s %9.4f %9.4f" % (name, calls["a"].get(name, 0.0),
                                         calls["c"].get(name, 0.0)))
    missed = [] if rss["a"] < 8 * MIB else \
        ["peak memory of the re-run (a) %s MiB at %d" % (mib(rss["a"]), records)]
    print("re-run target: %s" % ("met" if not missed else "MISSED: " + "; ".join(missed)))
    return missed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--records", default="10000,100000",
                        help="comma-separated numbers of records (default 10000,100000)")
    parser.add_argument("--repeats", type=int, default=3, help="runs of each kind (best counts)")
    parser.add_argument("--quenlo", help="quenlo binary (default: build build/bench)")
    parser.add_argument("--floor", help="floor binary (default: build build/bench)")
    parser.add_argument("--measure", help="measuring helper (default: build build/bench)")
    parser.add_argument("--build-dir", default=os.path.join(SOURCE, "build", "bench"))
    parser.add_argument("--work", help="work directory (default: a fresh one under the build "
                        "directory, removed afterwards)")
    parser.add_argument("--no-strace", action="store_true", help="skip the system call count")
    parser.add_argument("--rerun", type=int, default=0, metavar="RECORDS",
                        help="also time a re-run over RECORDS existing data files")
    parser.add_argument("--slow-terminal", type=int, default=20000, metavar="RECORDS",
                        help="records of the slow-terminal row (default 20000; 0: none)")
    parser.add_argument("--slow-rate", type=int, default=1000, metavar="BYTES",
                        help="bytes a second the slow terminal reads (default 1000)")
    args = parser.parse_args()

    if args.quenlo and args.floor and args.measure:
        quenlo, floor, measure = (os.path.abspath(p) for p in (args.quenlo, args.floor,
                                                               args.measure))
    else:
        quenlo, floor, measure = build(args.build_dir)
    sizes = [int(n) for n in args.records.split(",") if n]
    os.makedirs(args.build_dir, exist_ok=True)
    work = args.work or tempfile.mkdtemp(prefix="quenlo-bench-", dir=args.build_dir)
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)

    kinds = [("a", "quenlo, not a terminal", quenlo, False),
             ("b", "quenlo, live in a pty", quenlo, True),
             ("c", "floor", floor, False)]
    results = {}
    try:
        for records in sizes:
            input_dir = os.path.join(work, "IN%d" % records)
            progress("generating %d records" % records)
            generate.generate(input_dir, records)
            config = "../../IN%d/BENCH.CFG" % records
            best = {}
            rss = {}
            digests = {}
            for repeat in range(args.repeats):
                for key, _, binary, terminal in kinds:
                    run_dir = fresh(os.path.join(work, "RUNS", key.upper()))
                    seconds, peak = timed(measure, [binary, config], run_dir, terminal)
                    progress("%d records, (%s) run %d of %d: %.3f s"
                             % (records, key, repeat + 1, args.repeats, seconds))
                    best[key] = min(best.get(key, seconds), seconds)
                    rss[key] = max(rss.get(key, 0), peak)
                    if repeat == 0:
                        digests[key] = digest(run_dir, records)
                    # Removed at once, while its files are still only in the page cache: once
                    # written back, each freed block costs a discard on some file systems and
                    # removing 100,000 files takes ten times as long.
                    shutil.rmtree(run_dir)
            if len(set(digests.values())) != 1:
                raise SystemExit("at %d records the runs wrote different files: %s"
                                 % (records, digests))
            calls = {}
            if not args.no_strace and shutil.which("strace"):
                for key, _, binary, terminal in kinds:
                    run_dir = fresh(os.path.join(work, "RUNS", key.upper()))
                    calls[key] = syscalls([binary, config], run_dir, terminal, records)
                    progress("%d records, (%s) under strace" % (records, key))
                    shutil.rmtree(run_dir)
            results[records] = (best, rss, calls)
            shutil.rmtree(os.path.join(work, "RUNS"))
            shutil.rmtree(input_dir)
        slow = None
        if args.slow_terminal > 0:
            slow = slow_terminal(quenlo, measure, work, args.slow_terminal, args.repeats,
                                 args.slow_rate)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)

    print("quenlo benchmark: %s, best of %d, work files on %s" % (quenlo, args.repeats, work))
    print()
    header = ("records", "a s", "b s", "c s", "a/c", "b/c", "a us/rec", "b us/rec",
              "c us/rec", "a MiB", "b MiB", "c MiB")
    print("%9s %8s %8s %8s %6s %6s %9s %9s %9s %6s %6s %6s" % header)
    for records, (best, rss, _) in results.items():
        print("%9d %8.3f %8.3f %8.3f %6.3f %6.3f %9.2f %9.2f %9.2f %6s %6s %6s" % (
            records, best["a"], best["b"], best["c"], best["a"] / best["c"],
            best["b"] / best["c"], 1e6 * best["a"] / records, 1e6 * best["b"] / records,
            1e6 * best["c"] / records, mib(rss["a"]), mib(rss["b"]), mib(rss["c"])))

    for records, (_, _, calls) in results.items():
        if not calls:
            continue
        print()
        print("system calls per record at %d records (strace -f -c, one run each)" % records)
        names = sorted(set().union(*calls.values()),
                       key=lambda name: -max(c.get(name, 0) for c in calls.values()))
        print("%-16s %9s %9s %9s" % ("call", "a", "b", "c"))
        for name in names:
            print("%-16s %9.4f %9.4f %9.4f" % ((name,) + tuple(calls[k].get(name, 0.0)
                                                             for k in "abc")))
        print("%-16s %9.4f %9.4f %9.4f" % (("total",) + tuple(sum(calls[k].values())
                                                            for k in "abc")))

    missed = []
    if slow:
        best, received, exact = slow
        ratio = best["d"] / best["p"]
        print()
        print("slow terminal, %d records: (p) pipe %.3f s, (d) pty read at %d bytes/s %.3f s, "
              "d/p %.3f; %d bytes reached the terminal; final screen %s"
              % (args.slow_terminal, best["p"], args.slow_rate, best["d"], ratio, received,
                 "exact" if exact else "WRONG"))
        missed += [] if ratio <= 1.25 else ["d/p %.3f > 1.25" % ratio]
        missed += [] if exact else ["the slow terminal's final screen is not the dump"]
    print()
    if 100000 in results:
        best, rss, _ = results[100000]
        ac, bc = best["a"] / best["c"], best["b"] / best["c"]
        missed += [] if ac <= 1.10 else ["a/c %.3f > 1.10 at 100,000" % ac]
        missed += [] if bc <= 1.25 else ["b/c %.3f > 1.25 at 100,000" % bc]
        if 10000 in results:
            small = results[10000]
            growth = (best["a"] / 100000) / (small[0]["a"] / 10000)
            print("time per record of (a), 100,000 against 10,000: %.3f" % growth)
            if growth > 1.3:
                missed.append("time per record grows %.3f times" % growth)
            for key in "ab":
                if abs(rss[key] - small[1][key]) > RSS_JITTER:
                    missed.append("peak memory of (%s) differs: %s MiB at 10,000, %s MiB at "
                                  "100,000" % (key, mib(small[1][key]), mib(rss[key])))
    for records, (_, rss, _) in results.items():
        for key in "ab":
            if rss[key] >= 8 * MIB:
                missed.append("peak memory of (%s) %s MiB at %d" % (key, mib(rss[key]), records))
    checked = "" if 100000 in results and 10000 in results else \
        " (memory only: the others need 10,000 and 100,000 records in the run)"
    print("targets%s: %s" % (checked, "all met" if not missed else
                              "MISSED: " + "; ".join(missed)))
    if args.rerun:
        missed += rerun(args.rerun, args.repeats, quenlo, floor, measure,
                        args.work or args.build_dir, not args.no_strace)
    progress("done")
    if missed:
        sys.exit(1)


if __name__ == "__main__":
    main()
