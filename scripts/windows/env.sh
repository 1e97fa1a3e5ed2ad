# Shared by the Windows scripts: where the cross tool chain lives and how to reach it.
# Sourced, not run.

VARNIO_WIN_SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VARNIO_WIN_SOURCE="$(cd "$VARNIO_WIN_SCRIPTS/../.." && pwd)"

# The cache is keyed by the tool chain script's own hash, so editing the script builds a new
# tool chain beside the old one instead of mixing the two.
varnio_win_key="$(sha256sum "$VARNIO_WIN_SCRIPTS/toolchain.sh" | cut -c1-12)"
VARNIO_WIN_TOOLCHAIN="${VARNIO_WIN_TOOLCHAIN:-${XDG_CACHE_HOME:-$HOME/.cache}/varnio/win-toolchain-$varnio_win_key}"
VARNIO_WIN_PREFIX="$VARNIO_WIN_TOOLCHAIN/prefix"
VARNIO_WIN_TRIPLET=x86_64-w64-mingw32
VARNIO_WIN_BUILD="${VARNIO_WIN_BUILD:-$VARNIO_WIN_SOURCE/build-win}"

# Complete only when the last step has finished.
varnio_win_toolchain_ready() { [ -f "$VARNIO_WIN_TOOLCHAIN/stamps/done" ]; }

# The posix-thread compilers under their plain names, without touching the system's
# alternatives.
export PATH="$VARNIO_WIN_TOOLCHAIN/wrap:$PATH"

# A Wine prefix at $1 (made when missing) with the private X server, session bus and sound
# server of scripts/services.sh, and one wineserver for the whole run instead of one per
# program; the script's exit ends them all.
varnio_win_start_wine() {
  export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installer prompts in a fresh prefix; nothing here needs them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  source "$VARNIO_WIN_SOURCE/scripts/services.sh"
  varnio_start_services
  trap varnio_win_stop_wine EXIT
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  # A crashing program gets its backtrace written to its standard error instead of Wine's crash
  # dialog, which waits for a click that never comes and keeps the test's output open.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}
varnio_win_stop_wine() {
  wineserver -k 2>/dev/null || true
  varnio_stop_services
}
