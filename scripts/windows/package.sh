#!/usr/bin/env bash
# Makes the Windows installer <build>/Varnio-Setup-<version>.exe from the deploy folder of
# scripts/windows/build.sh (makensis, packaging/windows/varnio.nsi), then checks it under Wine
# in a prefix of its own: a silent install for the user, the program started from the
# installed place, a varnio: link reaching it (the stand-in server sees the link's code), and
# a silent uninstall that leaves no file, shortcut or registry entry behind.
#   VARNIO_WIN_BUILD     the build folder (default: build-win in the tree)
#   VARNIO_WIN_NO_CHECK  set to 1 to make the installer only
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

build="$VARNIO_WIN_BUILD"
deploy="$build/deploy"
if [ ! -f "$deploy/varnio.exe" ]; then
  echo "package: no deploy folder in $build; run scripts/windows/build.sh" >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
out="$build/Varnio-Setup-$version.exe"
work="$build/package"
rm -rf "$work"
mkdir -p "$work"

# The file lists: every file installed, and the same files (then their folders, deepest
# first) removed by the uninstaller.
(
  cd "$deploy"
  find . -type d ! -name . | sort | while read -r d; do
    d="${d#./}"
    echo "SetOutPath \"\$INSTDIR\\${d//\//\\}\""
    find "$d" -maxdepth 1 -type f | sort | while read -r f; do
      echo "File \"$deploy/$f\""
    done
  done
  echo "SetOutPath \"\$INSTDIR\""
  find . -maxdepth 1 -type f | sort | while read -r f; do echo "File \"$deploy/${f#./}\""; done
) >"$work/files.nsh"
(
  cd "$deploy"
  find . -type f | sort | while read -r f; do f="${f#./}"; echo "Delete \"\$INSTDIR\\${f//\//\\}\""; done
  find . -type d ! -name . | sort -r | while read -r d; do d="${d#./}"; echo "RMDir \"\$INSTDIR\\${d//\//\\}\""; done
) >"$work/unfiles.nsh"

makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DOUTFILE="$out" -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
  -DICON="$VARNIO_WIN_SOURCE/packaging/windows/varnio.ico" -DSIZE_KB="$(du -sk "$deploy" | cut -f1)" \
  "$VARNIO_WIN_SOURCE/packaging/windows/varnio.nsi"
echo "package: $out ($(du -h "$out" | cut -f1))"
[ "${VARNIO_WIN_NO_CHECK:-0}" = 1 ] && exit 0

# ---- The check under Wine ---------------------------------------------------------------------
varnio_win_start_wine "$work/wine-prefix"
# The stand-in server makes its certificates with openssl.exe, which needs its openssl.cnf.
WINEPATH="$(winepath -w "$VARNIO_WIN_PREFIX/bin")"
OPENSSL_CONF="$(winepath -w "$VARNIO_WIN_PREFIX/ssl/openssl.cnf")"
export WINEPATH OPENSSL_CONF
fail() {
  echo "package check: $*" >&2
  exit 1
}
# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds="$1"
  shift
  for _ in $(seq $((seconds * 5))); do "$@" && return 0; sleep 0.2; done
  return 1
}

local_app="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")"
programs_menu="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs"
installed="$local_app/Programs/Varnio"

wine "$out" /S || fail "the silent install failed"
[ -f "$installed/varnio.exe" ] || fail "no $installed/varnio.exe"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
[ -f "$installed/platforms/qwindows.dll" ] || fail "no platform plug-in"
[ -f "$programs_menu/Varnio.lnk" ] || fail "no Start-menu entry"
# Reads one value the installer wrote (the default value without a name).
reg_value() {
  local which=(/ve)
  [ -n "${2:-}" ] && which=(/v "$2")
  wine reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ]* *REG_SZ *//p'
}
command="$(reg_value 'HKCU\Software\Classes\varnio\shell\open\command')"
link_program="$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")"
[ "$(winepath -u "$link_program" 2>/dev/null)" = "$installed/varnio.exe" ] ||
  fail "varnio: links are not registered to the installed program: $command"

# A link opened the way a browser hands it over: the program starts from where it was
# installed and asks the stand-in server about the link's code.
servers="$work/servers"
mkdir -p "$servers"
wine "$build/tools/devserver/varnio-devserver.exe" --service-port 0 --cdn-port 0 --hosts 2 \
  --cert-dir "$(winepath -w "$servers/certs")" --env-file "$(winepath -w "$servers/env")" \
  --exit-after 300 --verbose >"$servers/log" 2>&1 &
server_pid=$!
wait_for 120 test -s "$servers/env" || fail "the stand-in server did not start: $(tail -n 5 "$servers/log")"
# The Windows program reads the same variables; the values are Windows paths already.
eval "$(tr -d '\r' <"$servers/env")"
export VARNIO_SERVICE_HOST VARNIO_HELP_HOST VARNIO_WEBSITE VARNIO_CDN_DOMAIN VARNIO_CDN_LABEL VARNIO_CA_FILE
data="$work/data"
mkdir -p "$data"
VARNIO_DATA_HOME="$(winepath -w "$data")"
export VARNIO_DATA_HOME
code="PKGCHECK$RANDOM"
wine start /unix "$installed/varnio.exe" >/dev/null 2>&1 || fail "the installed program did not start"
wait_for 120 test -f "$data/kl5.db" || fail "the installed program made no database"
# A first start opens with the language chooser (the program's only window then).
window() { xdotool search --onlyvisible --name '^Varnio' 2>/dev/null | tail -n1; }
has_window() { test -n "$(window)"; }
wait_for 120 has_window || fail "the installed program shows no window"
chooser="$(window)"
# Wine 8 keeps the per-user classes out of HKEY_CLASSES_ROOT, so its shell cannot find the
# scheme that Windows finds there; the check runs the registered command as the shell would.
# The link arrives while the learner still picks the language, and waits for the main window.
wine "$link_program" "varnio:add?code=$code" >/dev/null 2>&1 &
link_pid=$!
wait_for 120 sh -c "! kill -0 $link_pid 2>/dev/null" || fail "the second start did not hand the link over"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 18)) click 1
wait_for 120 grep -q "$code" "$servers/log" || fail "the link's code never reached the server"
echo "package check: installed, started, and a varnio: link reached the program"
wineserver -k || true
wait "$server_pid" 2>/dev/null || true
wineserver -p

# The uninstaller runs on from a copy of itself in the temporary folder, so it can remove its
# own file and folder; wait for that copy.
uninstaller="$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnio' UninstallString)"
wine "$(tr -d '"' <<<"$uninstaller")" /S || fail "the silent uninstall failed"
wait_for 120 test ! -e "$installed" || fail "left behind: $(find "$installed" | head -n 5 | tr '\n' ' ')"
[ ! -e "$programs_menu/Varnio.lnk" ] || fail "the Start-menu entry is left"
! wine reg query 'HKCU\Software\Classes\varnio' >/dev/null 2>&1 || fail "the varnio: link type is left"
! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnio' >/dev/null 2>&1 ||
  fail "the uninstall entry is left"
echo "package check: uninstalled cleanly"
