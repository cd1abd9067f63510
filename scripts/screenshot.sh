#!/bin/sh
# Takes docs/window.png: the real window on a virtual X screen, after a localization run on the
# project's own synthetic street scene and a measurement over its plate; then docs/window-live.png,
# the same with live localization turned on. Installs what it needs and builds the two programs
# first.
#
#   scripts/screenshot.sh [BUILD_DIR]     default build/release
#
# The window runs on an Xvfb screen of 1280 x 800 under a plain window manager (Openbox), so the
# picture shows it framed, with its caption.
set -eu
cd "$(dirname "$0")/.."

if [ "${1:-}" = --on-screen ]; then
    # Second stage, inside xvfb-run: drive the window and grab the screen.
    build=$2
    work=$3
    out=$4
    live_out=$5
    # The program runs in the scratch folder: nothing it might save lands in the repository.
    cd "$work"
    openbox >"$work/openbox.log" 2>&1 &
    manager=$!
    sleep 1
    # A fixed number format, so that the measured value is written with a decimal point.
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$build/src/app/plate-localizer" \
        --source "$work/scene.png" >"$work/program.log" 2>&1 &
    program=$!
    trap 'kill "$program" "$manager" 2>/dev/null || true' EXIT
    window=$(timeout 30 xdotool search --sync --name '^Form1$' | head -n 1)
    sleep 2  # the still picture reaches the preview through GStreamer
    xdotool windowfocus --sync "$window"

    # 車牌辨識 -> 車牌局部化, by its shortcut.
    xdotool key --window "$window" ctrl+l
    sleep 1

    # The measurement: left press at the plate's top-left corner on Image1, right press at its
    # bottom-right. Image1 stands at (136, 348) of the client area, below a menu bar of about 21
    # pixels; a pixel more or less only changes the box a little. The window's position comes
    # from the window manager's frame, so it is read from where the menu bar's first item is.
    xdotool mousemove --window "$window" 0 0
    eval "$(xdotool getmouselocation --shell)"
    image1_x=$((X + 136))
    image1_y=$((Y + 21 + 348))
    xdotool mousemove $((image1_x + 148)) $((image1_y + 186)) click 1
    xdotool mousemove $((image1_x + 235)) $((image1_y + 207)) click 3
    xdotool mousemove 1279 799  # the pointer out of the way
    sleep 1

    # The screen is black around the framed window; trimming leaves the window.
    import -window root "$work/screen.png"
    convert "$work/screen.png" -trim +repage "$out"

    # Then live localization on (Ctrl+Shift+L): boxes and rate over the preview.
    xdotool key --window "$window" ctrl+shift+l
    sleep 2
    import -window root "$work/screen-live.png"
    convert "$work/screen-live.png" -trim +repage "$live_out"
    exit 0
fi

build=${1:-build/release}
scripts/install-deps.sh screenshot
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" >/dev/null  # an existing build keeps its settings
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target plate-localizer plate-localize
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/src/cli/plate-localize" --make-sample="$work/scene.png" >/dev/null
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" "$(pwd)/scripts/screenshot.sh" --on-screen \
    "$build" "$work" "$(pwd)/docs/window.png" "$(pwd)/docs/window-live.png"
echo "docs/window.png and docs/window-live.png written"
