#!/usr/bin/env python3
"""The bound on quorvel-make-events --edit: on 100,000 events, with an
editor that changes one line, it takes at most EDIT_RATIO times --dump and
-o together, since it adds no work beyond a dump, a read and a replace.

Usage: bench/edit_bound.py MAKE_EVENTS. Makes its files in a temporary
directory; each time is the best of RUNS, the event file put back before
each. Exit status 0 when the bound is met, 1 when not, 2 when something
could not run.
"""
import os
import subprocess
import sys
import tempfile
import time

EVENTS = 100_000
RUNS = 7
EDIT_RATIO = 3.0

# The editor: a script that changes the status of the text's first event.
EDITOR = '#!/bin/sh\neval "copy=\\${$#}"\nexec sed -i "2s/^ENA/DIS/" "$copy"\n'


def best_time(run, restore):
    best = float("inf")
    for _ in range(RUNS):
        restore()
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    make_events = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        events = os.path.join(work, "events.ra")
        text = os.path.join(work, "schedule.txt")
        with open(text, "w") as schedule:
            for i in range(EVENTS):
                schedule.write(f"ENA {i // 60 % 24:02}:{i % 60:02} {i % 256} -XXXXX- 0 21.12.26\n")
        subprocess.run([make_events, "-o", events, text], check=True)
        with open(events, "rb") as file:
            records = file.read()

        def restore():
            with open(events, "wb") as file:
                file.write(records)

        editor = os.path.join(work, "editor.sh")
        with open(editor, "w") as script:
            script.write(EDITOR)
        os.chmod(editor, 0o755)

        def dump():
            with open(text, "wb") as out:
                subprocess.run([make_events, "--dump", events], stdout=out, check=True)

        dump_time = best_time(dump, restore)
        dump()
        subprocess.run(["sed", "-i", "2s/^ENA/DIS/", text], check=True)
        write_time = best_time(lambda: subprocess.run([make_events, "-o", events, text], check=True),
                               restore)
        environment = dict(os.environ, EDITOR=editor, VISUAL="", TMPDIR=work, RA=work)
        edit_time = best_time(
            lambda: subprocess.run([make_events, "--edit"], env=environment, check=True,
                                   stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL),
            restore)
        editor_time = best_time(lambda: subprocess.run([editor, text], check=True), lambda: None)
    ratio = edit_time / (dump_time + write_time)
    met = ratio <= EDIT_RATIO
    print(f"{EVENTS} events: --dump {dump_time * 1e3:.1f} ms, -o {write_time * 1e3:.1f} ms, "
          f"--edit {edit_time * 1e3:.1f} ms (the editor alone {editor_time * 1e3:.1f} ms): "
          f"{ratio:.2f} × --dump and -o together, {'met' if met else 'NOT MET'} "
          f"(target ≤ {EDIT_RATIO:.1f})")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
