#!/usr/bin/env bash
# Extra CI checks that run after the test suite (scripts/test.sh calls this script). Each check
# is a function; the script runs them all and exits non-zero when any failed. Safe to run again:
# checks write only below the build folder.
#   VARNIO_BUILD_DIR (default build)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VARNIO_BUILD_DIR:-build}
failed=()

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

run_check() {
  echo "ci-extra: $1"
  if ! "$1"; then
    echo "ci-extra: $1 FAILED" >&2
    failed+=("$1")
  fi
}

run_check check_win32_syntax

if [ ${#failed[@]} -gt 0 ]; then
  echo "ci-extra: failed: ${failed[*]}" >&2
  exit 1
fi
echo "ci-extra: all checks passed"
