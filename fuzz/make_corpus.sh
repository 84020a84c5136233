#!/usr/bin/env bash
# Makes the fuzzer's seed inputs in fuzz/corpus/ with the project's record
# writer, quorvel-make-events, from the fuzz build. The writer only makes
# well-formed records, so partial records are cut from its output and
# over-long length bytes are patched in afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target quorvel-make-events >/dev/null
make_events=build/fuzz/quorvel-make-events
corpus=fuzz/corpus
rm -rf "$corpus"
mkdir -p "$corpus"

# Writes the records given on standard input (quorvel-make-events' format)
# to the corpus file $1.
records() { "$make_events" >"$corpus/$1"; }

# Sets the byte at offset $2 of corpus file $1 to the hexadecimal value $3.
patch_byte() {
  printf "\\x$3" | dd of="$corpus/$1" bs=1 seek="$2" conv=notrunc status=none
}

records example <examples/schedule.txt
cmp -s "$corpus/example" examples/events.ra

: >"$corpus/empty"
head -c 29 "$corpus/example" >"$corpus/partial-record"
head -c 18 "$corpus/example" >"$corpus/one-byte-short"

records status-deleted <<<'0 12:00 255 0x01 0 01.07.26'
records status-enabled <<<'1 00:30 10 127 0 21.12.26'
records status-disabled <<<'2 23:59 0 0x00 1 ""'
records status-unknown <<<'3 08:00 42 0x55 0 02.01.27'
records status-255 <<<'255 "" 1 0x2A 1 x'

# Every bit of the level, the days (bit 7 is not shown) and forced set,
# and both texts empty.
records all-bits <<<'1 "" 255 0xFF 0xFF ""'

# Length bytes past the fields' 5 and 8 characters: one just past, one at
# the most a byte can say.
records length-one-over <<<'1 12:34 7 0x41 0 31.12.99'
patch_byte length-one-over 1 06
patch_byte length-one-over 10 09
records length-255 <<<'2 12:34 7 0x41 1 31.12.99'
patch_byte length-255 1 ff
patch_byte length-255 10 ff

# A table of exactly two 128-byte buffers: heading and rule (86 bytes),
# three 40-byte rows and two 25-byte rows.
records two-full-buffers <<'RECORDS'
1 00:30 10 127 0 21.12.26
2 04:15 5 0x40 1 13.12.26
0 12:00 255 0x01 0 01.07.26
7 ab 0 0 0 ""
9 cd 1 1 1 ""
RECORDS
