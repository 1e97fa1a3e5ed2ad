# Sourced by the test, benchmark and demo scripts: starts a private X server (Xvfb), a D-Bus
# session bus and a PulseAudio server with a null sink, all in a private runtime folder, and
# stops exactly those processes (by their ids) on exit.
#   varnio_start_services [need-x]   exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER,
#                                    VARNIO_NULL_SINK, XDG_RUNTIME_DIR
#   varnio_stop_services

varnio_service_pids=()
varnio_runtime=""

varnio_start_services() {
  varnio_runtime=$(mktemp -d /tmp/varnio-run.XXXXXX)
  chmod 700 "$varnio_runtime"
  export XDG_RUNTIME_DIR="$varnio_runtime"

  # X server: let it pick a free display number and tell us.
  local fd_file="$varnio_runtime/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX 3>"$fd_file" \
    >"$varnio_runtime/xvfb.log" 2>&1 &
  varnio_service_pids+=($!)
  for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$fd_file")"

  # Session bus.
  local bus_file="$varnio_runtime/bus"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$bus_file" \
    >"$varnio_runtime/dbus.log" 2>&1 &
  varnio_service_pids+=($!)
  for _ in $(seq 100); do [ -s "$bus_file" ] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$bus_file")"

  # Sound server with a null sink whose monitor tests can record.
  mkdir -p "$varnio_runtime/pulse" "$varnio_runtime/home"
  export VARNIO_NULL_SINK=varnio_null
  HOME="$varnio_runtime/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$varnio_runtime/pulse/native auth-anonymous=1" \
    -L "module-null-sink sink_name=$VARNIO_NULL_SINK rate=48000" \
    -L "module-always-sink" \
    >"$varnio_runtime/pulse.log" 2>&1 &
  varnio_service_pids+=($!)
  export PULSE_SERVER="unix:$varnio_runtime/pulse/native"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl set-default-sink "$VARNIO_NULL_SINK" >/dev/null 2>&1 || true
  trap varnio_stop_services EXIT
}

varnio_stop_services() {
  local pid
  for pid in "${varnio_service_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${varnio_service_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  varnio_service_pids=()
  [ -n "$varnio_runtime" ] && rm -rf "$varnio_runtime"
  varnio_runtime=""
}
