#!/usr/bin/env python3
"""Measures quorvel against its targets (targets.txt) and against peers.

Makes the inputs with the record writer and the listing each must have with
the tests' model (quorvel-expected-listing), checks every output byte for
byte, times every command with hyperfine in rounds that run each in turn, so
that the machine's load falls on all alike, and counts peak RSS, system calls
and instructions. Targets are reported, not enforced: exit status 0 when all
ran and every output was right, 1 when one differs, 2 when something could
not run. Commands run under setsid, without a terminal, so quorvel shows no
banner and a run from a terminal measures what CI's does."""

import argparse
import contextlib
import json
import math
import os
import platform
import random
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
from collections import namedtuple
from dataclasses import dataclass, field
from pathlib import Path
from statistics import median
from types import SimpleNamespace

HERE = Path(__file__).resolve().parent
REPO_ROOT, PYTHON_LISTER = HERE.parent, HERE / "python_lister.py"
RECORD_SIZE = 19
LINES_ABOVE_ROWS = 2  # the heading and the rule, one write each

# Every target and bound, and what it bounds, is in targets.txt beside this file.
T = SimpleNamespace(**{name: float(value) if "." in value else int(value) for name, value, *_ in
                       (line.split(None, 2) for line in (HERE / "targets.txt").read_text().splitlines()
                        if line.strip() and not line.startswith("#"))})

# Per round and command: (warm-up runs, timed runs).
Settings = namedtuple("Settings", "typical_records large_records rounds typical_runs large_runs "
                      "devnull_runs peer_runs rss_runs callgrind_on_large")
FULL = Settings(50, 1_000_000, 7, (5, 60), (1, 3), (0, 1), (0, 1), 3, True)
QUICK = Settings(50, 20_000, 2, (2, 15), (1, 2), (0, 1), (0, 1), 1, False)


class Failure(Exception):
    """status 1: an output differs from the expected bytes; 2: something could not run."""


def run_detached(argv, stdout=None, env=None, stderr=None):
    """Runs argv under setsid, which, its parent being no group leader, makes
    it the leader of a new session without forking; on Ctrl-C, which that
    session no longer receives, the whole group is ended."""
    proc = subprocess.Popen(["setsid", "--wait", *map(str, argv)], stdin=subprocess.DEVNULL,
                            stdout=stdout, stderr=stderr, env=env)
    try:
        return proc.wait()
    except KeyboardInterrupt:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGTERM)
        proc.wait()
        raise


def run_checked(argv, stdout=None, env=None, what=None):
    status = run_detached(argv, stdout=stdout, env=env)
    if status != 0:
        raise Failure(2, f"{what or argv[0]} exited with status {status}")


def progress(message):
    print(message, file=sys.stderr, flush=True)

# Inputs: a schedule for the record writer, and the listing the model gives.
START_CAPACITY, LAST_RUN_CAPACITY = 5, 8
ODD_CHARACTERS = b"?*~# -/\xe9\xff"  # besides digits; no '"', which ends a text


def typical_records(count):
    """As a host system keeps them: mostly enabled events at full times, some
    disabled, a few deleted, some never run yet."""
    rng = random.Random(50)
    for _ in range(count):
        status = rng.choices([1, 2, 0], weights=[70, 20, 10])[0]
        start = b"%02d:%02d" % (rng.randrange(24), rng.choice([0, 15, 30, 45]))
        days = rng.choice([0x7F, 0x3E, 0x41, 1 << rng.randrange(7)])
        forced = 1 if rng.random() < 0.1 else 0
        last_run = b"" if rng.random() < 0.15 else b"%02d.%02d.26" % (rng.randrange(1, 29),
                                                                     rng.randrange(1, 13))
        yield status, start, rng.randrange(256), days, forced, last_run


def varied_text(rng, full, capacity):
    """`full` cut to any length up to the capacity, now and then with an odd character."""
    text = full[: rng.randrange(capacity + 1)]
    if text and rng.random() < 0.05:
        at = rng.randrange(len(text))
        text = text[:at] + bytes([rng.choice(ODD_CHARACTERS)]) + text[at + 1 :]
    return text


def varied_records(count):
    """Every kind of record: all statuses, some without a name, texts of every
    length, every day byte, forced off, on and odd values."""
    rng = random.Random(1_000_000)
    for _ in range(count):
        status = rng.choices([1, 2, 0, 3, 7, 128, 255], weights=[40, 25, 15, 5, 5, 5, 5])[0]
        start = b"%02d:%02d:%02d" % (rng.randrange(24), rng.randrange(60), rng.randrange(60))
        last_run = b"%02d.%02d.%04d" % (rng.randrange(1, 32), rng.randrange(1, 13), 2026)
        forced = rng.choices([0, 1, rng.randrange(2, 256)], weights=[60, 30, 10])[0]
        yield (status, varied_text(rng, start, START_CAPACITY), rng.randrange(256),
               rng.randrange(256), forced, varied_text(rng, last_run, LAST_RUN_CAPACITY))


@dataclass
class Input:
    records: int
    directory: Path  # $RA: holds events.ra
    expected: Path  # the listing quorvel must print for it
    device_writes: Path = None  # the sizes of quorvel's writes to a device, a byte each
    operations: int = 0  # the listing's write operations, and those with no
    empty_cells: int = 0  # characters: nothing to hand over

    @property
    def events_file(self):
        return self.directory / "events.ra"


def make_input(name, records, work, make_events, expected_listing):
    """The schedule (texts in quotation marks, so one may begin with '#'),
    events.ra from it by the record writer, and the model's listing of it."""
    data = Input(records, work / name, work / f"{name}.expected", work / f"{name}.device-writes")
    data.directory.mkdir()
    fields = typical_records(records) if name == "typical" else varied_records(records)
    schedule = b"".join(b'%d "%s" %d 0x%02X %d "%s"\n' % record for record in fields)
    made = subprocess.run([make_events], input=schedule, stdout=subprocess.PIPE)
    if made.returncode != 0 or len(made.stdout) != records * RECORD_SIZE:
        raise Failure(2, f"quorvel-make-events: status {made.returncode}, {len(made.stdout)} bytes "
                         f"for {records} records")
    data.events_file.write_bytes(made.stdout)
    model = subprocess.run([expected_listing, data.events_file, data.expected, data.device_writes],
                           stdout=subprocess.PIPE)
    if model.returncode != 0:
        raise Failure(2, f"quorvel-expected-listing exited with status {model.returncode}")
    data.operations, data.empty_cells = map(int, model.stdout.split())
    return data


@dataclass
class Command:
    workload: str
    label: str  # as the table shows it
    argv: list
    input: Input
    stdout: Path = None  # None when argv names its output
    expected: Path = None  # the bytes its output must equal, if any
    output: Path = None  # the file it writes: stdout unless given
    callgrind: bool = False
    short_name: str = None  # as a ratio to it names it: the label's first word unless given
    round_times: list = field(default_factory=list)  # the timed runs, round by round
    median: float = None
    rss_kib: int = None
    syscalls: dict = field(default_factory=dict)
    instructions: int = None

    def __post_init__(self):
        self.short_name = self.short_name or self.label.split()[0]
        self.output = self.output or self.stdout

    def run_with(self, prefix, env):
        with open(self.stdout or os.devnull, "wb") as out:
            run_checked([*prefix, *self.argv], stdout=out, env=env, what=self.label)

    def check_output(self, when=""):
        if self.expected and subprocess.run(["cmp", "-s", self.output, self.expected]).returncode:
            raise Failure(1, f"{self.label} ({self.workload}): {when}output differs from {self.expected}")


def hyperfine(argv, work, env=None, output="null", prepare=None, warmup=0, runs=1):
    """The wall times of `runs` runs after `warmup`. hyperfine starts argv
    without a shell (whose start-up would blur a run of a few milliseconds),
    opens its output afresh and runs `prepare` untimed before each run; its
    own warnings go to a log, the rounds' spread says what they would."""
    report, log = work / "hyperfine.json", work / "hyperfine.log"
    line = ["hyperfine", "--style", "none", "--shell", "none", "--warmup", warmup, "--runs", runs,
            "--output", output, "--export-json", report]
    line += ["--prepare", shlex.join(map(str, prepare))] if prepare else []
    with open(log, "wb") as said:
        status = run_detached([*line, shlex.join(map(str, argv))], env=env, stdout=said,
                              stderr=subprocess.STDOUT)
    if status != 0:
        raise Failure(2, f"hyperfine exited with status {status}:\n{log.read_text().strip()}")
    return json.loads(report.read_text())["results"][0]["times"]


def time_in_rounds(groups, rounds, env_of, work):
    """Every command once a round, every other round in the opposite order so
    that none always follows the same one; a ratio is to one of the same
    group, timed moments apart. A file a command names itself is emptied
    untimed before each run. groups: lists of (command, (warm-up, timed runs))."""
    for round_number in range(rounds):
        progress(f"  round {round_number + 1} of {rounds}")
        for group in groups:
            for each, runs in group if round_number % 2 == 0 else reversed(group):
                truncate = None if each.stdout else ["truncate", "--size", "0", each.output]
                each.round_times.append(hyperfine(each.argv, work, env_of(each),
                                                  each.stdout or "null", truncate, *runs))
                each.check_output("timed ")  # the last timed run's is still there
    for each, _ in (pair for group in groups for pair in group):
        each.median = median([t for times in each.round_times for t in times])


def ratios(command, reference):
    """The command's time over the reference's, round by round."""
    return [median(a) / median(b) for a, b in zip(command.round_times, reference.round_times)]


def measure(command, tool, env, work):
    """Runs the command behind a tool that writes its report to REPORT."""
    report = work / "report"
    command.run_with([part.replace("REPORT", str(report)) for part in tool], env)
    return report.read_text()


def syscall_counts(report):  # strace -c: "% time seconds usecs/call calls [errors] syscall"
    rows = (line.split() for line in report.splitlines())
    return {w[-1]: int(w[3]) for w in rows if len(w) >= 5 and w[3].isdigit() and w[-1] != "total"}


def instructions(report):  # callgrind's Ir: its "totals:" line, else its "summary:"
    totals = {key: int(value.split()[0]) for key, _, value in
              (line.partition(":") for line in report.splitlines()) if key in ("totals", "summary")}
    return totals.get("totals", totals.get("summary"))


def measure_all(command, env, work, rss_runs):
    """Peak RSS, the median of rss_runs (libraries land at other addresses
    from run to run); system calls, children's included; instructions. Both
    the whole process's, the loader's and the C library's start-up included."""
    command.rss_kib = median(int(measure(command, ["/usr/bin/time", "-f", "%M", "-o", "REPORT"], env,
                                         work).split()[-1]) for _ in range(rss_runs))
    command.syscalls = syscall_counts(measure(command, ["strace", "-f", "-c", "-o", "REPORT", "--"],
                                              env, work))
    if command.callgrind:
        progress(f"  callgrind: {command.label} ({command.workload})")
        command.instructions = instructions(measure(
            command, ["valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=REPORT"], env, work))


def t(seconds):
    if seconds is None:
        return "—"  # not timed
    return f"{seconds * 1000:.3g} ms" if seconds < 1 else f"{seconds:.3g} s"


def count(n):
    return str(n) if n < 10_000 else f"{n / 1000:.0f}k" if n < 1_000_000 else f"{n / 1_000_000:.2f}M"


def spread(values, form):
    """The lowest and the highest round, when there are two or more."""
    return f" ({form(min(values))}–{form(max(values))})" if len(values) > 1 else ""


def table_row(c, reference):
    reads, writes = c.syscalls.get("read", 0), c.syscalls.get("write", 0)
    ratio = "—"
    if reference is not None:
        each = ratios(c, reference)
        ratio = f"{median(each):.2f} × {reference.short_name}" + spread(each, "{:.2f}".format)
    per_record = "—" if c.instructions is None else f"{c.instructions / c.input.records:.0f}"
    return (f"| {c.workload} | `{c.label}` | {t(c.median)}{spread([median(r) for r in c.round_times], t)} "
            f"| {ratio} | {c.rss_kib} KiB | read {count(reads)}, write {count(writes)}, other "
            f"{sum(c.syscalls.values()) - reads - writes} | {per_record} |")


def target(met, name, text):
    print(f"- {name}: {'met' if met else 'not met'}: {text}")


def time_target(name, command, reference, bound, names):
    """A time over another's at most `bound`; names: how the line calls the two."""
    ratio = median(ratios(command, reference))
    target(ratio <= bound, name, f"{names[0]}{t(command.median)} = {ratio:.3f} × {names[1]} "
           f"{t(reference.median)} (target ≤ {bound:.2f})")


def rss_target(name, small, big, bound, also=(True, "")):
    apart = abs(big.rss_kib - small.rss_kib) / small.rss_kib
    target(apart <= bound and also[0], name, f"peak RSS {small.rss_kib} KiB for {small.input.records} "
           f"records, {big.rss_kib} KiB for {big.input.records} records, {apart * 100:.1f} % apart "
           f"(target within {bound * 100:.0f} %{also[1]})")


def print_targets(c, n):
    """c: the commands by name; n: the large input's records."""
    time_target(f"Typical ({c['typical'].input.records} records, to a file)", c["typical"], c["cat"],
                T.typical_ratio_to_cat, ("quorvel ", "cat"))
    time_target(f"Large ({n} records, to a file), time", c["large"], c["dd"], T.large_ratio_to_dd,
                ("quorvel ", "dd"))
    size, reads = n * RECORD_SIZE, c["large"].syscalls.get("read", 0)
    allowed = math.ceil(size / T.read_chunk)
    target(reads <= allowed + T.read_constant, "Large, reads", f"{reads} reads for {size} bytes "
           f"(target ≤ {allowed} + {T.read_constant} = {allowed + T.read_constant})")
    ir = c["large"].instructions
    if ir is None:
        print("- Large, instructions: not measured (--quick)")
    else:
        target(ir / n <= T.instructions_per_record, "Large, instructions", f"{ir} Ir / {n} records = "
               f"{ir / n:.1f} per record (target ≤ {T.instructions_per_record})")
    # One write per line above the rows and per cell that has characters.
    writes = {name: each.syscalls.get("write", 0) for name, each in c.items()}
    data = c["devnull"].input
    cells = data.operations - LINES_ABOVE_ROWS - data.empty_cells
    target(writes["devnull"] == LINES_ABOVE_ROWS + cells, "/dev/null, writes",
           f"{writes['devnull']} writes, {(writes['devnull'] - LINES_ABOVE_ROWS) / n:.4f} per record "
           f"after the {LINES_ABOVE_ROWS} lines (target exactly {LINES_ABOVE_ROWS} + {cells} cells = "
           f"{LINES_ABOVE_ROWS + cells}: the model's {data.operations - LINES_ABOVE_ROWS} cells of "
           f"{n} rows less {data.empty_cells} empty ones); median {t(c['devnull'].median)}")
    # The floor is one only when it makes the same writes. To a file the ratio
    # to it is a target; to /dev/null, where writes are nearly all the time, not.
    for name, bound in (("large", T.large_ratio_to_floor), ("devnull", None)):
        each, floor = ratios(c[name], c[f"{name} floor"]), f"{name} floor"
        same = writes[floor] == writes[name]
        target(same and (bound is None or median(each) <= bound), f"Floor, {c[name].label}",
               f"the floor made {writes[floor]} writes, quorvel {writes[name]}; quorvel takes "
               f"{median(each):.3f} × the floor's {t(c[floor].median)}{spread(each, '{:.3f}'.format)} "
               + (f"(target the same writes and ≤ {bound:.2f} × the floor)" if bound else
                  "(target the same writes; the ratio is reported, not a target)"))
    rss_target("Memory", c["typical"], c["large"], T.rss_spread,
               (max(c["typical"].rss_kib, c["large"].rss_kib) <= T.rss_limit_kib,
                f" and ≤ {T.rss_limit_kib} KiB"))
    for peer in (c["od"], c["xxd"], c["python"]):
        speedup = median(ratios(peer, c["large"]))
        target(speedup >= T.peer_speedup, f"Peer `{peer.label}`", f"{t(peer.median)} / quorvel "
               f"{t(c['large'].median)} = {speedup:.2f} (target: quorvel ≥ {T.peer_speedup:.0f} × faster)")
    time_target(f"Dump ({n} records, to a file), time", c["dump"], c["large"], T.dump_ratio_to_quorvel,
                ("--dump ", "quorvel"))
    rss_target("Dump, memory", c["small dump"], c["dump"], T.dump_rss_spread)
    time_target(f"Writer ({n} events from the dump's text, to a file), time", c["write"], c["dump"],
                T.writer_ratio_to_dump, ("", "the dump's"))
    write, small = c["write"], c["small write"]
    per_event = (write.rss_kib - small.rss_kib) * 1024 / (n - T.small_records)
    target(per_event <= T.writer_bytes_per_event, "Writer, memory", f"peak RSS {small.rss_kib} KiB for "
           f"{T.small_records} events, {write.rss_kib} KiB for {n}: {per_event:.1f} bytes a further "
           f"event (target ≤ {T.writer_bytes_per_event:.2f}, 19 × 1.25)")


def edit_target(make_events, work):
    """--edit, with an editor that changes the first event's status, against
    --dump and -o of the same file; the event file put back before each run."""
    data = Input(T.edit_events, work / "edit", work / "edit" / "schedule.txt")
    data.directory.mkdir()
    text, kept, editor = data.expected, work / "edit.ra", work / "editor.sh"
    text.write_text("".join(f"ENA {i // 60 % 24:02}:{i % 60:02} {i % 256} -XXXXX- 0 21.12.26\n"
                            for i in range(T.edit_events)))
    run_checked([make_events, "-o", kept, text], what="quorvel-make-events -o")
    editor.write_text('#!/bin/sh\neval "copy=\\${$#}"\nexec sed -i "2s/^ENA/DIS/" "$copy"\n')
    editor.chmod(0o755)

    def best(argv, output="null", env=None, prepare=("cp", kept, data.events_file)):
        return min(hyperfine(argv, work, env, output, prepare, 0, T.edit_runs))

    dump = best([make_events, "--dump", data.events_file], text)
    run_checked(["sed", "-i", "2s/^ENA/DIS/", text])
    write = best([make_events, "-o", data.events_file, text])
    env = dict(os.environ, EDITOR=str(editor), VISUAL="", TMPDIR=str(work), RA=str(data.directory))
    edit, alone = best([make_events, "--edit"], env=env), best([editor, text], prepare=None)
    ratio = edit / (dump + write)
    target(ratio <= T.edit_ratio, f"Edit ({T.edit_events} events)", f"--dump {dump * 1e3:.1f} ms, -o "
           f"{write * 1e3:.1f} ms, --edit {edit * 1e3:.1f} ms (the editor alone {alone * 1e3:.1f} "
           f"ms): {ratio:.2f} × --dump and -o together (target ≤ {T.edit_ratio:.1f})")


def machine_line(build_dir, work):
    cache, compiler = build_dir / "CMakeCache.txt", "compiler unknown (no CMakeCache.txt)"
    for line in cache.read_text().splitlines() if cache.is_file() else []:
        if line.startswith("CMAKE_CXX_COMPILER:"):
            path = os.path.realpath(line.partition("=")[2])
            version = subprocess.run([path, "--version"], capture_output=True, text=True)
            compiler = version.stdout.splitlines()[0] if version.returncode == 0 else path
    with open("/proc/cpuinfo") as cpuinfo:
        model = next((line.partition(":")[2].strip() for line in cpuinfo
                      if line.startswith("model name")), "unknown CPU")
    filesystem = subprocess.run(["stat", "-f", "-c", "%T", work], capture_output=True, text=True)
    return (f"Machine: {model}, {os.cpu_count()} logical CPUs ({len(os.sched_getaffinity(0))} "
            f"usable), Linux {platform.release()}, {compiler}, Python {platform.python_version()}; "
            f"outputs on {filesystem.stdout.strip() or 'unknown'} ({work.parent})")

BINARIES = (("quorvel", "QUORVEL", "quorvel", "the program to measure"),
            ("make_events", "QUORVEL_MAKE_EVENTS", "quorvel-make-events", "the record writer"),
            ("write_floor", "QUORVEL_WRITE_FLOOR", "bench/quorvel-write-floor", "the floor program"),
            ("expected_listing", "QUORVEL_EXPECTED_LISTING", "bench/quorvel-expected-listing",
             "the model's listing"))


def find_binaries(args):
    build_dir = Path(args.build_dir or os.environ.get("QUORVEL_BUILD_DIR") or REPO_ROOT / "build/release")
    build_dir = build_dir if build_dir.is_absolute() else REPO_ROOT / build_dir
    found = [Path(getattr(args, name) or os.environ.get(variable) or build_dir / default)
             for name, variable, default, _ in BINARIES]
    for binary in found:
        if not os.access(binary, os.X_OK):
            raise Failure(2, f"{binary}: not an executable (build first, or see --help)")
    return (found[0].resolve().parent if args.quorvel and not args.build_dir else build_dir,
            *(binary.resolve() for binary in found))


def check_tools():
    tools = "setsid hyperfine strace valgrind /usr/bin/time od xxd dd cat cmp truncate cp sed".split()
    if any(shutil.which(tool) is None for tool in tools):
        raise Failure(2, "missing: " + ", ".join(tool for tool in tools if shutil.which(tool) is None))
    # A terminal would have quorvel spend time on its banner, unlike CI's runs.
    if run_detached(["sh", "-c", "exec 3</dev/tty"], subprocess.DEVNULL, None, subprocess.DEVNULL) == 0:
        raise Failure(2, "a command under setsid can still open /dev/tty")


def benchmark(args, work):
    s = QUICK if args.quick else FULL
    build_dir, quorvel, make_events, write_floor, expected_listing = find_binaries(args)
    check_tools()
    progress(f"making inputs: {s.typical_records} and {s.large_records} records")
    typical = make_input("typical", s.typical_records, work, make_events, expected_listing)
    large = make_input("large", s.large_records, work, make_events, expected_listing)
    # The writer's: the large file's first T.small_records records, and the two dumps.
    small = Input(T.small_records, work / "small", work / "small.dump.txt")
    small.directory.mkdir()
    small.events_file.write_bytes(large.events_file.read_bytes()[: T.small_records * RECORD_SIZE])
    text = work / "large.dump.txt"
    for data, dump in ((large, text), (small, small.expected)):
        with open(dump, "wb") as out:
            run_checked([make_events, "--dump", data.events_file], out, what="quorvel-make-events --dump")
    out, ev, x, cg = work / "out", large.events_file, large.expected, s.callgrind_on_large
    out.mkdir()
    # name: workload, label, argv, input, output in out/, the bytes it must be, the ratio's
    # reference, other settings.
    c = {
        "typical": ("1 typical", "quorvel > out", [quorvel], typical, "typical.quorvel", typical.expected, "cat", dict(callgrind=True)),
        "cat": ("1 typical", "cat expected > out", ["cat", typical.expected], typical, "typical.cat", typical.expected, "cat", dict(callgrind=True)),
        "large": ("2 large", "quorvel > out", [quorvel], large, "large.quorvel", x, "large floor", dict(callgrind=cg)),
        "dd": ("2 large", "dd if=expected of=out bs=128 status=none", ["dd", f"if={x}", f"of={out / 'large.dd'}", "bs=128", "status=none"], large, None, x, "large floor", dict(output=out / "large.dd", callgrind=cg)),
        "large floor": ("2 large", "quorvel-write-floor expected > out", [write_floor, x], large, "large.floor", x, "large floor", dict(short_name="floor")),
        "devnull": ("3 /dev/null", "quorvel > /dev/null", [quorvel], large, os.devnull, None, "devnull floor", dict(callgrind=cg)),
        "devnull floor": ("3 /dev/null", "quorvel-write-floor expected sizes > /dev/null", [write_floor, x, large.device_writes], large, os.devnull, None, "devnull floor", dict(short_name="floor")),
        "od": ("4 peers", "od -An -tu1 -w19 events.ra > out", ["od", "-An", "-tu1", "-w19", ev], large, "large.od", None, "large", {}),
        "xxd": ("4 peers", "xxd -c 19 events.ra > out", ["xxd", "-c", "19", ev], large, "large.xxd", None, "large", {}),
        "python": ("4 peers", "python3 bench/python_lister.py > out", [sys.executable, PYTHON_LISTER], large, "large.python", x, "large", {}),
        "dump": ("5 writer", "quorvel-make-events --dump events.ra > out", [make_events, "--dump", ev], large, "large.dump", text, "large", dict(short_name="dump")),
        "small dump": ("5 writer", f"quorvel-make-events --dump events.ra > out ({T.small_records})", [make_events, "--dump", small.events_file], small, "small.dump", small.expected, None, {}),
        "write": ("5 writer", "quorvel-make-events dump > out", [make_events, text], large, "large.written", ev, "dump", dict(short_name="writer")),
        "small write": ("5 writer", f"quorvel-make-events dump > out ({T.small_records})", [make_events, small.expected], small, "small.written", small.events_file, None, {}),
    }  # fmt: skip
    limits = {name: row[6] for name, row in c.items()}
    c = {name: Command(w, label, argv, data, out / stdout if stdout else None, expected, **options)
         for name, (w, label, argv, data, stdout, expected, _, options) in c.items()}
    # The C locale, whatever the user's: cat, od and xxd then load no locale
    # data, and every machine runs the same commands.
    envs = {data.directory: dict(os.environ, RA=str(data.directory), LC_ALL="C") for data in (typical, large)}

    def env_of(command):
        return envs[(typical if command.input is typical else large).directory]

    progress("checking every output")
    for each in c.values():
        each.run_with([], env_of(each))
        each.check_output()
    progress(f"timing in {s.rounds} rounds of: typical {s.typical_runs[1]} runs, "
             f"large {s.large_runs[1]}, /dev/null {s.devnull_runs[1]}, peers {s.peer_runs[1]}")
    time_in_rounds([[(c[name], s.typical_runs) for name in ("typical", "cat")],
                    [(c[name], s.large_runs) for name in ("large", "dd", "large floor", "dump", "write")]
                    + [(c[name], s.peer_runs) for name in ("od", "xxd", "python")],
                    [(c[name], s.devnull_runs) for name in ("devnull", "devnull floor")]],
                   s.rounds, env_of, work)
    progress("peak RSS, system calls, instructions")
    for each in c.values():
        measure_all(each, env_of(each), work, s.rss_runs)
    print("| workload | command | median wall time (rounds) | ratio to the limit (rounds) "
          "| peak RSS | syscalls | instructions per record |\n|---|---|---|---|---|---|---|")
    for name, each in c.items():
        print(table_row(each, c[limits[name]] if limits[name] else None))
    print(f"\n{s.rounds} rounds, each running every command in turn, {s.typical_runs[1]} (typical), "
          f"{s.large_runs[1]} (large), {s.devnull_runs[1]} (/dev/null) and {s.peer_runs[1]} (peers) "
          "timed runs after warm-up runs. A time is the median of all runs, a ratio the median of "
          "the rounds' ratios; in brackets the lowest and the highest round. The limit is cat of the "
          "same bytes (1), the floor, quorvel's writes alone from memory (2, 3), quorvel (peers, "
          f"--dump), the dump (writing it back). Peak RSS is the median of {s.rss_runs} run(s); system calls and instructions "
          "are the whole process's, start-up included (\"other\": all but read and write; cat "
          "copies with copy_file_range). All under setsid with LC_ALL=C; --edit's times are the "
          f"best of {T.edit_runs}.\n")
    print_targets(c, large.records)
    progress(f"--edit on {T.edit_events} events")
    edit_target(make_events, work)
    print("\n" + machine_line(build_dir, work))


def main():
    parser = argparse.ArgumentParser(epilog=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", help="where the programs are (default: $QUORVEL_BUILD_DIR, "
                        "else build/release in the repository)")
    for name, variable, default, what in BINARIES:
        parser.add_argument("--" + name.replace("_", "-"), help=f"{what} (default: ${variable}, "
                            f"else {default} in the build dir)")
    parser.add_argument("--quick", action="store_true", help="a smoke run: 20,000 records, few runs, "
                        "no callgrind on the large input")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directory and say where")
    args = parser.parse_args()
    work = Path(tempfile.mkdtemp(prefix="quorvel-bench-"))
    try:
        benchmark(args, work)
        return 0
    except Failure as failure:
        status, message = failure.args
        hint = " (--keep keeps the files)" if status == 1 and not args.keep else ""
        print(f"run_benchmark: {message}{hint}", file=sys.stderr)
        return status
    except KeyboardInterrupt:
        return 130
    finally:
        progress(f"kept {work}") if args.keep else shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
