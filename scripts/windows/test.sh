#!/usr/bin/env bash
# Runs the Windows build's test suite under Wine: a Wine prefix of its own in the build folder,
# the private X server, session bus and sound server of scripts/services.sh (Wine draws its
# windows on that X server and plays through that sound server), and ctest, which starts every
# test program through scripts/windows/wine-run.sh. Run scripts/windows/build.sh first.
#   VARNIO_WIN_BUILD     the build folder (default: build-win in the tree)
#   VARNIO_BUILD         the Linux build, which makes the test media (default: build in the tree)
#   VARNIO_WIN_TEST_JOBS tests at a time (default: 3)
#   extra arguments go to ctest (for example -R decoder)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

build="$VARNIO_WIN_BUILD"
if [ ! -f "$build/CTestTestfile.cmake" ] || [ ! -f "$build/varnio.exe" ]; then
  echo "test: no Windows build in $build; run scripts/windows/build.sh" >&2
  exit 1
fi

# The test media, made by the Linux build into this build's folder: a Windows program under Wine
# can start the host's ffmpeg, but never sees it end.
linux="${VARNIO_BUILD:-$VARNIO_WIN_SOURCE/build}"
if [ ! -x "$linux/tests/make-test-media" ]; then
  # A machine that has only built for Windows: the media maker alone, with the Linux packages
  # it needs.
  echo "test: building the test media maker in $linux"
  bash "$VARNIO_WIN_SOURCE/scripts/install-deps.sh"
  cmake -S "$VARNIO_WIN_SOURCE" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux" -j "${VARNIO_WIN_JOBS:-6}" --target make-test-media
fi
# A run cut off leaves the lock (with a Windows process id) and the half-made file behind.
rm -f "$build"/test-media/*.lock "$build"/test-media/part-*
VARNIO_BINARY_DIR="$build" "$linux/tests/make-test-media" >/dev/null

# Linux programs the tests start by their Windows names (Wine runs a Linux program that a
# Windows program starts): ffmpeg and ffprobe make and read the test media, the PulseAudio
# tools record the null sink, xdotool and import move the pointer and look at the X screen.
host_tools="$build/host-tools"
mkdir -p "$host_tools"
for tool in ffmpeg ffprobe pactl parec xdotool import; do
  ln -sf "$(command -v "$tool")" "$host_tools/$tool.exe"
done

varnio_win_start_wine "$build/wine-prefix"
# Every test that shows windows gets a Wine desktop of its own, as on Linux each gets an X
# server of its own: the active window is one per desktop, and a window that another test (or
# the program it started) shows would otherwise take it, closing an open menu.
windowed=()
for source in $(grep -l '^// ctest: platform=xcb' "$VARNIO_WIN_SOURCE"/tests/tst_*.cpp); do
  windowed+=("$(basename "$source" .cpp)")
done
desktops="$build/wine-desktops.reg"
{
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n'
  printf '"%s"="1920x1080"\n' "${windowed[@]}"
  for name in "${windowed[@]}"; do
    printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s.exe\\Explorer]\n"Desktop"="%s"\n' "$name" "$name"
  done
} >"$desktops"
wine regedit /S "Z:${desktops//\//\\}"
# Test programs find the host tools and openssl.exe (the certificate maker) on their PATH.
WINEPATH="$(winepath -w "$host_tools");$(winepath -w "$VARNIO_WIN_PREFIX/bin")"
export WINEPATH
OPENSSL_CONF="$(winepath -w "$VARNIO_WIN_PREFIX/ssl/openssl.cnf")"
export OPENSSL_CONF

started=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "${VARNIO_WIN_TEST_JOBS:-3}" "$@" || status=$?
echo "test: Windows suite under Wine took $((SECONDS - started)) s"
exit $status
