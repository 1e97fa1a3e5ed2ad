#!/usr/bin/env bash
# Builds the Windows cross tool chain (OpenSSL, FFmpeg, SQLite, Qt base/svg/multimedia) from
# Debian's binary and source packages into a cache folder outside the tree. Each step leaves a
# stamp, so a second run only does what is missing; each step logs to logs/<step>.log.
#   VARNIO_WIN_TOOLCHAIN  the cache folder (default: ~/.cache/varnio/win-toolchain-<hash>)
#   VARNIO_WIN_JOBS       parallel jobs (default: 6)
# With step names as arguments only those steps run, for example: toolchain.sh qtbase
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

jobs="${VARNIO_WIN_JOBS:-6}"
T="$VARNIO_WIN_TOOLCHAIN"
P="$VARNIO_WIN_PREFIX"
mkdir -p "$T"/{stamps,logs,src,build,wrap} "$P"

step() {
  local name="$1"
  shift
  if [ -f "$T/stamps/$name" ]; then
    echo "toolchain: $name already built"
    return
  fi
  echo "toolchain: $name (log: $T/logs/$name.log)"
  local started=$SECONDS
  if ! ("$@") >"$T/logs/$name.log" 2>&1; then
    echo "toolchain: $name failed; the end of its log:" >&2
    tail -n 30 "$T/logs/$name.log" >&2
    exit 1
  fi
  echo "toolchain: $name took $((SECONDS - started)) s"
  touch "$T/stamps/$name"
}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages() {
  local list=/etc/apt/sources.list.d/varnio-bookworm-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    as_root tee "$list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64 libz-mingw-w64-dev nasm tcl dpkg-dev perl make python3 g++ \
    wine wine64 nsis cmake ninja-build qttools5-dev-tools
}

wrappers() {
  for tool in gcc g++ c++ cpp gcc-ar gcc-nm gcc-ranlib; do
    ln -sf "/usr/bin/$VARNIO_WIN_TRIPLET-$tool-posix" "$T/wrap/$VARNIO_WIN_TRIPLET-$tool"
  done
  local version
  version="$("$VARNIO_WIN_TRIPLET-g++" -v 2>&1)"
  grep 'Thread model: posix' <<<"$version"
}

fetch() {
  cd "$T/src"
  rm -rf ./*
  # Sources only; the archive's own patches are applied by dpkg-source.
  apt-get source -qq openssl ffmpeg sqlite3 qtbase-opensource-src qtsvg-opensource-src \
    qtmultimedia-opensource-src
  ls
}

srcdir() { find "$T/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n1; }

openssl() {
  local s
  s="$(srcdir openssl)"
  rm -rf "$T/build/openssl" && cp -a "$s" "$T/build/openssl" && cd "$T/build/openssl"
  ./Configure mingw64 --cross-compile-prefix="$VARNIO_WIN_TRIPLET-" shared no-tests \
    --prefix="$P" --openssldir="$P/ssl" --libdir=lib
  make -j"$jobs"
  make install_sw install_ssldirs
}

ffmpeg() {
  local s
  s="$(srcdir ffmpeg)"
  rm -rf "$T/build/ffmpeg" && mkdir -p "$T/build/ffmpeg" && cd "$T/build/ffmpeg"
  local decoders=(h264 hevc vp8 vp9 mpeg4 mpeg1video mpeg2video msmpeg4v3 theora av1 mjpeg png
    bmp gif webp aac aac_latm mp3 mp3float mp2 opus vorbis flac alac ac3 eac3 wmav2 pcm_s16le
    pcm_s16be pcm_s24le pcm_s32le pcm_f32le pcm_u8 pcm_alaw pcm_mulaw adpcm_ms
    ass ssa subrip srt webvtt mov_text text)
  local demuxers=(mov matroska avi mp3 ogg wav flac aac ac3 eac3 mpegts mpegps h264 hevc
    image2 mjpeg srt ass webvtt asf)
  local parsers=(h264 hevc vp8 vp9 mpeg4video mpegvideo mpegaudio aac aac_latm opus vorbis flac
    ac3 mjpeg png av1 gif webp)
  local filters=(buffer buffersink abuffer abuffersink aformat format scale aresample atempo
    volume null anull setpts asetpts setsar transpose hflip vflip crop pad fps)
  local IFS=,
  "$s/configure" --prefix="$P" --enable-cross-compile --cross-prefix="$VARNIO_WIN_TRIPLET-" \
    --target-os=mingw32 --arch=x86_64 --enable-shared --disable-static \
    --disable-everything --disable-autodetect --disable-network --enable-w32threads \
    --enable-zlib --disable-programs --disable-doc --disable-debug \
    --enable-avcodec --enable-avformat --enable-avfilter --enable-swscale --enable-swresample \
    --enable-protocol=file,pipe \
    --enable-decoder="${decoders[*]}" --enable-demuxer="${demuxers[*]}" \
    --enable-parser="${parsers[*]}" --enable-filter="${filters[*]}"
  unset IFS
  make -j"$jobs"
  make install
}

sqlite() {
  local s
  s="$(srcdir sqlite3)"
  rm -rf "$T/build/sqlite" && mkdir -p "$T/build/sqlite" && cd "$T/build/sqlite"
  # The host build only generates the amalgamation (tclsh runs the generator).
  "$s/configure" >/dev/null
  make -j"$jobs" sqlite3.c
  mkdir -p "$T/build/sqlite-amalgamation"
  cp sqlite3.c sqlite3.h sqlite3ext.h "$T/build/sqlite-amalgamation/"
}

qtbase() {
  # Qt base alone takes most of the time: once configured, an interrupted build goes on from
  # where it stopped instead of starting again.
  if [ ! -f "$T/stamps/qtbase-configured" ]; then
    local s
    s="$(srcdir qtbase-opensource-src)"
    rm -rf "$T/build/qtbase-src" && cp -a "$s" "$T/build/qtbase-src"
    # The archive's qtbase leaves the SQLite sources out; the amalgamation goes where Qt looks.
    mkdir -p "$T/build/qtbase-src/src/3rdparty/sqlite"
    cp "$T/build/sqlite-amalgamation/"* "$T/build/qtbase-src/src/3rdparty/sqlite/"
    rm -rf "$T/build/qtbase" && mkdir -p "$T/build/qtbase" && cd "$T/build/qtbase"
    # MAKEFLAGS: configure builds qmake with a plain make, one file at a time otherwise.
    MAKEFLAGS="-j$jobs" OPENSSL_LIBS="-L$P/lib -lssl -lcrypto" "$T/build/qtbase-src/configure" \
      -prefix "$P/qt" -opensource -confirm-license -release \
      -xplatform win32-g++ -device-option CROSS_COMPILE="$VARNIO_WIN_TRIPLET-" -platform linux-g++ \
      -opengl desktop -openssl-linked -I "$P/include" -L "$P/lib" \
      -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
      -sql-sqlite -qt-sqlite -dbus-runtime -no-icu -no-feature-tabletevent \
      -nomake examples -nomake tests -silent
    touch "$T/stamps/qtbase-configured"
  fi
  cd "$T/build/qtbase"
  # A compile cut off by a kill leaves an empty object newer than its source, which make then
  # takes as built and the link fails on.
  find . -name '*.o' -size 0 -print -delete
  make -j"$jobs"
  make install
}

qtmodule() {
  local s
  s="$(srcdir "$1-opensource-src")"
  rm -rf "$T/build/$1" && mkdir -p "$T/build/$1" && cd "$T/build/$1"
  shift
  "$P/qt/bin/qmake" "$s" "$@"
  make -j"$jobs"
  make install
}

# The prefix may be moved (a cache folder under another name): Qt's tools and FFmpeg's
# pkg-config files find their files relative to themselves, not where they were built.
relocatable() {
  printf '[Paths]\nPrefix=..\n' >"$P/qt/bin/qt.conf"
  sed -i "s|$P|\${pcfiledir}/../..|g" "$P"/lib/pkgconfig/*.pc
  PKG_CONFIG_LIBDIR="$P/lib/pkgconfig" pkg-config --cflags libavcodec
  "$P/qt/bin/qmake" -query QT_INSTALL_PREFIX
}

steps=(packages wrappers fetch openssl ffmpeg sqlite qtbase qtsvg qtmultimedia relocatable)
run() {
  case "$1" in
    qtsvg) step "$1" qtmodule "$1" ;;
    # FFmpeg decodes; of Qt's multimedia only the sound output is used, so the media player
    # back ends (DirectShow, Media Foundation) are left out.
    qtmultimedia) step "$1" qtmodule "$1" -- -no-directshow -no-wmf -no-evr -no-gstreamer ;;
    *) step "$1" "$1" ;;
  esac
}

# With step names, only those steps (each still only when its stamp is missing).
if [ $# -gt 0 ]; then
  for name in "$@"; do run "$name"; done
  exit 0
fi
started=$SECONDS
for name in "${steps[@]}"; do run "$name"; done
touch "$T/stamps/done"
echo "toolchain: ready in $T ($((SECONDS - started)) s this run)"
