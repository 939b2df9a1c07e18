#!/usr/bin/env bash
# Takes the screenshots of the browser: take-screenshot.sh BUILD_DIR
#
# Starts the browser of the build on a private Xvfb and writes, into screenshots/:
#   main-window.png  the metainfo's screenshot: the sample's first chapter, group and code opened
#                    and selected;
#   first-start.png  the welcome dialog of the first start;
#   status-line.png  a hit of the search selected, the status line naming it and its use;
#   no-data.png      a copy of the browser without databases beside it: the window says what is
#                    missing and how to import an edition;
#   editions.png     a copy of the browser beside the publisher's editions 2014 to 2016 and their
#                    transitions (imported from ORDOVIS_SHARED_DIR, by default ../shared beside the
#                    checkout; left out without them): 2014 chosen in "Ausgabe", the menu open, and
#                    A04.7 in the tree with the history line saying that 2016 split it;
#   index-search.png a copy of the browser beside the publisher's edition 2010 imported with its
#                    alphabetical index (likewise left out without them): "Salmonellen" searched,
#                    the column "Verzeichnis" with the entries that found the hits, the count of
#                    hits beside the button, the first hit selected.
# The pictures are kept in the repository; run this when the window's look changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shared=${ORDOVIS_SHARED_DIR:-$here/../../shared}
browser=$build/app/ordovis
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

# Starts a browser with a fresh registry, which has seen the welcome dialog unless $2 is "first".
start() {  # executable, [first]
  rm -rf "$work/home"
  mkdir -p "$work/home/.foxrc/Morvane"
  [ "${2:-}" = first ] || printf '[1.0]\nfirststart=1\n' >"$work/home/.foxrc/Morvane/Ordovis"
  HOME="$work/home" "$1" >"$work/stdout" &
  app_pid=$!
}

stop() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=''
}

window_titled() {  # title
  timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}

main_window() {
  local window
  window=$(window_titled 'Morvane Ordovis 1.0')
  xdotool windowsize --sync "$window" 800 500
  xdotool windowfocus --sync "$window"
  echo "$window"
}

picture() {  # window, name, [menu: an open menu shows in the window's place]
  [ "${3:-}" = menu ] || xdotool mousemove 1000 760
  sleep 0.5
  if [ "${3:-}" = menu ]; then
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$here/screenshots/$2.png"
  else
    import -window "$1" -strip "$here/screenshots/$2.png"
  fi
  echo "wrote $here/screenshots/$2.png"
}

start "$browser"
window=$(main_window)
# The first chapter, its first group and that group's first code, opened and selected.
xdotool key Home Right Down Right Down Right Down
picture "$window" main-window
# A star code found by the search: the status line names it and says how it may be used.
xdotool key ctrl+f
xdotool type --delay 20 'M14.2'
xdotool key Return Tab Tab Home
picture "$window" status-line
stop

start "$browser" first
picture "$(window_titled 'Erster Start \.\.\.')" first-start
stop

mkdir "$work/empty"
cp "$browser" "$work/empty/ordovis"
start "$work/empty/ordovis"
for _ in 1 2 3; do
  box=$(window_titled 'Datafile')
  xdotool windowfocus --sync "$box"
  xdotool key Return
  sleep 0.3
done
window=$(main_window)
picture "$window" no-data
stop

# Whether the shared files named are all there; else the picture named first is left out.
shared_files() {  # picture, files...
  local picture=$1 f
  shift
  for f in "$@"; do
    [ -f "$f" ] || { echo "no $f: $picture left out"; return 1; }
  done
}

indexed=("$shared/data/icd10gm2010/x1gma2010.zip"
         "$shared/data/icd10gm2010/icd10gm2010alpha_edv_ascii_20091030.txt")
if shared_files index-search.png "${indexed[@]}"; then
  mkdir "$work/indexed"
  cp "$browser" "$work/indexed/ordovis"
  "$build/tools/ordovis-import" --quiet -o "$work/indexed" "${indexed[@]}"
  start "$work/indexed/ordovis"
  window=$(main_window)
  xdotool key ctrl+f
  xdotool type --delay 20 'Salmonellen'
  xdotool key Return
  picture "$window" index-search
  stop
fi

editions=("$shared/data/icd10gm2014/x1gma2014-20131015.zip" "$shared/data/icd10gm2015/x1gmt2015.zip"
          "$shared/data/icd10gm2016/x1gmt2016.zip" "$shared/data/ueberleitung/x1gut2015.zip"
          "$shared/data/ueberleitung/x1gut2016.zip")
shared_files editions.png "${editions[@]}" || exit 0
mkdir "$work/kept"
cp "$browser" "$work/kept/ordovis"
"$build/tools/ordovis-import" --quiet -o "$work/kept" "${editions[@]}"
start "$work/kept/ordovis"
window=$(main_window)
# "&Ausgabe" lists 2016, 2015, 2014: the third.
xdotool key alt+a Down Down Down Return
sleep 2
xdotool key ctrl+f
xdotool type --delay 20 'A04.7'
xdotool key Return Tab Tab Home Return
sleep 0.5
xdotool key alt+a
picture "$window" editions menu
stop
