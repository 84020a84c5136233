#!/usr/bin/env python3
"""A plain Python lister of events.ra, as a peer for the benchmark.

It is written the way one would write it without thinking about speed: one
read and one struct.unpack per 19-byte record, one row built and handed to
Python's buffered standard output per record. It prints the same bytes as
quorvel does for a file of whole records in $RA/events.ra (a plain
directory name: none of quorvel's backslash or letter-case handling).

A file that ends inside a record, or an empty one, gets the rows of the
whole records and quorvel's report line, with its status 100.
"""

import os
import struct
import sys

# Status, start time (length byte + 5), level, days, forced, last run
# (length byte + 8): 19 bytes, no padding.
RECORD = struct.Struct("<B6sBBB9s")

STATUS_CELLS = {0: b"DEL ", 1: b"ENA ", 2: b"DIS "}
HEADING = b"STA Start EL  SMTWTFS Forced  Last Run"
RULE = b"-" * 44
CRLF = b"\r\n"


def stored_text(field):
    """The characters of a length-prefixed field; a length byte above the
    field's capacity shows the whole field."""
    length = min(field[0], len(field) - 1)
    return field[1 : 1 + length]


def day_cells(days):
    """Sunday (bit 6) to Saturday (bit 0); bit 7 is not shown."""
    return bytes(b"X"[0] if days & (1 << bit) else b"-"[0] for bit in range(6, -1, -1))


def render_row(record):
    status, start, level, days, forced, last_run = RECORD.unpack(record)
    return b"".join(
        (
            STATUS_CELLS.get(status, b""),
            stored_text(start),
            b" ",
            b"%03d" % level,
            b" ",
            day_cells(days),
            b" ",
            b" ****  " if forced else b"       ",
            b" ",
            stored_text(last_run),
            CRLF,
        )
    )


def main():
    path = os.path.join(os.environ.get("RA", ""), "events.ra")
    out = sys.stdout.buffer
    try:
        events = open(path, "rb")
    except OSError:
        out.write(b"ReadERROR" + CRLF)
        return 1
    with events:
        size = os.fstat(events.fileno()).st_size
        out.write(HEADING + CRLF)
        out.write(RULE + CRLF)
        done = 0
        while True:
            record = events.read(RECORD.size)
            if len(record) < RECORD.size:
                out.write(b"Runtime error 100 at 0002:0610." + CRLF)
                return 100
            out.write(render_row(record))
            done += RECORD.size
            if done >= size:
                return 0


if __name__ == "__main__":
    sys.exit(main())
