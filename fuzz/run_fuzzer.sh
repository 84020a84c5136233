#!/usr/bin/env bash
# Builds the fuzz preset and fuzzes for SECONDS in all (60 by default), each
# target for its share: the listing (quorvel_fuzz), then the record
# writer's dump and reading of a schedule (quorvel_schedule_fuzz). Each
# starts from a throw-away copy of fuzz/corpus/ so that the committed seeds
# stay as they are. Any further arguments go to libFuzzer. Exits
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
targets=(quorvel_fuzz quorvel_schedule_fuzz)
cmake --build --preset fuzz --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

share=$((seconds / ${#targets[@]}))
((share > 0)) || share=1
for target in "${targets[@]}"; do
  cp -R fuzz/corpus "$work/$target"
  build/fuzz/fuzz/$target -max_total_time="$share" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$@" "$work/$target"
done
