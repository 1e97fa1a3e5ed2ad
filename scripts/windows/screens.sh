#!/usr/bin/env bash
# Pictures the Windows program under Wine for the documentation: the build's varnio.exe on the
# private X server of scripts/services.sh, adding and opening the demo course from the Linux
# stand-in server over verified HTTPS. Run scripts/windows/build.sh first.
#   VARNIO_WIN_BUILD  the Windows build folder (default: build-win in the tree)
#   VARNIO_BUILD      the Linux build with the stand-in server (default: build in the tree)
#   first argument    the picture (default: docs/screens/wine-course.png)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

build="$VARNIO_WIN_BUILD"
linux="${VARNIO_BUILD:-$VARNIO_WIN_SOURCE/build}"
out="$(realpath -m "${1:-$VARNIO_WIN_SOURCE/docs/screens/wine-course.png}")"
server_program="$linux/tools/devserver/varnio-devserver"
[ -f "$build/deploy/varnio.exe" ] || { echo "screens: no $build/deploy; run scripts/windows/build.sh" >&2; exit 1; }
[ -x "$server_program" ] || { echo "screens: no $server_program; build the Linux tree" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/varnio-wine-screens-XXXXXX")"
export WINEPREFIX="$work/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
source "$VARNIO_WIN_SOURCE/scripts/services.sh"
varnio_start_services
server=""
stop_all() {
  wineserver -k 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  varnio_stop_services
  rm -rf "$work"
}
trap stop_all EXIT
# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds="$1"
  shift
  for _ in $(seq $((seconds * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}

# One Wine server for the run, started before anything else of Wine's.
mkdir -p "$WINEPREFIX" "$work/data"
wineserver -p
wineboot -i >/dev/null 2>&1

"$server_program" --demo --service-port 0 --cdn-port 0 --env-file "$work/env" \
  --exit-after 600 --verbose >"$work/server.log" 2>&1 &
server=$!
wait_for 300 test -s "$work/env" || { echo "screens: the stand-in server did not start" >&2; exit 1; }
set -a
source "$work/env"
set +a
VARNIO_CA_FILE="$(winepath -w "$VARNIO_CA_FILE" 2>/dev/null)"
VARNIO_DATA_HOME="$(winepath -w "$work/data")"
export VARNIO_DATA_HOME

wine "$build/deploy/varnio.exe" "varnio:add?code=DEMO-2024" >"$work/program.log" 2>&1 &
window() { xdotool search --onlyvisible --name '^Varnio' 2>/dev/null | tail -n1; }
has_window() { test -n "$(window)"; }
# The main window, once the language chooser (the first window of a first start) is gone.
other_window() { test -n "$(window)" && test "$(window)" != "$1"; }
wait_for 180 has_window || { echo "screens: no window" >&2; exit 1; }
# A first start asks for the language: the learner's click on "Select" takes the one marked
# (English); the main window follows, and the link given at the start is handled.
chooser="$(window)"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
if [ "$WIDTH" -lt 600 ]; then
  xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 18)) click 1
  wait_for 60 other_window "$chooser" || { echo "screens: no main window" >&2; exit 1; }
fi
# The course list fills once the course is added; its cover and titles come over the network.
wait_for 120 grep -q 'DEMO-2024' "$work/server.log" || true
sleep 8
mkdir -p "$(dirname "$out")"
import -window "$(window)" "$out"
echo "screens: $out"
