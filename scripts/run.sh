#!/bin/sh
# Builds the tool and starts it. Installs what it needs first.
#
#   scripts/run.sh                    the window, on the first camera (/dev/video0)
#   scripts/run.sh --source test      the window, on a moving test pattern (no camera needed)
#   scripts/run.sh --source FILE      the window, on an image or a video file
#
# Every argument goes to plate-localizer (see --help). Without a display (no X11 or Wayland
# session, as on a server), the window cannot open: the command line localizes the project's own
# sample street scene instead and says how to see the window.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh run

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target plate-localizer plate-localize

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/release/src/app/plate-localizer "$@"
fi

demo=build/demo
mkdir -p "$demo"
echo "No display: localizing the sample scene with the command line instead of opening the window."
status=0
build/release/src/cli/plate-localize --make-sample="$demo/sample.png" \
    --result="$demo/result.png" "$demo/sample.png" || status=$?
cat <<MSG

Sample scene: $demo/sample.png   result image: $demo/result.png
The line above is the command line's report (build/release/src/cli/plate-localize --help).
To see the window on this machine, run it on a virtual screen, e.g.:
  xvfb-run -s "-screen 0 1280x800x24" build/release/src/app/plate-localizer --source $demo/sample.png
or start scripts/run.sh from a desktop session.
MSG
exit "$status"
