#!/usr/bin/env bash
# Measures the browser with the full 2015 edition on a private Xvfb:
#   - start: from starting the browser (welcome dialog already shown once) to the server mapping its
#     main window, which happens only after the databases are opened and checked and the tree shows
#     its chapters (the levels below are made when first opened); the map is seen by a
#     client watching the root window (xev), so the figure does not depend on a polling interval;
#     with an OLD_BUILD_DIR the two browsers start in turns, on the same databases;
#   - peak memory: the resident set's high-water mark (VmHWM) after start, copy and searches;
#   - search: "diabetes" typed in the "&Suche" tab, from the Return key to the browser serving the
#     clipboard again (it does so only after the search handler has returned).
#
# A screenshot of the search is left in /tmp/ordovis-gui-bench-search.png.
#
# With KEPT=N in the environment (and no OLD_BUILD_DIR) the browser of BUILD_DIR starts in turns on
# a folder that keeps the edition alone (the import keeps it in editions/2015) and on one that keeps
# N editions (editions/2004, ...: links to the same files), to show that the start does not open
# them: it only lists them for its "Ausgabe" menu.
#
# The floor: bench/floor_window (built with the benchmarks), the least FOX program of the
# browser's shape, starts in the same rounds; each browser's start is given as a ratio of the
# medians against it, wall and CPU, which is what of the start is the browser's own.
#
# EDITION=FOLDER sets the edition (default: the 2015 edition's folder), INDEX=FILE an alphabetical
# index imported with it (its search is the same one the bench times: "diabetes").
#
# Usage: bench/gui_bench.sh [BUILD_DIR] [RUNS] [OLD_BUILD_DIR]   (default: build, 5, none)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
old_build=${3:-}
edition=${EDITION:-$root/../shared/data/icd10gm2015}
index=${INDEX:-}  # an alphabetical index imported with the edition
importer="$build/tools/ordovis-import"
kept=${KEPT:-}
browsers=("$build/app/ordovis")
[ -n "$old_build" ] && browsers+=("$old_build/app/ordovis")
[ -z "$old_build" ] && [ -n "$kept" ] && browsers+=("$build/app/ordovis")
floor="$build/bench/floor_window"
for f in "${browsers[@]}" "$importer" "$floor"; do
  [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/ordovis-gui-bench.XXXXXX)
xvfb_pid=''
xev_pid=''
app_pid=''
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xev_pid" ]; then kill "$xev_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

mkdir -p "$work/home/.foxrc/Morvane"
# Each browser on the databases its own build's import writes (with its manifest, which the
# browser checks), or, without an importer beside it, on a copy of the first one's files.
for i in "${!browsers[@]}"; do
  mkdir -p "$work/app$i"
  own_importer=$(dirname "${browsers[$i]}")/../tools/ordovis-import
  if [ -x "$own_importer" ]; then
    "$own_importer" --quiet -o "$work/app$i" "$edition" ${index:+"$index"}
  else
    cp "$work"/app0/data* "$work"/app0/ordovis.manifest "$work/app$i/"
  fi
  cp "${browsers[$i]}" "$work/app$i/ordovis"
done
if [ -z "$old_build" ] && [ -n "$kept" ]; then
  for ((y = 2004; y < 2004 + kept; y++)); do
    [ ! -e "$work/app1/editions/$y" ] || continue  # the import's own
    mkdir -p "$work/app1/editions/$y"
    ln "$work"/app0/data* "$work"/app0/ordovis.manifest "$work/app1/editions/$y/"
  done
  echo "browser 1 keeps $kept editions, browser 0 the one it shows"
fi
printf '[1.0]\nfirststart=1\n' >"$work/home/.foxrc/Morvane/Ordovis"
echo "edition: $(du -ch "$work"/app0/data* | tail -n1 | cut -f1) in its database files"

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

# Every window the server maps, with the time it was seen: "NANOSECONDS 0xWINDOW".
touch "$work/maps"
xev -root -event substructure | while read -r event rest; do
  if [ "$event" = MapNotify ]; then
    read -r line
    window=${line#*window }
    echo "${EPOCHREALTIME/./}000 ${window%%,*}" >>"$work/maps"
  fi
done &
xev_pid=$!
sleep 0.5

# Polls for the main window about every 25 milliseconds; prints its id. $1: its title, a regular
# expression (the browser's by default).
wait_main_window() {
  local id='' title=${1:-'^Morvane Ordovis 1.0$'}
  for _ in $(seq 4000); do
    id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then echo "$id"; return; fi
    sleep 0.02  # leave the processors to the browser and the X server
  done
  echo "no main window" >&2
  exit 1
}

quit_browser() {
  xdotool mousemove 1 1
  xdotool windowfocus --sync "$1" key alt+d
  sleep 0.2
  xdotool key alt+b
  wait "$app_pid" || true
  app_pid=''
}

# CPU time the browser has used so far, in milliseconds, from the scheduler's count in nanoseconds
# (the clock ticks of /proc/PID/stat are ten milliseconds): on a busy machine the wall-clock figures
# include waiting for a processor.
cpu_ms() {
  awk '{ print int($1 / 1000000) }' "/proc/$app_pid/schedstat"
}

# The time the server mapped window (decimal id), in nanoseconds.
mapped_ns() {
  local hex
  hex=$(printf '0x%x' "$1")
  for _ in $(seq 100); do
    awk -v w="$hex" '$2 == w { print $1; exit }' "$work/maps" | grep . && return
    sleep 0.01
  done
  echo "no map seen for $hex" >&2
  exit 1
}

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

declare -A start_times start_cpu
floor_times=''
floor_cpu=''
for run in $(seq "$runs"); do
  : >"$work/maps"
  t0=${EPOCHREALTIME/./}000
  HOME="$work/home" "$floor" >/dev/null 2>&1 &
  app_pid=$!
  window=$(wait_main_window '^Ordovis floor$')
  floor_times+="$(( ($(mapped_ns "$window") - t0) / 1000000 )) "
  floor_cpu+="$(cpu_ms) "
  quit_browser "$window"
  # The new browser last: its last run stays up for the searches.
  for i in $(printf '%s\n' "${!browsers[@]}" | sort -rn); do
    : >"$work/maps"  # the server gives the ids of a client that has gone to the next one
    t0=${EPOCHREALTIME/./}000
    HOME="$work/home" "$work/app$i/ordovis" >/dev/null 2>&1 &
    app_pid=$!
    window=$(wait_main_window)
    start_times[$i]+="$(( ($(mapped_ns "$window") - t0) / 1000000 )) "
    start_cpu[$i]+="$(cpu_ms) "
    if [ "$run" -lt "$runs" ] || [ "$i" != 0 ]; then quit_browser "$window"; fi
  done
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
floor_wall=$(median $floor_times)
floor_cpu_median=$(median $floor_cpu)
echo "floor: $floor"
echo "  start to main window mapped (ms wall, $runs runs): ${floor_times}median $floor_wall"
echo "  CPU time used by then (ms): ${floor_cpu}median $floor_cpu_median"
for i in "${!browsers[@]}"; do
  wall=$(median ${start_times[$i]})
  cpu=$(median ${start_cpu[$i]})
  echo "browser $i: ${browsers[$i]}"
  echo "  start to main window mapped (ms wall, $runs runs): ${start_times[$i]}median $wall"
  echo "  CPU time used by then (ms): ${start_cpu[$i]}median $cpu"
  echo "  against the floor: wall $(ratio "$wall" "$floor_wall"), CPU $(ratio "$cpu" "$floor_cpu_median")  (target <= 1.15)"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The new browser's last run stays up: take the clipboard with a chapter, then search.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 300 330 click 1 key Home ctrl+c
xclip -o -selection clipboard >/dev/null
xdotool mousemove --window "$window" 92 42 click 1
xdotool mousemove --window "$window" 250 71 click 1
xdotool type --delay 20 diabetes
search_times=()
search_cpu=()
for _ in 1 2 3; do
  t0=$(now_ms)
  c0=$(cpu_ms)
  xdotool key Return
  timeout 60 xclip -o -selection clipboard >/dev/null
  search_times+=($(( $(now_ms) - t0 )))
  search_cpu+=($(( $(cpu_ms) - c0 )))
done
echo "search \"diabetes\" (ms wall, 3 runs): ${search_times[*]}"
echo "CPU time of each search (ms): ${search_cpu[*]}"
import -window root "$work/search.png" 2>/dev/null && cp "$work/search.png" /tmp/ordovis-gui-bench-search.png
echo "peak memory: $(sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$app_pid/status")"
quit_browser "$window"
