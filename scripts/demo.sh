#!/usr/bin/env bash
# Builds Varnio and runs it on the demo course against the local stand-in server, with a data
# folder of its own so a learner's real library is never touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
build=${VARNIO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run the demo under a virtual X server, for example:" >&2
  echo "  xvfb-run -a -s '-screen 0 1600x900x24' bash scripts/demo.sh" >&2
  exit 2
fi

export XDG_DATA_HOME="$root/$build/demo-data"
mkdir -p "$XDG_DATA_HOME"
exec "$build/varnio" "$@"
