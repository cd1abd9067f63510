#!/bin/sh
# Builds the tool and starts it. Installs what it needs first.
#
#   scripts/run.sh                    the window, on the first camera (/dev/video0)
#   scripts/run.sh --source test      the window, on a moving test pattern (no camera needed)
#   scripts/run.sh --source FILE      the window, on an image or a video file
#
# Every argument goes to plate-localizer (see --help). Without a display (no X11 or Wayland
# session, as on a server), the window cannot open: the command line localizes the project's own
# sample street scene with both localizers instead, says where the results are, and points to
# scripts/screenshot.sh, which shows the window itself on a virtual screen.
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
echo "No display: the window cannot open here. Localizing the project's sample street scene with"
echo "the command line instead, with both of the window's localizers."
status=0
cli=build/release/src/cli/plate-localize
"$cli" --make-sample="$demo/sample.png" >/dev/null || status=$?
# The character-row finder (what "字元列局部化" and live localization use): the boxes, their
# confidences and what was read, on the picture at its own size.
"$cli" --localizer=characters --result="$demo/characters.png" "$demo/sample.png" \
    >"$demo/characters.json" || status=$?
# The edge-density localization of "車牌局部化": its specified 384 x 288 result image.
"$cli" --localizer=density --result="$demo/density.bmp" "$demo/sample.png" \
    >"$demo/density.json" || status=$?
cat <<MSG

Sample scene:             $demo/sample.png
Character-row finder:     $demo/characters.png (boxes drawn), $demo/characters.json
Edge-density (車牌局部化): $demo/density.bmp (the window's result image), $demo/density.json
(one JSON line each; see build/release/src/cli/plate-localize --help)

To see the window itself on this machine, take its screenshots on a virtual screen:
  scripts/screenshot.sh        (writes docs/window.png and docs/window-live.png)
or start scripts/run.sh from a desktop session.
MSG
exit "$status"
