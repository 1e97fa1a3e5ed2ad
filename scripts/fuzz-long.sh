#!/usr/bin/env bash
# Long fuzzing runs, outside CI: builds the libFuzzer targets (clang) and fuzzes each one for a
# while, keeping the grown corpus between runs.
#   scripts/fuzz-long.sh [seconds per target] [target ...]   default 3600 s, every target
# Environment: VARNIO_BUILD_DIR (default build), VARNIO_JOBS (default: cores), VARNIO_FUZZ_FORKS
# (parallel fuzzing jobs per target, default 1). Findings land in <build>/fuzz/long/<target>-artifacts.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VARNIO_BUILD_DIR:-build}
jobs=${VARNIO_JOBS:-$(nproc)}
seconds=${1:-3600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(document cacheheader updatecheck refresh media)
dir="$build/fuzz"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DVARNIO_FUZZ=ON -DVARNIO_TESTS=OFF -DVARNIO_BENCH=OFF >/dev/null || exit 1
cmake --build "$dir" -j "$jobs" --target fuzz-seeds $(printf 'fuzz_%s ' "${targets[@]}") || exit 1
# The media target plays sound through the engine: it needs the sound server.
source scripts/services.sh
varnio_start_services
work="$dir/long"
mkdir -p "$work"
VARNIO_BINARY_DIR="$dir" "$dir/fuzz/fuzz-seeds" "$work/media-seeds" >/dev/null || exit 1
status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t-corpus" "$work/$t-artifacts"
  seeds="fuzz/corpus/$t"
  [ "$t" = media ] && seeds="$work/media-seeds"
  options="detect_leaks=1"
  [ "$t" = media ] && options="detect_leaks=0"
  lsan="suppressions=$root/tests/support/lsan.supp"
  [ -f "fuzz/lsan-$t.supp" ] && lsan="suppressions=$root/fuzz/lsan-$t.supp"
  echo "fuzz-long: $t for $seconds s"
  ASAN_OPTIONS="$options" LSAN_OPTIONS="$lsan" "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 -print_final_stats=1 -fork="${VARNIO_FUZZ_FORKS:-1}" -ignore_crashes=0 \
    -artifact_prefix="$work/$t-artifacts/" "$work/$t-corpus" "$seeds" >"$work/$t.log" 2>&1 || status=1
  grep -E 'stat::number_of_executed_units|ERROR|invariant' "$work/$t.log" | tail -n 3
done
exit $status
