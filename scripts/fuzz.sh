#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz, each for a number of minutes,
# under AddressSanitizer and UndefinedBehaviorSanitizer, with bounds on the
# memory (MB) and the time of one input (seconds). Builds them first with
# clang into ./build-fuzz (or $FUZZ_BUILD_DIR).
#
#   scripts/fuzz.sh [-m minutes] [-j parallel] [-r rss_mb] [-t seconds] [target ...]
#
# Targets: dxf metafile picture savedreport jetsql settingsxml xmlimport eml
# (all when none is named). Each run starts from the inputs kept for the
# target (tests/fuzz/kept/<target>/), the seeds (tests/fuzz/seeds/<target>/)
# and the corpus of earlier runs (build-fuzz/corpus/<target>/). A crash,
# a leak, an input over the time or memory bound is copied into
# tests/fuzz/kept/<target>/, where the ordinary test suite replays it: mend
# the reader, and commit the kept input with the mend.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes=5 parallel=4 rss=2048 timeout=10
while getopts "m:j:r:t:" opt; do
  case "$opt" in
    m) minutes="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    r) rss="$OPTARG" ;;
    t) timeout="$OPTARG" ;;
    *) sed -n '2,16p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dxf metafile picture savedreport jetsql settingsxml xmlimport eml)

command -v clang++ >/dev/null || { echo "clang++ is needed (package clang)" >&2; exit 1; }
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
# More configure arguments, e.g. a compiler launcher: FUZZ_CMAKE_ARGS="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
read -r -a FUZZ_CMAKE_ARGS <<< "${FUZZ_CMAKE_ARGS:-}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${FUZZ_CMAKE_ARGS[@]}" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSARO_FUZZ=ON -DTESSARO_BENCH=OFF
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target fuzzers

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp}"
run() {
  local t="$1"
  local corpus="$build/corpus/$t" out="$build/findings/$t" kept="$root/tests/fuzz/kept/$t"
  mkdir -p "$corpus" "$out" "$kept"
  local seeds=("$corpus" "$kept")
  [ -d "$root/tests/fuzz/seeds/$t" ] && seeds+=("$root/tests/fuzz/seeds/$t")
  # The files the suite's own bounded fuzz tests keep for the same readers.
  case "$t" in
    dxf) seeds+=("$root/tests/platform/fuzz/dxf") ;;
    metafile) seeds+=("$root/tests/platform/fuzz/metafile") ;;
    picture) seeds+=("$root/tests/platform/fuzz/tiff" "$root/tests/platform/fuzz/gif" "$root/tests/platform/fuzz/jpeg2000") ;;
  esac
  echo "== $t: $minutes min, rss $rss MB, $timeout s per input"
  # One worker process that goes on after a finding, so the run lasts its minutes.
  TESSARO_FUZZ_SEEDS="$corpus" "$build/fuzz/fuzz_$t" -max_total_time=$((minutes * 60)) -rss_limit_mb="$rss" -malloc_limit_mb="$rss" \
      -timeout="$timeout" -max_len=65536 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -artifact_prefix="$out/" -print_final_stats=1 "${seeds[@]}" \
      > "$build/findings/$t.log" 2>&1 || true
  local new=0
  for f in "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* "$out"/slow-unit-*; do
    [ -e "$f" ] || continue
    cp -n "$f" "$kept/" && new=$((new + 1))
    rm -f "$f"
  done
  echo "== $t: $(grep -E '^#[0-9]+: cov:' "$build/findings/$t.log" | tail -1 | awk '{print $1 " inputs, coverage " $3 ", " $10 " " $11 " in " $13}' || true); $new new finding(s) (log: $build/findings/$t.log)"
  return 0
}
# At most $parallel targets at once.
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run "$t" &
done
wait
echo "kept inputs are replayed by the ordinary suite: ctest -R KeptFuzzInputs"
