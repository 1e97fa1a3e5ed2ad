#!/usr/bin/env bash
# Cross-builds the whole tree for Windows (program, tests, tools) with the tool chain of
# scripts/windows/toolchain.sh, then gathers <build>/deploy: varnio.exe with every DLL and Qt
# plug-in it needs, ready to copy to a Windows machine or to package. The folders that hold the
# test programs and tools get links to the same DLLs and plug-ins, so they run in place.
#   VARNIO_WIN_BUILD  the build folder (default: build-win in the tree)
#   VARNIO_WIN_JOBS   parallel jobs (default: 6)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

if ! varnio_win_toolchain_ready; then
  echo "build: no Windows tool chain in $VARNIO_WIN_TOOLCHAIN; run scripts/windows/toolchain.sh" >&2
  exit 1
fi
jobs="${VARNIO_WIN_JOBS:-6}"
build="$VARNIO_WIN_BUILD"
P="$VARNIO_WIN_PREFIX"
export VARNIO_WIN_PREFIX

cmake -S "$VARNIO_WIN_SOURCE" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$VARNIO_WIN_SOURCE/cmake/WindowsCross.cmake" -DVARNIO_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" \
  -DCMAKE_C_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build "$build" -j "$jobs"

# ---- Deploy folder ----------------------------------------------------------------------------
deploy="$build/deploy"
rm -rf "$deploy"
mkdir -p "$deploy"
cp "$build/varnio.exe" "$deploy/"

# The plug-ins the program loads: window system, database, sound, pictures, icons, style.
declare -A plugins=(
  [platforms]="qwindows qoffscreen"
  [sqldrivers]="qsqlite"
  [audio]="qtaudio_windows"
  [imageformats]="qsvg qjpeg qgif qico"
  [iconengines]="qsvgicon"
  [styles]="qwindowsvistastyle"
)
for kind in "${!plugins[@]}"; do
  mkdir -p "$deploy/$kind"
  for name in ${plugins[$kind]}; do
    cp "$P/qt/plugins/$kind/$name.dll" "$deploy/$kind/"
  done
done
# Paths relative to the program, not the ones of the build machine.
printf '[Paths]\nPrefix=.\nPlugins=.\n' >"$deploy/qt.conf"

# DLLs as windeployqt would find them: every import of every program and plug-in that is not
# a system DLL, followed until nothing new turns up.
gcc_dir="$(dirname "$("$VARNIO_WIN_TRIPLET-g++" -print-libgcc-file-name)")"
search=("$P/qt/bin" "$P/bin" "$gcc_dir" "/usr/$VARNIO_WIN_TRIPLET/lib" "/usr/$VARNIO_WIN_TRIPLET/bin")
imports() { "$VARNIO_WIN_TRIPLET-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
gather() {
  local target="$1"
  shift
  local queue=("$@") seen=" " file dll dir
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    for dll in $(imports "$file"); do
      case "$seen" in *" ${dll,,} "*) continue ;; esac
      seen+="${dll,,} "
      for dir in "${search[@]}"; do
        if [ -f "$dir/$dll" ]; then
          cp "$dir/$dll" "$target/"
          queue+=("$target/$dll")
          break
        fi
      done
    done
  done
}
mapfile -t programs < <(find "$build" \( -name CMakeFiles -o -name deploy -o -name 'wine-prefix' \
  -o -name package -o -name host-tools \) -prune -o -name '*.exe' -print)
mkdir -p "$build/win-dlls"
gather "$build/win-dlls" "${programs[@]}" "$deploy"/*/*.dll
# Only what the program itself needs goes into the deploy folder (no Qt5Test).
gather "$deploy" "$deploy/varnio.exe" "$deploy"/*/*.dll

# Qt's offscreen platform on Windows reads fonts only from <prefix>/lib/fonts, where a Windows
# Qt ships none, so the offscreen tests would draw and measure text without any font. They get
# the program's own faces and the DejaVu faces a Linux run falls back to.
fonts="$build/test-fonts"
rm -rf "$fonts" && mkdir -p "$fonts"
ln -s "$VARNIO_WIN_SOURCE"/resources/font/*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts/"

# Links beside the build's own programs (the tests start varnio.exe and the tools in place).
for dir in $(for p in "${programs[@]}"; do dirname "$p"; done | sort -u); do
  for f in "$build/win-dlls"/*.dll; do ln -sf "$f" "$dir/"; done
  for kind in "${!plugins[@]}"; do ln -sfn "$deploy/$kind" "$dir/$kind"; done
  cp "$deploy/qt.conf" "$dir/qt.conf"
  mkdir -p "$dir/lib" && ln -sfn "$fonts" "$dir/lib/fonts"
done
echo "build: $(du -sh "$deploy" | cut -f1) in $deploy"
