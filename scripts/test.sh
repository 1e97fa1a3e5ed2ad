#!/usr/bin/env bash
# Builds Varnio and runs every test: installs what is missing, configures, builds, starts the
# private X server, session bus and sound server the tests use, and runs ctest.
#   scripts/test.sh                 the whole suite (what CI runs)
# Environment: VARNIO_BUILD_DIR (default build), VARNIO_JOBS (default: cores); the compiler
# cache: scripts/compiler-cache.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
build=${VARNIO_BUILD_DIR:-build}
jobs=${VARNIO_JOBS:-$(nproc)}

source scripts/compiler-cache.sh
started=$SECONDS
# Warnings are errors here (a plain build of one's own only warns); test-only code is built
# without optimisation.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNIO_WERROR=ON -DVARNIO_QUICK_TEST_CODE=ON \
  "${varnio_cache_args[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
echo "test: build took $((SECONDS - started)) s"

status=0
# The tree's own format: a file off it fails the run (clang-format -i FILE mends it).
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
  echo "test: clang-format found files off the tree's format" >&2
  status=1
fi

source scripts/services.sh
varnio_start_services

# Most tests spend their time waiting on real-time playback, timers and the stand-in servers,
# so two per core keep the cores busy; the window and sound tests share one X server and one
# sound server, and more than eight at a time only makes them wait on each other. A test that
# fails once fails the run: none is run again.
test_jobs=$(( 2 * jobs > 8 ? 8 : 2 * jobs ))
started=$SECONDS
ctest --test-dir "$build" --output-on-failure -j "$test_jobs" || status=$?
echo "test: suite took $((SECONDS - started)) s"

if [ -x scripts/ci-extra.sh ] && [ "${VARNIO_EXTRA:-1}" = 1 ]; then
  # Sanitizer builds and bounded fuzzing, kept in their own script.
  bash scripts/ci-extra.sh || status=1
fi
exit $status
