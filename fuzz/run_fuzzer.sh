#!/usr/bin/env bash
# Builds the fuzz preset and fuzzes the listing for SECONDS (60 by default),
# starting from a throw-away copy of fuzz/corpus/ so that the committed
# seeds stay as they are. Any further arguments go to libFuzzer. Exits
# non-zero on a crash, a sanitizer report, a broken invariant or a hang;
# the input that caused it is kept in build/fuzz/artifacts/.
#
#   fuzz/run_fuzzer.sh [SECONDS] [LIBFUZZER-OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS] [LIBFUZZER-OPTION...]" >&2
  exit 2
fi

cmake --preset fuzz
cmake --build --preset fuzz --target quorvel_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R fuzz/corpus "$work/corpus"
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

build/fuzz/fuzz/quorvel_fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@" "$work/corpus"
