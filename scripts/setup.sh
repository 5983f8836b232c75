#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: when everything is present it only runs dpkg-query.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # the Java bridge: JNI headers, javac for the stand-ins, the libjvm its tests start
  openjdk-17-jdk-headless
  # scripts
  libluajit-5.1-dev libtolua++5.1-dev
  # data
  libjsoncpp-dev zlib1g-dev libexpat1-dev
  # pictures and fonts
  libpng-dev libfreetype-dev fonts-dejavu-core
  # the art generator: source art and sounds, drawing, the landscapes' JPEG
  wesnoth-1.16-data libcairo2-dev libjpeg-dev
  # sound in the window
  libsdl2-mixer-dev
  # window (and the X server the window tests run under)
  libsdl2-dev xvfb x11-apps imagemagick xdotool
  # the battle lab's plots and the check of its report page
  gnuplot-nox chromium
  # profiling the lab's battles
  linux-perf
  # network, digests, server store
  libcurl4-openssl-dev nettle-dev libcpp-httplib-dev libsqlite3-dev postgresql libpq-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/tmp/tamberlune-setup.log 2>&1 || { cat /tmp/tamberlune-setup.log; exit 1; }
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >>/tmp/tamberlune-setup.log 2>&1 || { cat /tmp/tamberlune-setup.log; exit 1; }
