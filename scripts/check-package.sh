#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: extracts it into a throwaway
# folder, looks for every file in its freedesktop place, validates the desktop and AppStream
# files, and starts the extracted program once on a display until its window shows.
#   VARNIO_BUILD_DIR (default build)    the build folder to package from
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VARNIO_BUILD_DIR:-build}

# The start check needs a display: without one the whole check runs under a virtual X server.
if [ -z "${DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1 && [ -z "${VARNIO_PACKAGE_XVFB:-}" ]; then
    VARNIO_PACKAGE_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x800x24' bash "$0" "$@"
  fi
  echo "check-package: no display for the start check (install xvfb)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${VARNIO_JOBS:-$(nproc)}" --target varnio
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/varnio_*.deb | head -n1)
echo "check-package: $deb"
echo "check-package: Depends: $(dpkg-deb -f "$deb" Depends)"

work=$(mktemp -d "${TMPDIR:-/tmp}/varnio-package.XXXXXX")
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -f "$deb" Depends >"$work/depends"
for dep in libqt5sql5-sqlite libqt5multimedia5-plugins libqt5svg5 libavcodec59 libqt5widgets5; do
  grep -q "$dep" "$work/depends" || fail "Depends lacks $dep: $(cat "$work/depends")"
done

files=(
  usr/bin/varnio
  usr/share/applications/varnio.desktop
  usr/share/metainfo/org.varnio.Varnio.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/varnio.svg
  usr/share/icons/hicolor/256x256/apps/varnio.png
)
for f in "${files[@]}"; do
  [ -s "$work/root/$f" ] || fail "missing $f"
done
[ -x "$work/root/usr/bin/varnio" ] || fail "usr/bin/varnio is not executable"
if find "$work/root" -name 'varnio-devserver*' | grep -q .; then
  fail "the stand-in server must not be packaged"
fi
desktop="$work/root/usr/share/applications/varnio.desktop"
grep -qx 'Exec=varnio %u' "$desktop" || fail "desktop file: Exec"
grep -qx 'MimeType=x-scheme-handler/varnio;' "$desktop" || fail "desktop file: MimeType"

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
  echo "check-package: desktop-file-validate not found (package desktop-file-utils), skipped"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.varnio.Varnio.metainfo.xml" ||
    fail "appstreamcli validate"
else
  echo "check-package: appstreamcli not found (package appstream), skipped"
fi

# A short run of the extracted program: its own data folder, its window, then closed.
command -v xdotool >/dev/null 2>&1 || fail "xdotool is missing (scripts/install-deps.sh)"
mkdir -p "$work/data"
XDG_DATA_HOME="$work/data" LC_ALL=C.UTF-8 "$work/root/usr/bin/varnio" >"$work/run.log" 2>&1 &
pid=$!
if ! window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1) ||
  [ -z "$window" ]; then
  cat "$work/run.log" >&2
  fail "the packaged program showed no window"
fi
# The first start asks for the language before the main window; either window shows that the
# program came up with its libraries and plug-ins, and the database is open by then.
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ -n "$(find "$work/data" -name kl5.db -size +0)" ] || fail "the program made no database in its data folder"
echo "check-package: ok ($(du -h "$deb" | cut -f1))"
