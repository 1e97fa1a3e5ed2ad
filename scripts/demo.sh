#!/usr/bin/env bash
# Builds Varnio and runs it on the demo course against the local stand-in server, with a data
# folder of its own so a learner's real library is never touched. The stand-in server stops once
# no program runs on that folder any more (a restart, after a language change or a reset, starts
# a new program before the old one ends, and the server stays for it).
#   bash scripts/demo.sh [more arguments for varnio]
# Environment: VARNIO_BUILD_DIR (default build), VARNIO_DEMO_DATA (the data folder, default
# demo-data in the build folder), VARNIO_DEMO_PREBUILT=1 (run the build as it is: no package
# installation, no build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${VARNIO_DEMO_PREBUILT:-}" != 1 ]; then
  bash scripts/install-deps.sh
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'EOF'
demo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the Varnio window has
nowhere to appear. Run the demo on a desktop session, or under a virtual X server:

  xvfb-run -a -s '-screen 0 1600x900x24' bash scripts/demo.sh

and look at it with a screenshot (import -window root shot.png, package imagemagick) or a
VNC server attached to that display.
EOF
  exit 2
fi

build=${VARNIO_BUILD_DIR:-build}
case $build in
  /*) ;;
  *) build="$root/$build" ;;
esac
if [ "${VARNIO_DEMO_PREBUILT:-}" != 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "${VARNIO_JOBS:-$(nproc)}" --target varnio varnio-devserver
fi

data=${VARNIO_DEMO_DATA:-$build/demo-data}
mkdir -p "$data"
data=$(cd "$data" && pwd)
env_file="$data/devserver.env"
pid_file="$data/devserver.pid"
log_file="$data/devserver.log"
code=DEMO-2024

# A demo that is still running keeps its server; this start only hands the course link to its
# window (the program allows one copy per data folder).
if [ -s "$pid_file" ] && kill -0 "$(cat "$pid_file")" 2>/dev/null && [ -s "$env_file" ]; then
  echo "demo: a demo is running already; bringing its window forward."
  set -a
  # shellcheck disable=SC1090
  source "$env_file"
  set +a
  XDG_DATA_HOME="$data" exec "$build/varnio" "varnio:add?code=$code" "$@"
fi

# The build's default addresses, unless something else listens there.
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
ports=()
if port_busy 8443 || port_busy 8080; then
  echo "demo: port 8443 or 8080 is taken; the stand-in server picks free ports."
  ports=(--service-port 0 --cdn-port 0)
fi

rm -f "$env_file" "$pid_file"
echo "demo: starting the stand-in server (the first start makes its certificates and media)..."
"$build/tools/devserver/varnio-devserver" --demo "${ports[@]}" --env-file "$env_file" \
  --pid-file "$pid_file" --exit-when-parent-dies >"$log_file" 2>&1 &
server=$!
stop_server() {
  if kill -0 "$server" 2>/dev/null; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
trap stop_server EXIT

# Making the demo media with ffmpeg takes up to a minute on the first start.
for _ in $(seq 1800); do
  [ -s "$env_file" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "demo: the stand-in server did not start:" >&2
    cat "$log_file" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$env_file" ]; then
  echo "demo: the stand-in server did not come up within three minutes; see $log_file" >&2
  exit 1
fi
sed -n '/^Varnio stand-in/,/^$/p' "$log_file"

set -a
# shellcheck disable=SC1090
source "$env_file"
set +a
export XDG_DATA_HOME="$data"

echo "demo: starting Varnio with its own data folder $data"
echo "demo: the demo course is added with the link varnio:add?code=$code"
echo "demo: close the Varnio window to end the demo."
status=0
"$build/varnio" "varnio:add?code=$code" "$@" || status=$?
# A restart (after a language change, or a reset of the database) started the next program on
# the data folder before this one ended: the server stays while any of them runs.
program=$(readlink -f "$build/varnio")
running_on_data() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink -f "$proc/exe" 2>/dev/null)" = "$program" ] || continue
    grep -qzxF "XDG_DATA_HOME=$data" "$proc/environ" 2>/dev/null && return 0
  done
  return 1
}
while running_on_data; do
  sleep 0.5
done
stop_server
echo "demo: Varnio ended; the stand-in server is stopped."
exit $status
