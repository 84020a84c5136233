#!/usr/bin/env python3
"""Measures quorvel against its targets (targets.txt) and against peers.

Makes the inputs with the record writer, and the listing each must have with the tests' model
(quorvel-expected-listing); checks every output byte for byte; times every command with hyperfine
in rounds that run each in turn, so that the machine's load falls on all alike; counts peak RSS,
system calls and instructions. Exit status 0 when all ran and every output was right, whatever the
targets; 1 when an output differs; 2 when something could not run. Commands run under setsid, with
no terminal: quorvel shows no banner, and a run from one measures what CI's does. Whole processes
are measured, start-up included; hyperfine's warnings go to a log, the rounds' spread says as much."""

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
from dataclasses import dataclass, field
from pathlib import Path
from statistics import median
from types import SimpleNamespace

HERE = Path(__file__).resolve().parent
REPO_ROOT, PYTHON_LISTER = HERE.parent, HERE / "python_lister.py"
RECORD_SIZE = 19
LINES_ABOVE_ROWS = 2  # the heading and the rule, one write each

TARGETS = [line.split(None, 2) for line in (HERE / "targets.txt").read_text().splitlines() if line[:1].isalpha()]
T = SimpleNamespace(**{name: float(value) if "." in value else int(value) for name, value, _ in TARGETS})

# How much is run. Per round and command: (warm-up runs, timed runs).
FULL = SimpleNamespace(typical_records=50, large_records=1_000_000, rounds=7, typical_runs=(5, 60),
                       large_runs=(1, 3), devnull_runs=(0, 1), peer_runs=(0, 1), rss_runs=3, callgrind_on_large=True)
QUICK = SimpleNamespace(typical_records=50, large_records=20_000, rounds=2, typical_runs=(2, 15),
                        large_runs=(1, 2), devnull_runs=(0, 1), peer_runs=(0, 1), rss_runs=1, callgrind_on_large=False)


class Failure(Exception):
    """status 1: an output differs from the expected bytes; 2: something could not run."""


def run_detached(argv, stdout=None, env=None, stderr=None):
    """Runs argv under setsid, which, its parent being no group leader, makes it the leader of a
    new session without forking; on Ctrl-C, which it no longer receives, the group is ended."""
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


def progress(message):  # on standard error: the output is the table and the targets alone
    print(message, file=sys.stderr, flush=True)


ODD_CHARACTERS = b"?*~# -/\xe9\xff"  # in a text besides digits; no '"', which ends a text


def typical_records(count):
    """As a host keeps them: mostly enabled at full times, some disabled or deleted or never run."""
    rng = random.Random(50)
    for _ in range(count):
        status = rng.choices([1, 2, 0], weights=[70, 20, 10])[0]
        start = b"%02d:%02d" % (rng.randrange(24), rng.choice([0, 15, 30, 45]))
        days = rng.choice([0x7F, 0x3E, 0x41, 1 << rng.randrange(7)])
        forced = 1 if rng.random() < 0.1 else 0
        last_run = b"" if rng.random() < 0.15 else b"%02d.%02d.26" % (rng.randrange(1, 29), rng.randrange(1, 13))
        yield status, start, rng.randrange(256), days, forced, last_run


def varied_text(rng, full, capacity):
    """`full` cut to any length up to the field's capacity, now and then with an odd character."""
    text = full[: rng.randrange(capacity + 1)]
    if text and rng.random() < 0.05:
        at = rng.randrange(len(text))
        text = text[:at] + bytes([rng.choice(ODD_CHARACTERS)]) + text[at + 1 :]
    return text


def varied_records(count):
    """Every kind: all statuses, texts of every length, every day byte, forced off, on and odd."""
    rng = random.Random(1_000_000)
    for _ in range(count):
        status = rng.choices([1, 2, 0, 3, 7, 128, 255], weights=[40, 25, 15, 5, 5, 5, 5])[0]
        start = b"%02d:%02d:%02d" % (rng.randrange(24), rng.randrange(60), rng.randrange(60))
        last_run = b"%02d.%02d.%04d" % (rng.randrange(1, 32), rng.randrange(1, 13), 2026)
        forced = rng.choices([0, 1, rng.randrange(2, 256)], weights=[60, 30, 10])[0]
        yield (status, varied_text(rng, start, 5), rng.randrange(256),
               rng.randrange(256), forced, varied_text(rng, last_run, 8))


def new_input(records, directory, expected, env=None):
    """$RA holds events.ra; the C locale, so that no command loads locale data, on any machine."""
    directory.mkdir()
    return SimpleNamespace(records=records, directory=directory, events_file=directory / "events.ra",
                           expected=expected, env=env or dict(os.environ, RA=str(directory), LC_ALL="C"))


def make_input(name, records, work, make_events, expected_listing):
    """The schedule (texts quoted, so one may begin with '#'), events.ra from it, and the model's
    listing, the size of each write quorvel makes of it to a device (a byte each), the listing's
    write operations and how many of them have no characters (nothing to hand over)."""
    data = new_input(records, work / name, work / f"{name}.expected")
    data.device_writes = work / f"{name}.device-writes"
    fields = typical_records(records) if name == "typical" else varied_records(records)
    schedule = b"".join(b'%d "%s" %d 0x%02X %d "%s"\n' % record for record in fields)
    made = subprocess.run([make_events], input=schedule, stdout=subprocess.PIPE)
    if made.returncode != 0 or len(made.stdout) != records * RECORD_SIZE:
        raise Failure(2, f"quorvel-make-events: status {made.returncode}, {len(made.stdout)} bytes, {records} records")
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
    input: SimpleNamespace  # from new_input
    stdout: Path  # None when argv names its output
    expected: Path  # the bytes its output must equal, if any
    limit: str  # the command its time is a ratio to, if any
    group: int  # the timing group: ratios are within one
    runs: tuple  # per round: warm-up runs, timed runs
    output: Path = None  # the file it writes: stdout unless given
    callgrind: bool = False
    short_name: str = None  # as a ratio to it names it: the label's first word unless given
    round_times: list = field(default_factory=list)  # the timed runs, round by round
    median: float = None
    rss_kib: int = None
    syscalls: dict = field(default_factory=dict)
    instructions: int = None

    def __post_init__(self):
        self.short_name, self.output = self.short_name or self.label.split()[0], self.output or self.stdout

    def run_with(self, prefix=()):
        with open(self.stdout or os.devnull, "wb") as out:
            run_checked([*prefix, *self.argv], stdout=out, env=self.input.env, what=self.label)

    def check_output(self, when=""):
        if self.expected and subprocess.run(["cmp", "-s", self.output, self.expected]).returncode:
            raise Failure(1, f"{self.label} ({self.workload}): {when}output differs from {self.expected}")


def hyperfine(argv, work, env=None, output="null", prepare=None, warmup=0, runs=1):
    """The wall times of `runs` runs after `warmup`, without a shell (whose start-up would blur a
    run of milliseconds), the output opened afresh and `prepare` run untimed before each one."""
    report, log = work / "hyperfine.json", work / "hyperfine.log"
    line = ["hyperfine", "--style", "none", "--shell", "none", "--warmup", warmup, "--runs", runs,
            "--output", output, "--export-json", report]
    line += ["--prepare", shlex.join(map(str, prepare))] if prepare else []
    with open(log, "wb") as said:
        status = run_detached([*line, shlex.join(map(str, argv))], said, env, subprocess.STDOUT)
    if status != 0:
        raise Failure(2, f"hyperfine exited with status {status}:\n{log.read_text().strip()}")
    return json.loads(report.read_text())["results"][0]["times"]


def time_in_rounds(groups, rounds, work):
    """Every command once a round, every other round in the opposite order so that none always
    follows the same one; a ratio is to one of the same group, timed moments apart. A file a
    command names itself is emptied untimed before each run."""
    for round_number in range(rounds):
        progress(f"  round {round_number + 1} of {rounds}")
        for group in groups:
            for each in group if round_number % 2 == 0 else reversed(group):
                truncate = None if each.stdout else ["truncate", "--size", "0", each.output]
                each.round_times.append(hyperfine(each.argv, work, each.input.env,
                                                  each.stdout or "null", truncate, *each.runs))
                each.check_output("timed ")  # the last timed run's is still there
    for each in (each for group in groups for each in group):
        each.median = median([t for times in each.round_times for t in times])


def ratios(command, reference):  # round by round
    return [median(a) / median(b) for a, b in zip(command.round_times, reference.round_times)]


def measure_all(command, work, rss_runs):
    """Peak RSS (the median of rss_runs: libraries land elsewhere each run), system calls, Ir."""
    report = work / "report"

    def report_of(*tool):
        command.run_with([part.replace("REPORT", str(report)) for part in tool])
        return report.read_text().splitlines()

    # /usr/bin/time -f %M: the peak in KiB.
    command.rss_kib = median(int(report_of("/usr/bin/time", "-f", "%M", "-o", "REPORT")[-1])
                             for _ in range(rss_runs))
    # strace -c: "% time  seconds  usecs/call  calls  [errors]  syscall", and a total.
    rows = [line.split() for line in report_of("strace", "-f", "-c", "-o", "REPORT", "--")]
    command.syscalls = {w[-1]: int(w[3]) for w in rows if len(w) >= 5 and w[3].isdigit() and w[-1] != "total"}
    if command.callgrind:
        progress(f"  callgrind: {command.label} ({command.workload})")
        # callgrind: the Ir of its "totals:" line, else of its "summary:".
        lines = report_of("valgrind", "--tool=callgrind", "-q", "--callgrind-out-file=REPORT")
        totals = dict(line.split(":", 1) for line in lines if line.startswith(("totals:", "summary:")))
        command.instructions = int((totals.get("totals") or totals["summary"]).split()[0])


def t(seconds):  # None: not timed
    return "—" if seconds is None else f"{seconds * 1000:.3g} ms" if seconds < 1 else f"{seconds:.3g} s"


def spread(values, form):
    """The lowest and the highest round, when there are two or more."""
    return f" ({form(min(values))}–{form(max(values))})" if len(values) > 1 else ""


def table_row(c, reference):
    reads, writes = c.syscalls.get("read", 0), c.syscalls.get("write", 0)
    each = ratios(c, reference) if reference else []
    ratio = f"{median(each):.2f} × {reference.short_name}{spread(each, '{:.2f}'.format)}" if each else "—"
    per_record = "—" if c.instructions is None else f"{c.instructions / c.input.records:.0f}"

    def count(n):
        return str(n) if n < 10_000 else f"{n / 1000:.0f}k" if n < 1e6 else f"{n / 1e6:.2f}M"

    return (f"| {c.workload} | `{c.label}` | {t(c.median)}{spread([median(r) for r in c.round_times], t)} "
            f"| {ratio} | {c.rss_kib} KiB | read {count(reads)}, write {count(writes)}, other "
            f"{sum(c.syscalls.values()) - reads - writes} | {per_record} |")


def target(met, name, text):
    print(f"- {name}: {'met' if met else 'not met'}: {text}")


def time_target(name, command, reference, bound, names):
    ratio = median(ratios(command, reference))  # names: how the line calls the two
    target(ratio <= bound, name, f"{names[0]}{t(command.median)} = {ratio:.3f} × {names[1]} {t(reference.median)} (target ≤ {bound:.2f})")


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
    if (ir := c["large"].instructions) is None:
        print("- Large, instructions: not measured (--quick)")
    else:
        target(ir / n <= T.instructions_per_record, "Large, instructions",
               f"{ir} Ir / {n} records = {ir / n:.1f} per record (target ≤ {T.instructions_per_record})")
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
        target(writes[floor] == writes[name] and (bound is None or median(each) <= bound), f"Floor, {c[name].label}",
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
    """--edit, an editor changing one line, against --dump and -o; the file put back before each."""
    data, kept, editor = new_input(T.edit_events, work / "edit", work / "edit.txt"), work / "edit.ra", work / "editor"
    text = data.expected
    text.write_text("".join(f"ENA {i // 60 % 24:02}:{i % 60:02} {i % 256} -XXXXX- 0 21.12.26\n" for i in range(T.edit_events)))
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
        model = next((l.partition(":")[2].strip() for l in cpuinfo if l.startswith("model name")), "?")
    filesystem = subprocess.run(["stat", "-f", "-c", "%T", work], capture_output=True, text=True).stdout
    return (f"Machine: {model}, {os.cpu_count()} logical CPUs ({len(os.sched_getaffinity(0))} "
            f"usable), Linux {platform.release()}, {compiler}, Python {platform.python_version()}; "
            f"outputs on {filesystem.strip()} ({work.parent})")


def find_binaries(args):
    """The four programs, from a build's folders; quorvel may be another build's."""
    build_dir = Path(args.build_dir or REPO_ROOT / "build/release").resolve()
    found = [Path(args.quorvel or build_dir / "quorvel").resolve(), build_dir / "quorvel-make-events",
             build_dir / "bench/quorvel-write-floor", build_dir / "bench/quorvel-expected-listing"]
    for binary in found:
        if not os.access(binary, os.X_OK):
            raise Failure(2, f"{binary}: not an executable (build first, or see --help)")
    # A terminal would have quorvel spend time on its banner. A missing tool: setsid says so.
    if run_detached(["sh", "-c", "exec 3</dev/tty"], subprocess.DEVNULL, None, subprocess.DEVNULL) == 0:
        raise Failure(2, "a command under setsid can still open /dev/tty")
    return build_dir, *found


def benchmark(args, work):
    s = QUICK if args.quick else FULL
    build_dir, quorvel, make_events, write_floor, expected_listing = find_binaries(args)
    progress(f"making inputs: {s.typical_records} and {s.large_records} records")
    typical = make_input("typical", s.typical_records, work, make_events, expected_listing)
    large = make_input("large", s.large_records, work, make_events, expected_listing)
    # The writer's: the large file's first records, and the two files' dumps.
    small = new_input(T.small_records, work / "small", work / "small.dump.txt", large.env)
    small.events_file.write_bytes(large.events_file.read_bytes()[: T.small_records * RECORD_SIZE])
    out, text, ev, x, cg, n = work / "out", work / "large.dump.txt", large.events_file, large.expected, s.callgrind_on_large, T.small_records
    for data, dump in ((large, text), (small, small.expected)):
        with open(dump, "wb") as file:
            run_checked([make_events, "--dump", data.events_file], file, what="quorvel-make-events --dump")
    out.mkdir()
    # name: workload, label, argv, input, output in out/, the bytes it must be, the command its
    # time is a ratio to, the timing group and its runs, other settings.
    c = {
        "typical": ("1 typical", "quorvel > out", [quorvel], typical, out / "typical.quorvel", typical.expected, "cat", 0, s.typical_runs, dict(callgrind=True)),
        "cat": ("1 typical", "cat expected > out", ["cat", typical.expected], typical, out / "typical.cat", typical.expected, "cat", 0, s.typical_runs, dict(callgrind=True)),
        "large": ("2 large", "quorvel > out", [quorvel], large, out / "large.quorvel", x, "large floor", 1, s.large_runs, dict(callgrind=cg)),
        "dd": ("2 large", "dd if=expected of=out bs=128 status=none", ["dd", f"if={x}", f"of={out / 'large.dd'}", "bs=128", "status=none"], large, None, x, "large floor", 1, s.large_runs, dict(output=out / "large.dd", callgrind=cg)),
        "large floor": ("2 large", "quorvel-write-floor expected > out", [write_floor, x], large, out / "large.floor", x, "large floor", 1, s.large_runs, dict(short_name="floor")),
        "devnull": ("3 /dev/null", "quorvel > /dev/null", [quorvel], large, Path(os.devnull), None, "devnull floor", 2, s.devnull_runs, dict(callgrind=cg)),
        "devnull floor": ("3 /dev/null", "quorvel-write-floor expected sizes > /dev/null", [write_floor, x, large.device_writes], large, Path(os.devnull), None, "devnull floor", 2, s.devnull_runs, dict(short_name="floor")),
        "od": ("4 peers", "od -An -tu1 -w19 events.ra > out", ["od", "-An", "-tu1", "-w19", ev], large, out / "large.od", None, "large", 1, s.peer_runs, {}),
        "xxd": ("4 peers", "xxd -c 19 events.ra > out", ["xxd", "-c", "19", ev], large, out / "large.xxd", None, "large", 1, s.peer_runs, {}),
        "python": ("4 peers", "python3 bench/python_lister.py > out", [sys.executable, PYTHON_LISTER], large, out / "large.python", x, "large", 1, s.peer_runs, {}),
        "dump": ("5 writer", "quorvel-make-events --dump events.ra > out", [make_events, "--dump", ev], large, out / "large.dump", text, "large", 1, s.large_runs, dict(short_name="dump")),
        "small dump": ("5 writer", f"quorvel-make-events --dump events.ra > out ({n})", [make_events, "--dump", small.events_file], small, out / "small.dump", small.expected, None, None, None, {}),
        "write": ("5 writer", "quorvel-make-events dump > out", [make_events, text], large, out / "large.written", ev, "dump", 1, s.large_runs, dict(short_name="writer")),
        "small write": ("5 writer", f"quorvel-make-events dump > out ({n})", [make_events, small.expected], small, out / "small.written", small.events_file, None, None, None, {}),
    }  # fmt: skip
    c = {name: Command(*row[:-1], **row[-1]) for name, row in c.items()}
    # The large group times quorvel, its limits and the writer before the peers.
    groups = [[each for each in c.values() if each.group == group] for group in range(3)]
    groups[1].sort(key=lambda each: each.workload == "4 peers")
    progress("checking every output")
    for each in c.values():
        each.run_with()
        each.check_output()
    progress(f"timing in {s.rounds} rounds")
    time_in_rounds(groups, s.rounds, work)
    progress("peak RSS, system calls, instructions")
    for each in c.values():
        measure_all(each, work, s.rss_runs)
    print("| workload | command | median wall time (rounds) | ratio to the limit (rounds) "
          "| peak RSS | syscalls | instructions per record |\n|---|---|---|---|---|---|---|")
    for each in c.values():
        print(table_row(each, c[each.limit] if each.limit else None))
    print(f"\n{s.rounds} rounds; timed runs per command and round, after warm-up ones: {s.typical_runs[1]} "
          f"(typical), {s.large_runs[1]} (large), {s.devnull_runs[1]} (/dev/null), {s.peer_runs[1]} (peers). Peak "
          f"RSS: the median of {s.rss_runs} run(s). --edit: the best of {T.edit_runs} runs. How each is taken: "
          "docs/performance.md.\n")
    print_targets(c, large.records)
    progress(f"--edit on {T.edit_events} events")
    edit_target(make_events, work)
    print("\n" + machine_line(build_dir, work))


def main():
    parser = argparse.ArgumentParser(epilog=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", help="where the programs are built (default: build/release)")
    parser.add_argument("--quorvel", help="the program to measure (default: the build's)")
    parser.add_argument("--quick", action="store_true", help="a smoke run: 20,000 records, few runs, no callgrind")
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
