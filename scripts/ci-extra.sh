#!/usr/bin/env bash
# Extra CI checks that run after the test suite (scripts/test.sh calls this script). Each check
# is a function; the script runs them all and exits non-zero when any failed. Safe to run again:
# checks write only below the build folder.
#   VARNIO_BUILD_DIR (default build); VARNIO_CHECKS: only these checks ("check_tsan check_fuzz")
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VARNIO_BUILD_DIR:-build}
# Tests run in their own folders: paths handed to them (sanitizer logs) must not be relative.
case $build in /*) ;; *) build="$root/$build" ;; esac
failed=()
# shellcheck source=compiler-cache.sh
source "$root/scripts/compiler-cache.sh"

# The Win32 calls of the platform layer cannot be built on Linux with Qt, but their plain
# C++ file can be checked by the MinGW cross-compiler.
check_win32_syntax() {
  local cxx=x86_64-w64-mingw32-g++
  if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "ci-extra: $cxx is missing (scripts/install-deps.sh installs it)" >&2
    return 1
  fi
  local f
  for f in platform/win/Win32.cpp; do
    "$cxx" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I. "$f" || return 1
  done
}

# ---- Sanitizers and fuzzing -------------------------------------------------------------------
# Each sanitizer has one build folder below the build folder, reused between runs.
jobs=${VARNIO_JOBS:-$(nproc)}
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The tests need the X server, session bus and sound server; scripts/test.sh has them running
# already, a run of this script on its own starts them.
ensure_services() {
  if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
    # shellcheck source=services.sh
    source "$root/scripts/services.sh"
    varnio_start_services
  fi
}

# One clang build with AddressSanitizer and UndefinedBehaviorSanitizer serves both the whole
# suite (leaks included) and the libFuzzer targets, so the program is compiled once for both.
asan_dir="$build/asan"
fuzz_targets=(document cacheheader updatecheck refresh media)
check_asan() {
  cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DVARNIO_SANITIZE=ON -DVARNIO_FUZZ=ON -DVARNIO_BENCH=OFF -DVARNIO_WERROR=ON \
    "${varnio_cache_args[@]}" >/dev/null || return 1
  local started=$SECONDS
  cmake --build "$asan_dir" -j "$jobs" || return 1
  echo "check_asan: build took $((SECONDS - started)) s"
  ensure_services
  # Mesa's software driver is unloaded before the leak check, which leaves its allocations
  # without a module name to suppress by; kept loaded, they carry its name.
  local preload=""
  local dri
  for dri in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
    [ -f "$dri" ] && { preload="$dri"; break; }
  done
  # The kill-and-restart test starts the real program twenty-odd times; under the sanitizer that
  # outlasts Qt Test's five-minute limit per function, so it gets a longer one.
  # intercept_tls_get_addr=0: this runtime's __tls_get_addr hook takes a thread-local block that
  # happens to start 16 bytes into a page for an old glibc layout and records a made-up range,
  # and the leak check's tracer then dies reading it ("Tracer caught signal 11"). Without the
  # hook such blocks are found as the loader's allocations, which the check scans anyway.
  LD_PRELOAD="$preload" \
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:verify_asan_link_order=0:intercept_tls_get_addr=0" \
    QTEST_FUNCTION_TIMEOUT=1100000 \
    ctest --test-dir "$asan_dir" --output-on-failure -j "$(( jobs > 8 ? 8 : jobs ))" --timeout 1200
}

# The tests with threads of ours under ThreadSanitizer: the engine, the download list's worker,
# the stand-in server's thread, and the windows that play media (window, e2e_win). Any report
# that tests/support/tsan.supp does not name fails the check: the suppressions name only code
# TSan cannot see into (docs/reliability.md), so a report is a race of ours until shown otherwise.
tsan_tests=(decoder cachefile audio soundloss downloads faults window e2e_win)
check_tsan() {
  local dir="$build/tsan"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNIO_TSAN=ON \
    -DVARNIO_BENCH=OFF "${varnio_cache_args[@]}" >/dev/null || return 1
  local targets=(varnio-play) t
  for t in "${tsan_tests[@]}"; do
    [ -f "tests/tst_$t.cpp" ] && targets+=("tst_$t")
  done
  local started=$SECONDS
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}" || return 1
  echo "check_tsan: build took $((SECONDS - started)) s"
  ensure_services
  local regex
  regex="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
  local log="$dir/tsan.log" reports="$dir/tsan-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  # Every report is written (halt_on_error=0) and makes its process exit non-zero, so the test
  # that met it fails as well.
  QTEST_FUNCTION_TIMEOUT=1100000 TSAN_OPTIONS="suppressions=$root/tests/support/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:log_path=$reports/report" \
    ctest --test-dir "$dir" --output-on-failure -j "$(( jobs > 2 ? 2 : jobs ))" --timeout 1800 -R "$regex" \
    >"$log" 2>&1
  local rc=$?
  local count
  count=$(cat "$reports"/report* 2>/dev/null | grep -c 'WARNING: ThreadSanitizer')
  echo "tsan: $count unsuppressed reports in $reports"
  if [ "$count" -gt 0 ]; then
    cat "$reports"/report* | grep 'SUMMARY: ThreadSanitizer' | sed 's/ (.*)//' | sort | uniq -c | sort -rn | head -n 15 >&2
    rc=1
  fi
  [ $rc -eq 0 ] || tail -n 60 "$log" >&2
  return $rc
}

# libFuzzer targets (built by check_asan): replays every stored regression input, then fuzzes
# each target for a bounded time (VARNIO_FUZZ_SECONDS, default 20) from the stored corpus.
check_fuzz() {
  local dir="$asan_dir" seconds=${VARNIO_FUZZ_SECONDS:-20} t
  for t in "${fuzz_targets[@]}" seeds; do
    local exe="$dir/fuzz/fuzz_$t"
    [ "$t" = seeds ] && exe="$dir/fuzz/fuzz-seeds"
    [ -x "$exe" ] || { echo "fuzz: $exe is missing (check_asan builds it)" >&2; return 1; }
  done
  ensure_services
  local work="$dir/fuzz-work"
  mkdir -p "$work"
  VARNIO_BINARY_DIR="$dir" "$dir/fuzz/fuzz-seeds" "$work/media-seeds" >/dev/null || return 1
  local status=0
  for t in "${fuzz_targets[@]}"; do
    local options="detect_leaks=1"
    [ "$t" = media ] && options="detect_leaks=0" # the engine's threads outlive single inputs
    local lsan="$LSAN_OPTIONS"
    [ -f "fuzz/lsan-$t.supp" ] && lsan="suppressions=$root/fuzz/lsan-$t.supp:print_suppressions=0"
    local regressions=(fuzz/regressions/$t/*)
    if [ -e "${regressions[0]}" ]; then
      ASAN_OPTIONS="$options" LSAN_OPTIONS="$lsan" "$dir/fuzz/fuzz_$t" -runs=1 "${regressions[@]}" \
        >"$work/$t-replay.log" 2>&1 || { echo "fuzz_$t: a regression input fails again (see $work/$t-replay.log)" >&2; status=1; }
    fi
    mkdir -p "$work/$t-corpus" "$work/$t-artifacts"
    local seeds="fuzz/corpus/$t"
    [ "$t" = media ] && seeds="$work/media-seeds"
    ASAN_OPTIONS="$options" LSAN_OPTIONS="$lsan" "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" \
      -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/$t-artifacts/" \
      "$work/$t-corpus" "$seeds" >"$work/$t.log" 2>&1
    local rc=$?
    echo "fuzz_$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$') inputs, exit $rc"
    if [ $rc -ne 0 ]; then
      echo "fuzz_$t: finding in $work/$t-artifacts (log $work/$t.log); add the input to fuzz/regressions/$t once fixed" >&2
      tail -n 40 "$work/$t.log" >&2
      status=1
    fi
  done
  return $status
}

run_check() {
  echo "ci-extra: $1"
  local started=$SECONDS
  if ! "$1"; then
    echo "ci-extra: $1 FAILED" >&2
    failed+=("$1")
  fi
  echo "ci-extra: $1 took $((SECONDS - started)) s"
}

# VARNIO_CHECKS names the checks to run (e.g. "check_tsan"); by default all of them.
wanted() {
  [ -z "${VARNIO_CHECKS:-}" ] || [[ " $VARNIO_CHECKS " == *" $1 "* ]]
}

wanted check_win32_syntax && run_check check_win32_syntax
if [ "${VARNIO_SANITIZERS:-1}" = 1 ]; then
  wanted check_asan && run_check check_asan
  wanted check_tsan && run_check check_tsan
  wanted check_fuzz && run_check check_fuzz
fi

# The Debian package: built from the test build, extracted, validated and started once
# (scripts/check-package.sh; about ten seconds).
check_package() {
  VARNIO_BUILD_DIR="$build" bash scripts/check-package.sh
}
wanted check_package && run_check check_package

# Windows: the Windows build, its suite under Wine and the installer check, when the cross tool
# chain is in its cache (scripts/windows/toolchain.sh); otherwise one line and nothing else (the
# tool chain is never built here: that takes far longer than a test run). The build always runs;
# the suite and the installer check only with VARNIO_WINDOWS_CHECKS=1 (see below).
check_windows() {
  (
    source scripts/windows/env.sh
    if ! varnio_win_toolchain_ready; then
      echo "ci-extra: Windows checks skipped: no cross tool chain in $VARNIO_WIN_TOOLCHAIN (build it once with: bash scripts/windows/toolchain.sh)"
      exit 0
    fi
    local started=$SECONDS
    bash scripts/windows/build.sh || exit 1
    # The suite under Wine and the installer check are off by default for now: the window tests
    # added with real X input, and three engine and start-up cases, fail under Wine (docs/windows.md).
    # VARNIO_WINDOWS_CHECKS=1 runs them.
    if [ "${VARNIO_WINDOWS_CHECKS:-0}" != 1 ]; then
      echo "ci-extra: Windows suite under Wine and installer check SKIPPED (VARNIO_WINDOWS_CHECKS=1 runs them; docs/windows.md says why they are off)"
      exit 0
    fi
    VARNIO_BUILD="$build" bash scripts/windows/test.sh && bash scripts/windows/package.sh
    local status=$?
    echo "ci-extra: Windows build, suite and installer check took $((SECONDS - started)) s"
    exit $status
  )
}
wanted check_windows && run_check check_windows

if [ ${#failed[@]} -gt 0 ]; then
  echo "ci-extra: failed: ${failed[*]}" >&2
  exit 1
fi
echo "ci-extra: all checks passed"
