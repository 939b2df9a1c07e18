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
# transition files they read. Then the same with the 2010 edition and its
# alphabetical index: the import of both against a SQLite load of the codes
# and the index, and the searches "diabetes", "herzinfarkt", "distale
# radiusfraktur" and "E119" against `grep -ci` over the codes file and the
# index file together.
#
# usage: bench/import_query_bench.sh [BUILD_DIR] [EDITION_DIR] [OLD_BUILD_DIR] [INDEXED_DIR]
#   BUILD_DIR      a build folder with tools/ordovis-import and tools/ordovis-query
#                  (default: build)
#   EDITION_DIR    the unpacked 2015 edition (default: ../shared/data/icd10gm2015)
#   OLD_BUILD_DIR  another build (the previous one) to time side by side: each of its
#                  commands, on its own import, in the same rounds as this build's,
#                  on a line "(old)" below this build's ("" for none)
#   INDEXED_DIR    the 2010 edition's archive and its alphabetical index
#                  (default: ../shared/data/icd10gm2010); left out when it is missing
# RUNS (environment) sets the number of timed runs of each command (default 30),
# taken in ROUNDS (default 5) that alternate between grep and ordovis-query, so
# that a machine that speeds up or slows down meanwhile touches both alike;
# each ratio is the median of the rounds' ratios.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
edition=${2:-$repo/../shared/data/icd10gm2015}
old_build=${3:-}
indexed=${4:-$repo/../shared/data/icd10gm2010}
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
# Times an import against a SQLite load, in rounds that alternate, and prints both and the
# ratio, with the old build's import of the same sources beside them: label of the import,
# label of the load, the load's script, the target ratio, the folder to import into, then the
# sources.
compare_import() {
  local import_label=$1 load_label=$2 load_script=$3 target=$4 into=$5; shift 5
  local r
  local -a i_ms i_cpu s_ms s_cpu iw_ratio ic_ratio o_ms o_cpu ow_ratio oc_ratio
  for ((r = 0; r < rounds; r++)); do
    s_ms+=("$(median_ms "$import_runs" bash "$load_script")") s_cpu+=("$(cat "$work/cpu")")
    i_ms+=("$(median_ms "$import_runs" "$import" --quiet -o "$into" "$@")")
    i_cpu+=("$(cat "$work/cpu")")
    iw_ratio+=("$(ratio "${i_ms[-1]}" "${s_ms[-1]}")") ic_ratio+=("$(ratio "${i_cpu[-1]}" "${s_cpu[-1]}")")
    if [ -n "$old_build" ]; then
      mkdir -p "$into-old"
      o_ms+=("$(median_ms "$import_runs" "$old_import" --quiet -o "$into-old" "$@")")
      o_cpu+=("$(cat "$work/cpu")")
      ow_ratio+=("$(ratio "${o_ms[-1]}" "${s_ms[-1]}")") oc_ratio+=("$(ratio "${o_cpu[-1]}" "${s_cpu[-1]}")")
    fi
  done
  printf '%-48s %9s ms wall, %7s ms CPU\n' "$import_label" "$(median "${i_ms[@]}")" \
    "$(median "${i_cpu[@]}")"
  if [ -n "$old_build" ]; then
    printf '%-48s %9s ms wall, %7s ms CPU\n' "  (old)" "$(median "${o_ms[@]}")" \
      "$(median "${o_cpu[@]}")"
  fi
  printf '%-48s %9s ms wall, %7s ms CPU\n' "$load_label" "$(median "${s_ms[@]}")" \
    "$(median "${s_cpu[@]}")"
  printf '%-48s %9s wall, %10s CPU  (target <= %s)\n' "ratio import / SQLite load" \
    "$(median "${iw_ratio[@]}")" "$(median "${ic_ratio[@]}")" "$target"
  if [ -n "$old_build" ]; then
    printf '%-48s %9s wall, %10s CPU\n' "  (old)" "$(median "${ow_ratio[@]}")" \
      "$(median "${oc_ratio[@]}")"
  fi
}
if [ -n "$archive" ] && command -v sqlite3 > /dev/null && command -v unzip > /dev/null; then
  compare_import "ordovis-import (the edition's archive)" \
    "SQLite load (unzip | awk | sqlite3 .import)" "$(sqlite_load)" 1.00 "$db" "$source"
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

# The 2010 edition with its alphabetical index (this build's alone: an older one may not
# read the index).
old_build=''
index_file=$(find "$indexed" -maxdepth 1 -name '*alpha*.txt' 2>/dev/null | sort | head -n1)
indexed_archive=$(find "$indexed" -maxdepth 1 -name '*.zip' 2>/dev/null | sort | head -n1)
if [ -z "$index_file" ] || [ -z "$indexed_archive" ] || ! command -v unzip > /dev/null; then
  echo
  echo "no edition with an alphabetical index in $indexed: its part left out"
  exit 0
fi
db5=$work/db5
mkdir "$db5"
"$import" --quiet -o "$db5" "$indexed_archive" "$index_file"
indexed_codes=$work/codes2010.txt
unzip -p "$indexed_archive" '*kodes*.txt' > "$indexed_codes"
echo
echo "edition:  $indexed_archive"
echo "index:    $index_file ($(grep -c . "$index_file") entries)"
echo

if command -v sqlite3 > /dev/null; then
  cat > "$work/sqlite-load-index.sh" <<SCRIPT
rm -f "$work/index.sqlite" "$work/codes.tsv" "$work/index.tsv"
unzip -p "$indexed_archive" '*kodes*.txt' | awk -F';' '{ print \$7 "\t" \$9 }' > "$work/codes.tsv"
awk -F';' '{ print \$1 "\t" \$2 "\t" \$3 "\t" \$4 "\t" \$5 "\t" \$6 "\t" \$7 }' \
  "$index_file" > "$work/index.tsv"
sqlite3 "$work/index.sqlite" 'CREATE TABLE codes(code TEXT PRIMARY KEY, title TEXT);' \
  'CREATE TABLE entries(kind, number, printed, primary_code, star, additional, text);' \
  '.mode tabs' '.import $work/codes.tsv codes' '.import $work/index.tsv entries'
SCRIPT
  compare_import "ordovis-import (edition and index)" "SQLite load (codes and index)" \
    "$work/sqlite-load-index.sh" 1.50 "$db5" "$indexed_archive" "$index_file"
  echo
fi

printf '%-48s %12s %12s %6s   %10s %10s %6s\n' "command (with the index)" "wall" "grep wall" \
  "ratio" "CPU" "grep CPU" "ratio"
for text in diabetes herzinfarkt "distale radiusfraktur" E119; do
  grep_command=(grep -ci "$text" "$indexed_codes" "$index_file")
  query_command=("$query" --data "$db5" --search "$text")
  compare_with "ordovis-query --search '$text'" grep_command query_command
done
echo
echo "ratio = ordovis-query / grep -ci TEXT over the codes file and the index file together"
echo "(target: <= 1.00)"
