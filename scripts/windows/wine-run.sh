#!/usr/bin/env bash
# ctest's emulator for the Windows build (cmake/WindowsCross.cmake): runs one test program under
# Wine in the prefix scripts/windows/test.sh prepared, and keeps its exit code.
# Wine hands no QT_* variable to Windows programs, so the platform a test asks for becomes the
# -platform argument: offscreen stays offscreen, the X server's becomes Wine's own windows
# (drawn on the same X server). The test log goes through a file, which Wine's console cannot
# garble, and is printed when the program ends.
set -u
exe="$1"
shift

args=()
source_file="${VARNIO_SOURCE_DIR:-}/tests/$(basename "$exe" .exe).cpp"
if [ -f "$source_file" ] && ! grep -q 'VARNIO_TEST_GUILESS_MAIN' "$source_file"; then
  case "${QT_QPA_PLATFORM:-offscreen}" in
    offscreen) args+=(-platform offscreen) ;;
    *) args+=(-platform windows) ;;
  esac
fi

log="$(mktemp "${TMPDIR:-/tmp}/varnio-wine-XXXXXX")"
trap 'rm -f "$log"' EXIT
# Wine's drive Z: is the root of the file system; the path is spelled out here rather than asked
# of winepath, a Wine program of its own that, started beside a prefix still waking, can print
# nothing.
wine "$exe" "${args[@]}" "$@" -o "Z:${log//\//\\}",txt
rc=$?
cat "$log"
exit $rc
