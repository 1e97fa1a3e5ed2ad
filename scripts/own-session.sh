#!/usr/bin/env bash
# Runs one test command with an X server and/or a session bus of its own (the ctest directives
# display=own and bus=own). A test that sends keys and clicks to another program must not share
# the focus with the windows of tests running beside it, and one that checks which bus names it
# gets must not share them with the players of other tests. What it starts stops with it.
#   scripts/own-session.sh [--display] [--bus] -- <command> [arguments]
set -u
display=0
bus=0
while [ $# -gt 0 ]; do
  case "$1" in
    --display) display=1 ;;
    --bus) bus=1 ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done
dir=$(mktemp -d /tmp/varnio-session.XXXXXX)
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT
# Waits until a service wrote its address to the file, or fails with its log.
ready() {
  for _ in $(seq 200); do [ -s "$1" ] && return 0; sleep 0.05; done
  echo "own-session: $2 did not start:" >&2
  cat "$3" >&2
  exit 1
}
if [ $display = 1 ]; then
  # -noreset: the server would otherwise reset whenever its last client left, and a program
  # connecting during that reset is turned away.
  env -u LD_PRELOAD Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension GLX \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  ready "$dir/display" Xvfb "$dir/xvfb.log"
  export DISPLAY=":$(head -n1 "$dir/display")"
fi
if [ $bus = 1 ]; then
  env -u LD_PRELOAD dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$dir/bus" \
    >"$dir/dbus.log" 2>&1 &
  pids+=($!)
  ready "$dir/bus" dbus-daemon "$dir/dbus.log"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$dir/bus")"
fi
"$@"
