#!/usr/bin/env bash
# Times ordovis-import on the full 2015 edition's archive against loading the same codes into
# SQLite (unzip | awk | sqlite3 .import, the yardstick), then ordovis-query --tree, the
# searches for one word ("diabetes"; also without the check against the
# import's manifest, to show what the check costs), three words ("diabetes
# mellitus niere") and a code without its dot ("E119"), the first rule
# (--phrase diabetes) and an empty search, each against `grep -ci` of the same
# text (of "diabetes" for the tree and the empty search) on the edition's code
# file in the same run, and prints the ratios. Where the shared editions 2014
# to 2016 and their transitions are there, it keeps them in one folder and
# times --history and --map across them against grep -c of the code over the
# transition files they read.
#
# usage: bench/import_query_bench.sh [BUILD_DIR] [EDITION_DIR] [OLD_BUILD_DIR]
#   BUILD_DIR      a build folder with tools/ordovis-import and tools/ordovis-query
#                  (default: build)
#   EDITION_DIR    the unpacked 2015 edition (default: ../shared/data/icd10gm2015)
#   OLD_BUILD_DIR  another build (the previous one) to time side by side: each of its
#                  commands, on its own import, in the same rounds as this build's,
#                  on a line "(old)" below this build's
# RUNS (environment) sets the number of timed runs of each command (default 30),
# taken in ROUNDS (default 5) that alternate between grep and ordovis-query, so
# that a machine that speeds up or slows down meanwhile touches both alike;
# each ratio is the median of the rounds' ratios.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
edition=${2:-$repo/../shared/data/icd10gm2015}
old_build=${3:-}
runs=${RUNS:-30}
rounds=${ROUNDS:-5}
import=$build/tools/ordovis-import
query=$build/tools/ordovis-query
codes=$edition/icd10gm2015syst_kodes.txt

for f in "$import" "$query" "$codes"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done

work=$(mktemp -d /tmp/ordovis-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
db=$work/db
mkdir "$db"

. "$repo/bench/timing.sh"

"$import" --quiet -o "$db" "$edition"
if [ -n "$old_build" ]; then
  old_import=$old_build/tools/ordovis-import
  old_query=$old_build/tools/ordovis-query
  old_db=$work/old-db
  mkdir "$old_db"
  "$old_import" --quiet -o "$old_db" "$edition"
fi
echo "edition:  $edition"
echo "codes:    $("$query" --data "$db" --search "" | wc -l) (empty search hits)"
echo "timer:    $(command -v hyperfine > /dev/null && echo hyperfine || echo date +%s%N), $runs runs in $rounds rounds"
echo

# The import from the edition's archive against the yardstick of a database load: the same
# archive's codes unpacked, cut to code and title with awk and imported into a fresh SQLite
# table, as one process, in rounds that alternate.
archive=$(find "$edition" -maxdepth 1 -name '*.zip' | sort | head -n1)
source=${archive:-$edition}
sqlite_load() {
  cat > "$work/sqlite-load.sh" <<SCRIPT
rm -f "$work/codes.sqlite" "$work/codes.tsv"
unzip -p "$archive" '*kodes*.txt' | awk -F';' '{ print \$7 "\t" \$9 }' > "$work/codes.tsv"
sqlite3 "$work/codes.sqlite" 'CREATE TABLE codes(code TEXT PRIMARY KEY, title TEXT);' \
  '.mode tabs' '.import $work/codes.tsv codes'
SCRIPT
  echo "$work/sqlite-load.sh"
}
import_runs=${IMPORT_RUNS:-10}
if [ -n "$archive" ] && command -v sqlite3 > /dev/null && command -v unzip > /dev/null; then
  load=$(sqlite_load)
  declare -a i_ms i_cpu s_ms s_cpu iw_ratio ic_ratio o_ms o_cpu ow_ratio oc_ratio
  for ((r = 0; r < rounds; r++)); do
    s_ms+=("$(median_ms "$import_runs" bash "$load")") s_cpu+=("$(cat "$work/cpu")")
    i_ms+=("$(median_ms "$import_runs" "$import" --quiet -o "$db" "$source")") i_cpu+=("$(cat "$work/cpu")")
    iw_ratio+=("$(ratio "${i_ms[-1]}" "${s_ms[-1]}")") ic_ratio+=("$(ratio "${i_cpu[-1]}" "${s_cpu[-1]}")")
    if [ -n "$old_build" ]; then
      o_ms+=("$(median_ms "$import_runs" "$old_import" --quiet -o "$old_db" "$source")")
      o_cpu+=("$(cat "$work/cpu")")
      ow_ratio+=("$(ratio "${o_ms[-1]}" "${s_ms[-1]}")") oc_ratio+=("$(ratio "${o_cpu[-1]}" "${s_cpu[-1]}")")
    fi
  done
  printf '%-48s %9s ms wall, %7s ms CPU\n' "ordovis-import (the edition's archive)" \
    "$(median "${i_ms[@]}")" "$(median "${i_cpu[@]}")"
  if [ -n "$old_build" ]; then
    printf '%-48s %9s ms wall, %7s ms CPU\n' "  (old)" "$(median "${o_ms[@]}")" \
      "$(median "${o_cpu[@]}")"
  fi
  printf '%-48s %9s ms wall, %7s ms CPU\n' "SQLite load (unzip | awk | sqlite3 .import)" \
    "$(median "${s_ms[@]}")" "$(median "${s_cpu[@]}")"
  printf '%-48s %9s wall, %10s CPU  (target <= 1.50)\n' "ratio import / SQLite load" \
    "$(median "${iw_ratio[@]}")" "$(median "${ic_ratio[@]}")"
  if [ -n "$old_build" ]; then
    printf '%-48s %9s wall, %10s CPU\n' "  (old)" "$(median "${ow_ratio[@]}")" \
      "$(median "${oc_ratio[@]}")"
  fi
else
  import_ms=$(median_ms 5 "$import" --quiet -o "$db" "$source")
  printf '%-48s %9s ms wall, %s ms CPU  (no archive or no sqlite3: no yardstick)\n' \
    "ordovis-import (full edition)" "$import_ms" "$(cat "$work/cpu")"
fi
echo

printf '%-48s %12s %12s %6s   %10s %10s %6s\n' "command" "wall" "grep wall" "ratio" \
  "CPU" "grep CPU" "ratio"
compare() {  # label, grep's text, ordovis-query's arguments
  local label=$1 word=$2; shift 2
  local -a grep_command=(grep -ci "$word" "$codes") query_command=("$query" --data "$db" "$@")
  compare_with "$label" grep_command query_command
  if [ -n "$old_build" ]; then
    local -a old_command=("$old_query" --data "$old_db" "$@")
    compare_with "  (old)" grep_command old_command
  fi
}
compare "ordovis-query --tree" diabetes --tree
for text in diabetes "diabetes mellitus niere" E119; do
  compare "ordovis-query --search '$text'" "$text" --search "$text"
done
compare "  --search diabetes, --no-verify" diabetes --no-verify --search diabetes
compare "ordovis-query --phrase diabetes" diabetes --phrase diabetes
compare "ordovis-query --search ''" diabetes --search ""

# The history and the map across kept editions, against grep -c of the code over the transition
# files they read (each transition's Umsteiger file and its two code lists), unpacked.
shared=$(dirname "$edition")
transitions=("$shared/ueberleitung/x1gut2015.zip" "$shared/ueberleitung/x1gut2016.zip")
editions=("$shared/icd10gm2014/x1gma2014-20131015.zip" "$shared/icd10gm2015/x1gmt2015.zip"
          "$shared/icd10gm2016/x1gmt2016.zip")
kept_ok=1
for f in "${transitions[@]}" "${editions[@]}"; do [ -e "$f" ] || kept_ok=0; done
if [ "$kept_ok" = 1 ] && command -v unzip > /dev/null; then
  kept=$work/kept
  mkdir "$kept" "$work/ueberleitung"
  "$import" --quiet -o "$kept" "${editions[@]}" "${transitions[@]}"
  for t in "${transitions[@]}"; do
    unzip -q -o -j "$t" 'Klassifikationsdateien/*.txt' -d "$work/ueberleitung/$(basename "$t" .zip)"
  done
  mapfile -t transition_files < <(find "$work/ueberleitung" -name '*.txt' | sort)
  compare_kept() {  # label, grep's code, ordovis-query's arguments
    local label=$1 code=$2; shift 2
    local -a grep_command=(grep -c "$code" "${transition_files[@]}")
    local -a query_command=("$query" --data "$kept" "$@")
    compare_with "$label" grep_command query_command
  }
  compare_kept "ordovis-query --history A04.70 (3 editions)" A04.70 --history A04.70
  compare_kept "ordovis-query --history E11.90 (3 editions)" E11.90 --history E11.90
  compare_kept "ordovis-query --map A04.7 2014 -> 2016" A04.7 --map A04.7 --from 2014 --to 2016
  compare_kept "ordovis-query --map A04.70 2016 -> 2014" A04.70 --map A04.70 --from 2016 --to 2014
  echo "(the history and the map against grep -c CODE over the ${#transition_files[@]} transition" \
    "files; target: <= 1.00)"
fi
echo
echo "wall: median; CPU: mean user + system time (hyperfine only); each the median of the rounds"
echo "ratio = ordovis-query / grep -ci TEXT (TEXT: the search's, else diabetes;"
echo "target for a search: <= 1.00)"
