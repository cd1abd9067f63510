#!/bin/sh
# Installs the Debian packages that building, testing or running needs. Idempotent: does nothing
# when everything is already installed. Usage: install-deps.sh [build|run]
set -eu

BUILD_PACKAGES="build-essential cmake pkg-config
  libgtest-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev
  qt6-base-dev libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good"
# Running the window: a virtual screen for machines without one, and fonts for the menu captions.
RUN_PACKAGES="xvfb xauth fonts-noto-cjk"

packages="$BUILD_PACKAGES"
if [ "${1:-build}" = run ]; then packages="$packages $RUN_PACKAGES"; fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
