#!/usr/bin/env bash
# Takes the main window's screenshot for the AppStream metainfo: take-screenshot.sh BUILD_DIR
#
# Starts the browser of the build (with the bundled sample beside it) on a private Xvfb, opens
# the first chapter, group and code, and writes screenshots/main-window.png. The picture is kept
# in the repository; run this when the window's look changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
browser=$(cd "$1" && pwd)/app/ordovis
[ -x "$browser" ] || { echo "no browser at $browser" >&2; exit 1; }

work=$(mktemp -d /tmp/ordovis-screenshot.XXXXXX)
xvfb_pid=''
app_pid=''
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

# A fresh registry that has seen the welcome dialog already.
mkdir -p "$work/home/.foxrc/Morvane"
printf '[1.0]\nfirststart=1\n' >"$work/home/.foxrc/Morvane/Ordovis"
HOME="$work/home" "$browser" >"$work/stdout" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Morvane Ordovis 1.0$' | head -n1)
xdotool windowsize --sync "$window" 800 500
xdotool windowfocus --sync "$window"
# The first chapter, its first group and that group's first code, opened and selected.
xdotool mousemove --window "$window" 300 330 click 1
xdotool key Home Right Down Right Down Right Down
xdotool mousemove 1000 760
sleep 0.5
import -window "$window" -strip "$here/screenshots/main-window.png"
echo "wrote $here/screenshots/main-window.png"
