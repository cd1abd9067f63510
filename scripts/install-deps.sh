#!/bin/sh
# Installs the Debian packages that building, testing or running needs. Idempotent: does nothing
# when everything is already installed. Usage: install-deps.sh [build|training|run|screenshot]
# (training: what building and the whole test run need, the training program included)
set -eu

# The window and its tests draw the labels in the design font, DejaVu Sans Condensed (extra).
# The command line reads videos through GStreamer (its tests make them with videotestsrc, jpegenc,
# avimux, matroskamux, and x264enc with mp4mux), and a test runs the README's GNU parallel recipe.
# The finder's speed on photographs is set against libjpeg's own gray decoding, djpeg
# (docs/FINDER-NOTES.md). The fuzz targets are built with clang 14 and its libFuzzer; the C++
# layout is checked with clang-format 14.
# The Python module builds on pybind11 and is tested with pytest, its video example on OpenCV.
BUILD_PACKAGES="build-essential cmake pkg-config
  libgtest-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev libopencv-dev
  qt6-base-dev libgl-dev fonts-dejavu-core fonts-dejavu-extra
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly parallel
  libjpeg-turbo-progs clang-14 libclang-rt-14-dev clang-format-14
  pybind11-dev python3-dev python3-numpy python3-pytest python3-opencv"
# Running the window: Qt's X11 platform plugin, a virtual screen for machines without one, fonts
# for the menu captions, and the decoders of common video files and network cameras (H.264,
# MPEG-4, ...) for --source.
RUN_PACKAGES="qt6-qpa-plugins xvfb xauth fonts-noto-cjk gstreamer1.0-libav"
# The plate reader's training program (scripts/plate-train) and its smoke test, which the test
# run includes: Debian's Python with PyTorch, OpenCV and Pillow, pytest, and the fonts the
# synthetic plates are drawn with.
TRAINING_PACKAGES="python3 python3-numpy python3-torch python3-opencv python3-pil python3-pytest
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation fonts-roboto-unhinted fonts-freefont-ttf
  fonts-urw-base35 fonts-opendin"
# Taking docs/window.png (scripts/screenshot.sh): a window manager for the frame, the synthetic
# key presses and the screen grab.
SCREENSHOT_PACKAGES="openbox xdotool imagemagick"

packages="$BUILD_PACKAGES"
case "${1:-build}" in
    build) ;;
    training) packages="$packages $TRAINING_PACKAGES" ;;
    run) packages="$packages $RUN_PACKAGES" ;;
    screenshot) packages="$packages $RUN_PACKAGES $SCREENSHOT_PACKAGES" ;;
    *) echo "usage: $0 [build|training|run|screenshot]" >&2; exit 2 ;;
esac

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
