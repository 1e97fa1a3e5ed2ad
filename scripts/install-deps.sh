#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and the demo need.
# Only what is missing is installed, so a second run is quick.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config ninja-build lld ccache clang-format git
  qtbase5-dev qtbase5-dev-tools qtmultimedia5-dev libqt5multimedia5-plugins
  libqt5svg5-dev libqt5opengl5-dev qttools5-dev qttools5-dev-tools libqt5sql5-sqlite
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev
  # resources
  python3-fonttools
  # tests, demo and benchmarks
  ffmpeg openssl xvfb xauth pulseaudio pulseaudio-utils dbus-daemon
  libgl1-mesa-dri mesa-utils fonts-dejavu-core xdotool sox imagemagick curl
  # test media from the writers course media come from besides ffmpeg (tests/support/WriterMedia)
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly mkvtoolnix vorbis-tools opus-tools
  # peer players of the benchmarks
  mpv
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # packaging
  dpkg-dev file desktop-file-utils appstream
  # Win32 syntax check of the platform layer (scripts/ci-extra.sh); the Windows build, its
  # tests under Wine and its installer (scripts/windows/; the tool chain script adds the rest)
  g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 nsis
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
