#!/usr/bin/env python3
"""Measures quorvel against the limits it should reach and against peers.

Makes its inputs with the project's record writer in a temporary directory,
has the tests' model of the output (quorvel-expected-listing) give the
listing each must have, checks every listing byte for byte against it, then times
each command with hyperfine, counts its system calls with strace, its peak
resident set with /usr/bin/time and its user-space instructions with
callgrind. Prints one markdown table and, under it, one line per target
saying whether it is met.

Workload 5 is the record writer both ways: `quorvel-make-events --dump` of
the large file, whose time is held to quorvel's listing of it and whose
memory to the dump of its first 1,000 records, and the writing of that
text back to the same bytes, whose time is held to the dump's and whose
memory beyond the small text's to 19 bytes an event.

The commands are timed in rounds: each round runs every command in turn, a
few times each, so that a change in the machine's load falls on all of them
alike. A time is the median of every timed run; a ratio is the median of
the rounds' ratios, and both come with their spread (the lowest and the
highest round).

The floor is quorvel-write-floor: it makes exactly quorvel's writes, the
same sizes in the same order, from a listing already in memory, so quorvel's
ratio to it is what the program costs beyond its 128-byte hand-overs.

The targets are reported, never enforced: the exit status is 0 whenever
everything ran and every listing was right, 1 when a listing differs, 2
when something could not run.

Every measured command runs in a new session (setsid), so it has no
controlling terminal: quorvel then shows no banner, and a run started from a
terminal measures the same thing as one started by CI.
"""

import argparse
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
from dataclasses import dataclass, field
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parent.parent
PYTHON_LISTER = Path(__file__).resolve().parent / "python_lister.py"

RECORD_SIZE = 19
LINES_ABOVE_ROWS = 2  # the heading and the rule, one write each

# Targets.
TYPICAL_RATIO_TO_CAT = 1.10
LARGE_RATIO_TO_DD = 1.0
READ_CHUNK = 64 * 1024
# Reads allowed on top of one per READ_CHUNK of input: the dynamic loader
# reads the ELF header of each shared library (four today) before main.
READ_CONSTANT = 8
# The whole run's user-space instructions over its records, on the large
# input: a guard against a gross regression, not a target; the time is the
# system's writes.
INSTRUCTIONS_PER_RECORD = 160
# To a file, quorvel's time over the floor's: what it costs beyond its
# writes. The floor's own spread from round to round is about as large.
LARGE_RATIO_TO_FLOOR = 1.06
RSS_SPREAD = 0.05
RSS_LIMIT_KIB = 2048
PEER_SPEEDUP = 10.0
# The record writer. --dump streams: its peak RSS for the large file within
# DUMP_RSS_SPREAD of the one for SMALL_RECORDS, and its time at most
# DUMP_RATIO_TO_QUORVEL × quorvel's listing of the same file to a file.
# Writing the dump's text back keeps the records alone, 19 bytes an event:
# its peak RSS beyond the small text's at most WRITER_BYTES_PER_EVENT a
# further event, and its time at most WRITER_RATIO_TO_DUMP × the dump's.
SMALL_RECORDS = 1000
DUMP_RSS_SPREAD = 0.10
DUMP_RATIO_TO_QUORVEL = 2.0
WRITER_BYTES_PER_EVENT = 19 * 1.25
WRITER_RATIO_TO_DUMP = 2.0


class BenchError(Exception):
    """Something could not run: exit status 2."""


class WrongOutput(Exception):
    """A listing differs from the expected bytes: exit status 1."""


# --------------------------------------------------------------------------
# Running things without a controlling terminal


def run_detached(argv, stdout=None, env=None, stderr=None):
    """Runs argv under setsid and returns its exit status.

    The child is started from a process that is not a group leader, so
    setsid makes it the leader of a new session and process group without
    forking; on Ctrl-C (which the new session no longer receives) that
    whole group is ended before the interrupt goes on.
    """
    proc = subprocess.Popen(
        ["setsid", "--wait", *map(str, argv)],
        stdin=subprocess.DEVNULL,
        stdout=stdout,
        stderr=stderr,
        env=env,
    )
    try:
        return proc.wait()
    except KeyboardInterrupt:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        proc.wait()
        raise


def run_checked(argv, stdout=None, env=None, what=None):
    status = run_detached(argv, stdout=stdout, env=env)
    if status != 0:
        raise BenchError(f"{what or argv[0]} exited with status {status}")


def check_no_terminal():
    """The detached session must not reach a terminal, or quorvel would
    spend time on its banner and the figures would not match CI's."""
    status = run_detached(["sh", "-c", "exec 3</dev/tty"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if status == 0:
        raise BenchError("a command under setsid can still open /dev/tty")


def progress(message):
    print(message, file=sys.stderr, flush=True)


# --------------------------------------------------------------------------
# Inputs: a schedule for the record writer, and the listing the model gives

START_CAPACITY = 5
LAST_RUN_CAPACITY = 8


def schedule_line(status, start, level, days, forced, last_run):
    """One line for quorvel-make-events: blank-separated fields, texts in
    quotation marks (so that one may begin with '#'), numbers in decimal or
    hexadecimal."""
    return b'%d "%s" %d 0x%02X %d "%s"\n' % (status, start, level, days, forced, last_run)


def typical_records(count):
    """A schedule as a host system keeps it: mostly enabled events at full
    times, some disabled, a few deleted, some never run yet."""
    rng = random.Random(50)
    weekdays = 0x3E
    for _ in range(count):
        status = rng.choices([1, 2, 0], weights=[70, 20, 10])[0]
        start = b"%02d:%02d" % (rng.randrange(24), rng.choice([0, 15, 30, 45]))
        days = rng.choice([0x7F, weekdays, 0x41, 1 << rng.randrange(7)])
        forced = 1 if rng.random() < 0.1 else 0
        if rng.random() < 0.15:
            last_run = b""
        else:
            last_run = b"%02d.%02d.26" % (rng.randrange(1, 29), rng.randrange(1, 13))
        yield status, start, rng.randrange(256), days, forced, last_run


# Characters a text may hold besides digits: no '"', which ends a text in
# quotation marks.
ODD_CHARACTERS = b"?*~# -/\xe9\xff"


def varied_text(rng, full, capacity):
    """`full` cut to any length from empty to the capacity (the writer
    refuses longer texts), now and then with an odd character in it."""
    text = full[: rng.randrange(capacity + 1)]
    if text and rng.random() < 0.05:
        at = rng.randrange(len(text))
        text = text[:at] + bytes([rng.choice(ODD_CHARACTERS)]) + text[at + 1 :]
    return text


def varied_records(count):
    """Every kind of record: all statuses including ones without a name,
    texts of every length, every day byte, forced off, on and odd values."""
    rng = random.Random(1_000_000)
    for _ in range(count):
        status = rng.choices([1, 2, 0, 3, 7, 128, 255], weights=[40, 25, 15, 5, 5, 5, 5])[0]
        start = b"%02d:%02d:%02d" % (rng.randrange(24), rng.randrange(60), rng.randrange(60))
        last_run = b"%02d.%02d.%04d" % (rng.randrange(1, 32), rng.randrange(1, 13), 2026)
        forced = rng.choices([0, 1, rng.randrange(2, 256)], weights=[60, 30, 10])[0]
        yield (
            status,
            varied_text(rng, start, START_CAPACITY),
            rng.randrange(256),
            rng.randrange(256),
            forced,
            varied_text(rng, last_run, LAST_RUN_CAPACITY),
        )


@dataclass
class Input:
    name: str
    records: int
    directory: Path  # $RA: holds events.ra
    expected: Path  # the listing quorvel must print for it
    # The size of each write quorvel makes to a character device, one byte
    # each: the two lines above the rows, then every cell that has
    # characters.
    device_writes: Path
    # The write operations of the listing, and those of them with no
    # characters (a status without a name, an empty start time): quorvel has
    # nothing to hand over for them.
    operations: int
    empty_cells: int

    @property
    def events_file(self):
        return self.directory / "events.ra"


def make_input(name, records, work, make_events, expected_listing):
    """Writes the schedule, has the project's record writer turn it into
    events.ra, and the model give the listing quorvel must print for it."""
    directory = work / name
    directory.mkdir()
    schedule = directory / "schedule.txt"
    expected = work / f"{name}.expected"
    device_writes = work / f"{name}.device-writes"
    fields = typical_records(records) if name == "typical" else varied_records(records)
    with open(schedule, "wb") as text:
        for record in fields:
            text.write(schedule_line(*record))
    events_file = directory / "events.ra"
    with open(schedule, "rb") as source, open(events_file, "wb") as target:
        status = subprocess.run([make_events], stdin=source, stdout=target).returncode
    if status != 0:
        raise BenchError(f"quorvel-make-events exited with status {status}")
    size = events_file.stat().st_size
    if size != records * RECORD_SIZE:
        raise BenchError(f"{events_file}: {size} bytes for {records} records")
    model = subprocess.run([expected_listing, events_file, expected, device_writes],
                           stdout=subprocess.PIPE)
    if model.returncode != 0:
        raise BenchError(f"quorvel-expected-listing exited with status {model.returncode}")
    operations, empty_cells = map(int, model.stdout.split())
    return Input(name, records, directory, expected, device_writes, operations, empty_cells)


# --------------------------------------------------------------------------
# Commands and their measurements


@dataclass
class Command:
    workload: str
    label: str  # as shown in the table
    argv: list
    stdout: Path  # where standard output goes; None when argv names it
    input: Input
    expected: Path = None  # the bytes its output must equal, if any
    output: Path = None  # the file it writes, to compare
    callgrind: bool = False
    short_name: str = None  # as a ratio to it names it; the label's first word by default
    # Measured: the timed runs' wall times, round by round.
    round_times: list = field(default_factory=list)
    median: float = None
    rss_kib: int = None
    syscalls: dict = field(default_factory=dict)
    instructions: int = None

    def __post_init__(self):
        self.short_name = self.short_name or self.label.split()[0]

    def run_with(self, prefix, env):
        """Runs the command behind a measuring tool, output as usual."""
        with open(self.stdout or os.devnull, "wb") as out:
            run_checked([*prefix, *self.argv], stdout=out, env=env, what=self.label)


def check_output(command, env):
    """One plain run; its output must be the expected listing."""
    command.run_with([], env)
    if command.expected is not None and not same_bytes(command.output, command.expected):
        raise WrongOutput(f"{command.label} ({command.workload}): output differs from {command.expected}")


def same_bytes(a, b):
    return subprocess.run(["cmp", "-s", str(a), str(b)]).returncode == 0


def time_command(command, warmup, runs, env, work):
    """One round: `runs` timed runs after `warmup` untimed ones, whose wall
    times are added to the command's rounds.

    hyperfine starts the program itself (no shell, whose start-up would
    blur a run of a few milliseconds) and opens its standard output afresh,
    truncated, before each run; a file a command names itself is emptied by
    a preparation step, so no command pays for truncating the last run's
    output inside its time. hyperfine's own words (its warnings about
    outliers and short commands) go to a log, not among the results; the
    rounds and their spread say what those warnings would.
    """
    report = work / "hyperfine.json"
    log = work / "hyperfine.log"
    argv = ["hyperfine", "--style", "none", "--shell", "none", "--warmup", warmup, "--runs", runs]
    argv += ["--output", command.stdout or "null", "--export-json", report]
    if command.stdout is None:
        argv += ["--prepare", shlex.join(["truncate", "--size", "0", str(command.output)])]
    argv += ["--command-name", command.label, shlex.join(map(str, command.argv))]
    with open(log, "wb") as said:
        status = run_detached(argv, env=env, stdout=said, stderr=subprocess.STDOUT)
    if status != 0:
        raise BenchError(f"hyperfine exited with status {status}:\n{log.read_text().strip()}")
    result = json.loads(report.read_text())["results"][0]
    command.round_times.append(result["times"])
    # The last timed run's output is still there: it must still be right.
    if command.expected is not None and not same_bytes(command.output, command.expected):
        raise WrongOutput(f"{command.label}: timed output differs from {command.expected}")


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def time_in_rounds(groups, rounds, env_of, work):
    """Runs every command of every group once per round, in turn; every
    other round in the opposite order, so that no command always follows
    the same one. A command's ratio is taken to one of its own group, timed
    moments apart. groups: lists of (command, (warm-up runs, timed runs))."""
    for round_number in range(rounds):
        progress(f"  round {round_number + 1} of {rounds}")
        for group in groups:
            ordered = group if round_number % 2 == 0 else list(reversed(group))
            for each, runs in ordered:
                time_command(each, *runs, env_of(each), work)
    for group in groups:
        for each, _ in group:
            each.median = median([t for times in each.round_times for t in times])


def round_medians(command):
    return [median(times) for times in command.round_times]


def round_ratios(command, reference):
    """The command's time over the reference's, round by round."""
    return [a / b for a, b in zip(round_medians(command), round_medians(reference))]


def measure_rss(command, env, work, runs):
    """The median peak resident set of `runs` runs, in KiB: one run can be
    a few pages off another, as the libraries land at other addresses."""
    report = work / "time.txt"
    peaks = []
    for _ in range(runs):
        command.run_with(["/usr/bin/time", "-f", "%M", "-o", report], env)
        peaks.append(int(report.read_text().split()[-1]))
    command.rss_kib = sorted(peaks)[len(peaks) // 2]


def count_syscalls(command, env, work):
    """Calls per kind from strace's summary, children included."""
    report = work / "strace.txt"
    command.run_with(["strace", "-f", "-c", "-o", report, "--"], env)
    counts = {}
    for line in report.read_text().splitlines():
        words = line.split()
        # "% time  seconds  usecs/call  calls  [errors]  syscall"
        if len(words) >= 5 and words[3].isdigit() and words[-1] != "total":
            counts[words[-1]] = int(words[3])
    command.syscalls = counts


def count_instructions(command, env, work):
    """Total user-space instructions (callgrind's Ir) of the whole process,
    the dynamic loader and the C library's start-up included."""
    report = work / "callgrind.out"
    command.run_with(["valgrind", "--tool=callgrind", "-q", f"--callgrind-out-file={report}"], env)
    totals = {}
    for line in report.read_text().splitlines():
        key, _, value = line.partition(":")
        if key in ("totals", "summary"):
            totals[key] = int(value.split()[0])
    command.instructions = totals.get("totals", totals.get("summary"))


# --------------------------------------------------------------------------
# The table and the targets


def format_time(seconds):
    if seconds is None:
        return "—"
    if seconds < 1:
        return f"{seconds * 1000:.3g} ms"
    return f"{seconds:.3g} s"


def format_count(count):
    if count < 10_000:
        return str(count)
    if count < 1_000_000:
        return f"{count / 1000:.0f}k"
    return f"{count / 1_000_000:.2f}M"


def reads(command):
    return command.syscalls.get("read", 0)


def writes(command):
    return command.syscalls.get("write", 0)


def format_syscalls(command):
    if not command.syscalls:
        return "—"
    other = sum(command.syscalls.values()) - reads(command) - writes(command)
    return f"read {format_count(reads(command))}, write {format_count(writes(command))}, other {other}"


def per_record(command):
    if command.instructions is None:
        return None
    return command.instructions / command.input.records


def format_spread(values, form):
    """The lowest and the highest of the rounds, when there are two or more."""
    if len(values) < 2:
        return ""
    return f" ({form(min(values))}–{form(max(values))})"


def format_ratio(ratio):
    return f"{ratio:.2f}"


def print_table(rows):
    """rows: (command, the command it is a ratio to, or None)"""
    print("| workload | command | median wall time (rounds) | ratio to the limit (rounds) "
          "| peak RSS | syscalls | instructions per record |")
    print("|---|---|---|---|---|---|---|")
    for command, reference in rows:
        time = format_time(command.median) + format_spread(round_medians(command), format_time)
        ratio = "—"
        if reference is not None:
            ratios = round_ratios(command, reference)
            ratio = (f"{format_ratio(median(ratios))} × {reference.short_name}"
                     + format_spread(ratios, format_ratio))
        rss = f"{command.rss_kib} KiB" if command.rss_kib is not None else "—"
        instructions = per_record(command)
        instructions = f"{instructions:.0f}" if instructions is not None else "—"
        print(f"| {command.workload} | `{command.label}` | {time} | {ratio} "
              f"| {rss} | {format_syscalls(command)} | {instructions} |")


def verdict(met):
    return "met" if met else "not met"


def print_targets(typical, cat, large, dd, large_floor, devnull, devnull_floor, peers):
    ratio = median(round_ratios(typical, cat))
    print(f"- Typical ({typical.input.records} records, to a file): {verdict(ratio <= TYPICAL_RATIO_TO_CAT)}: "
          f"quorvel {format_time(typical.median)} = {ratio:.3f} × cat {format_time(cat.median)} "
          f"(target ≤ {TYPICAL_RATIO_TO_CAT:.2f})")

    n = large.input.records
    ratio = median(round_ratios(large, dd))
    print(f"- Large ({n} records, to a file), time: {verdict(ratio <= LARGE_RATIO_TO_DD)}: "
          f"quorvel {format_time(large.median)} = {ratio:.3f} × dd {format_time(dd.median)} "
          f"(target ≤ {LARGE_RATIO_TO_DD:.1f})")
    input_bytes = n * RECORD_SIZE
    allowed = math.ceil(input_bytes / READ_CHUNK) + READ_CONSTANT
    print(f"- Large, reads: {verdict(reads(large) <= allowed)}: {reads(large)} reads for {input_bytes} bytes "
          f"(target ≤ {math.ceil(input_bytes / READ_CHUNK)} + {READ_CONSTANT} = {allowed})")
    if large.instructions is None:
        print("- Large, instructions: not measured (--quick)")
    else:
        ipr = per_record(large)
        print(f"- Large, instructions: {verdict(ipr <= INSTRUCTIONS_PER_RECORD)}: "
              f"{large.instructions} Ir / {n} records = {ipr:.1f} per record "
              f"(target ≤ {INSTRUCTIONS_PER_RECORD})")

    # One write per line above the rows and per cell that has characters:
    # an empty cell is nothing to hand over.
    row_operations = devnull.input.operations - LINES_ABOVE_ROWS
    cells = row_operations - devnull.input.empty_cells
    wanted = LINES_ABOVE_ROWS + cells
    print(f"- /dev/null, writes: {verdict(writes(devnull) == wanted)}: {writes(devnull)} writes, "
          f"{(writes(devnull) - LINES_ABOVE_ROWS) / n:.4f} per record after the {LINES_ABOVE_ROWS} lines "
          f"(target exactly {LINES_ABOVE_ROWS} + {cells} cells = {wanted}: the model's {row_operations} "
          f"cells of {n} rows less {devnull.input.empty_cells} empty ones); "
          f"median {format_time(devnull.median)}")

    # The floor is only a floor when it makes the same writes. To a file
    # quorvel's ratio to it is a target; to /dev/null, where the writes are
    # nearly all of the time, it is reported.
    for program, floor in ((large, large_floor), (devnull, devnull_floor)):
        ratios = round_ratios(program, floor)
        same = writes(floor) == writes(program)
        if program is large:
            met = same and median(ratios) <= LARGE_RATIO_TO_FLOOR
            judged = f"(target the same writes and ≤ {LARGE_RATIO_TO_FLOOR:.2f} × the floor)"
        else:
            met = same
            judged = "(target the same writes; the ratio is reported, not a target)"
        print(f"- Floor, {program.label}: {verdict(met)}: the floor made {writes(floor)} writes, "
              f"quorvel {writes(program)}; quorvel takes "
              f"{median(ratios):.3f} × the floor's {format_time(floor.median)}"
              f"{format_spread(ratios, lambda r: f'{r:.3f}')} {judged}")

    small, big = typical.rss_kib, large.rss_kib
    spread = abs(big - small) / small
    met = spread <= RSS_SPREAD and max(small, big) <= RSS_LIMIT_KIB
    print(f"- Memory: {verdict(met)}: peak RSS {small} KiB for {typical.input.records} records, "
          f"{big} KiB for {n} records, {spread * 100:.1f} % apart "
          f"(target within {RSS_SPREAD * 100:.0f} % and ≤ {RSS_LIMIT_KIB} KiB)")

    for peer in peers:
        speedup = median(round_ratios(peer, large))
        print(f"- Peer `{peer.label}`: {verdict(speedup >= PEER_SPEEDUP)}: "
              f"{format_time(peer.median)} / quorvel {format_time(large.median)} = {speedup:.2f} "
              f"(target: quorvel ≥ {PEER_SPEEDUP:.0f} × faster)")


def print_writer_targets(large, dump, small_dump, write, small_write):
    n = dump.input.records
    ratio = median(round_ratios(dump, large))
    print(f"- Dump ({n} records, to a file), time: {verdict(ratio <= DUMP_RATIO_TO_QUORVEL)}: "
          f"--dump {format_time(dump.median)} = {ratio:.3f} × quorvel {format_time(large.median)} "
          f"(target ≤ {DUMP_RATIO_TO_QUORVEL:.1f})")
    small, big = small_dump.rss_kib, dump.rss_kib
    spread = abs(big - small) / small
    print(f"- Dump, memory: {verdict(spread <= DUMP_RSS_SPREAD)}: peak RSS {small} KiB for "
          f"{small_dump.input.records} records, {big} KiB for {n} records, {spread * 100:.1f} % apart "
          f"(target within {DUMP_RSS_SPREAD * 100:.0f} %)")
    ratio = median(round_ratios(write, dump))
    print(f"- Writer ({n} events from the dump's text, to a file), time: "
          f"{verdict(ratio <= WRITER_RATIO_TO_DUMP)}: {format_time(write.median)} = {ratio:.3f} × "
          f"the dump's {format_time(dump.median)} (target ≤ {WRITER_RATIO_TO_DUMP:.1f})")
    per_event = (write.rss_kib - small_write.rss_kib) * 1024 / (n - small_write.input.records)
    print(f"- Writer, memory: {verdict(per_event <= WRITER_BYTES_PER_EVENT)}: peak RSS "
          f"{small_write.rss_kib} KiB for {small_write.input.records} events, {write.rss_kib} KiB for "
          f"{n}: {per_event:.1f} bytes a further event (target ≤ {WRITER_BYTES_PER_EVENT:.2f}, "
          f"19 × 1.25)")


def make_dumps(large_input, make_events, work):
    """The record writer's inputs: the large file's dump, and the first
    SMALL_RECORDS records of it as a file and as a dump of their own."""
    small_directory = work / "small"
    small_directory.mkdir()
    with open(large_input.events_file, "rb") as large:
        (small_directory / "events.ra").write_bytes(large.read(SMALL_RECORDS * RECORD_SIZE))
    texts = []
    for events, name in ((large_input.events_file, "large"), (small_directory / "events.ra", "small")):
        text = work / f"{name}.dump.txt"
        with open(text, "wb") as out:
            run_checked([make_events, "--dump", events], stdout=out, what="quorvel-make-events --dump")
        texts.append(text)
    small_input = Input("small", SMALL_RECORDS, small_directory, texts[1], None, 0, 0)
    return texts[0], small_input


def compiler_of(build_dir):
    cache = build_dir / "CMakeCache.txt" if build_dir else None
    if not cache or not cache.is_file():
        return "compiler unknown (no CMakeCache.txt)"
    for line in cache.read_text().splitlines():
        if line.startswith("CMAKE_CXX_COMPILER:"):
            compiler = os.path.realpath(line.partition("=")[2])
            version = subprocess.run([compiler, "--version"], capture_output=True, text=True)
            return version.stdout.splitlines()[0] if version.returncode == 0 else compiler
    return "compiler unknown"


def machine_line(build_dir, work):
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.partition(":")[2].strip()
                break
    usable = len(os.sched_getaffinity(0))
    filesystem = subprocess.run(["stat", "-f", "-c", "%T", str(work)], capture_output=True, text=True)
    return (f"Machine: {model}, {os.cpu_count()} logical CPUs ({usable} usable), "
            f"Linux {platform.release()}, {compiler_of(build_dir)}, "
            f"Python {platform.python_version()}; "
            f"outputs on {filesystem.stdout.strip() or 'unknown'} ({work.parent})")


# --------------------------------------------------------------------------
# The whole run


@dataclass
class Settings:
    typical_records: int
    large_records: int
    rounds: int
    # Per round and command: (warm-up runs, timed runs).
    typical_runs: tuple
    large_runs: tuple
    devnull_runs: tuple
    peer_runs: tuple
    rss_runs: int
    callgrind_on_large: bool


FULL = Settings(50, 1_000_000, 7, (5, 60), (1, 3), (0, 1), (0, 1), 3, True)
QUICK = Settings(50, 20_000, 2, (2, 15), (1, 2), (0, 1), (0, 1), 1, False)


def find_binaries(args):
    build_dir = Path(args.build_dir or os.environ.get("QUORVEL_BUILD_DIR") or REPO_ROOT / "build/release")
    build_dir = build_dir if build_dir.is_absolute() else REPO_ROOT / build_dir
    quorvel = Path(args.quorvel or os.environ.get("QUORVEL") or build_dir / "quorvel")
    make_events = Path(args.make_events or os.environ.get("QUORVEL_MAKE_EVENTS")
                       or build_dir / "quorvel-make-events")
    write_floor = Path(args.write_floor or os.environ.get("QUORVEL_WRITE_FLOOR")
                       or build_dir / "bench/quorvel-write-floor")
    expected_listing = Path(args.expected_listing or os.environ.get("QUORVEL_EXPECTED_LISTING")
                            or build_dir / "bench/quorvel-expected-listing")
    for binary in (quorvel, make_events, write_floor, expected_listing):
        if not os.access(binary, os.X_OK):
            raise BenchError(f"{binary}: not an executable (build first, or see --help)")
    if args.quorvel and not args.build_dir:
        build_dir = quorvel.resolve().parent
    return (build_dir, quorvel.resolve(), make_events.resolve(), write_floor.resolve(),
            expected_listing.resolve())


def check_tools():
    needed = ["setsid", "hyperfine", "strace", "valgrind", "/usr/bin/time", "od", "xxd", "dd", "cat", "cmp"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        raise BenchError("missing: " + ", ".join(missing))


def benchmark(args, work):
    settings = QUICK if args.quick else FULL
    build_dir, quorvel, make_events, write_floor, expected_listing = find_binaries(args)
    check_tools()
    check_no_terminal()

    progress(f"making inputs: {settings.typical_records} and {settings.large_records} records")
    typical_input = make_input("typical", settings.typical_records, work, make_events,
                               expected_listing)
    large_input = make_input("large", settings.large_records, work, make_events, expected_listing)
    out = work / "out"
    out.mkdir()

    def command(workload, label, argv, data, stdout=None, expected=None, output=None, callgrind=False,
                short_name=None):
        output = output or stdout
        return Command(workload, label, argv, stdout, data, expected, output, callgrind, short_name)

    def to_file(name):
        return out / name

    typical = command("1 typical", "quorvel > out", [quorvel], typical_input,
                      to_file("typical.quorvel"), typical_input.expected, callgrind=True)
    cat = command("1 typical", "cat expected > out", ["cat", typical_input.expected], typical_input,
                  to_file("typical.cat"), typical_input.expected, callgrind=True)
    large = command("2 large", "quorvel > out", [quorvel], large_input, to_file("large.quorvel"),
                    large_input.expected, callgrind=settings.callgrind_on_large)
    dd_out = to_file("large.dd")
    dd = command("2 large", "dd if=expected of=out bs=128 status=none",
                 ["dd", f"if={large_input.expected}", f"of={dd_out}", "bs=128", "status=none"],
                 large_input, None, large_input.expected, dd_out, callgrind=settings.callgrind_on_large)
    large_floor = command("2 large", "quorvel-write-floor expected > out",
                          [write_floor, large_input.expected], large_input, to_file("large.floor"),
                          large_input.expected, short_name="floor")
    devnull = command("3 /dev/null", "quorvel > /dev/null", [quorvel], large_input, Path(os.devnull),
                      callgrind=settings.callgrind_on_large)
    devnull_floor = command("3 /dev/null", "quorvel-write-floor expected sizes > /dev/null",
                            [write_floor, large_input.expected, large_input.device_writes],
                            large_input, Path(os.devnull), short_name="floor")
    large_text, small_input = make_dumps(large_input, make_events, work)
    dump = command("5 writer", "quorvel-make-events --dump events.ra > out",
                   [make_events, "--dump", large_input.events_file], large_input, to_file("large.dump"),
                   large_text, short_name="dump")
    small_dump = command("5 writer", f"quorvel-make-events --dump events.ra > out ({SMALL_RECORDS})",
                         [make_events, "--dump", small_input.events_file], small_input,
                         to_file("small.dump"), small_input.expected)
    write = command("5 writer", "quorvel-make-events dump > out", [make_events, large_text],
                    large_input, to_file("large.written"), large_input.events_file, short_name="writer")
    small_write = command("5 writer", f"quorvel-make-events dump > out ({SMALL_RECORDS})",
                          [make_events, small_input.expected], small_input, to_file("small.written"),
                          small_input.events_file)
    writer_commands = [dump, small_dump, write, small_write]
    peers = [
        command("4 peers", "od -An -tu1 -w19 events.ra > out",
                ["od", "-An", "-tu1", "-w19", large_input.events_file], large_input, to_file("large.od")),
        command("4 peers", "xxd -c 19 events.ra > out", ["xxd", "-c", "19", large_input.events_file],
                large_input, to_file("large.xxd")),
        command("4 peers", "python3 bench/python_lister.py > out", [sys.executable, PYTHON_LISTER],
                large_input, to_file("large.python"), large_input.expected),
    ]

    # The C locale, whatever the user's: cat, od and xxd then load no
    # locale data, and every machine runs the same commands.
    typical_env = dict(os.environ, RA=str(typical_input.directory), LC_ALL="C")
    large_env = dict(os.environ, RA=str(large_input.directory), LC_ALL="C")
    typical_commands = [typical, cat]
    large_commands = [large, dd, large_floor, devnull, devnull_floor, *peers, *writer_commands]

    progress("checking every listing")
    for group, env in ((typical_commands, typical_env), (large_commands, large_env)):
        for each in group:
            check_output(each, env)

    progress(f"timing in {settings.rounds} rounds of: typical {settings.typical_runs[1]} runs, "
             f"large {settings.large_runs[1]}, /dev/null {settings.devnull_runs[1]}, "
             f"peers {settings.peer_runs[1]}")
    time_in_rounds([[(each, settings.typical_runs) for each in typical_commands],
                    [(each, settings.large_runs) for each in (large, dd, large_floor, dump, write)]
                    + [(each, settings.peer_runs) for each in peers],
                    [(each, settings.devnull_runs) for each in (devnull, devnull_floor)]],
                   settings.rounds, lambda each: typical_env if each in typical_commands else large_env,
                   work)

    progress("peak RSS, system calls, instructions")
    for group, env in ((typical_commands, typical_env), (large_commands, large_env)):
        for each in group:
            measure_rss(each, env, work, settings.rss_runs)
            count_syscalls(each, env, work)
            if each.callgrind:
                progress(f"  callgrind: {each.label} ({each.workload})")
                count_instructions(each, env, work)

    print_table([(typical, cat), (cat, cat), (large, large_floor), (dd, large_floor),
                 (large_floor, large_floor), (devnull, devnull_floor), (devnull_floor, devnull_floor)]
                + [(peer, large) for peer in peers]
                + [(dump, large), (small_dump, None), (write, dump), (small_write, None)])
    print()
    r = settings.rounds
    print(f"{r} rounds, each running every command in turn: {settings.typical_runs[1]} timed runs "
          f"(typical), {settings.large_runs[1]} (large), {settings.devnull_runs[1]} (/dev/null), "
          f"{settings.peer_runs[1]} (peers) per command and round, after warm-up runs. "
          f"A time is the median of all {r} rounds' runs, a ratio the median of the {r} rounds' "
          "ratios; in brackets the lowest and the highest round. The limit is cat of the same bytes "
          "for workload 1 and the floor (quorvel-write-floor: quorvel's writes alone, from memory) "
          "for workloads 2 and 3; the peers' ratios are to quorvel on workload 2. "
          + (f"Peak RSS is the median of {settings.rss_runs} runs. " if settings.rss_runs > 1
             else "Peak RSS is from one run. ") +
          "System calls and instructions are the whole process's, start-up included; \"other\" "
          "counts every call that is not read or write (cat copies with copy_file_range). "
          "All commands run under setsid with LC_ALL=C.")
    print()
    print_targets(typical, cat, large, dd, large_floor, devnull, devnull_floor, peers)
    print_writer_targets(large, dump, small_dump, write, small_write)
    print()
    print(machine_line(build_dir, work))


def parse_arguments():
    parser = argparse.ArgumentParser(epilog=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", help="where quorvel and quorvel-make-events are "
                        "(default: $QUORVEL_BUILD_DIR, else build/release in the repository)")
    parser.add_argument("--quorvel", help="the program to measure (default: $QUORVEL, else in the build dir)")
    parser.add_argument("--make-events", help="the record writer (default: $QUORVEL_MAKE_EVENTS, "
                        "else in the build dir)")
    parser.add_argument("--write-floor", help="the floor program (default: $QUORVEL_WRITE_FLOOR, "
                        "else bench/ in the build dir)")
    parser.add_argument("--expected-listing", help="the model's listing (default: "
                        "$QUORVEL_EXPECTED_LISTING, else bench/ in the build dir)")
    parser.add_argument("--quick", action="store_true", help="a smoke run: 20,000 records, few runs, "
                        "no callgrind on the large input")
    parser.add_argument("--keep", action="store_true", help="keep the temporary directory and say where")
    return parser.parse_args()


def main():
    args = parse_arguments()
    work = Path(tempfile.mkdtemp(prefix="quorvel-bench-"))
    try:
        benchmark(args, work)
        return 0
    except WrongOutput as error:
        hint = "" if args.keep else " (--keep keeps the files to compare)"
        print(f"run_benchmark: {error}{hint}", file=sys.stderr)
        return 1
    except BenchError as error:
        print(f"run_benchmark: {error}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        return 130
    finally:
        if args.keep:
            progress(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
