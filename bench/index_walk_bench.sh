#!/usr/bin/env bash
# The budget of a search through the alphabetical index: times a plain walk
# over every entry of the index as the search makes it (build/bench/
# index_walk_bench: the file decoded and split into entries, every entry
# matched, the hits ranked) against `grep -ci TEXT` over the edition's codes
# file and the index file together, both as whole processes in the same run,
# and prints the ratios; then the steps of one walk.
#
# usage: bench/index_walk_bench.sh [BUILD_DIR] [INDEX_FILE] [CODES_FILE]
#   BUILD_DIR   a build folder with bench/index_walk_bench (default: build)
#   INDEX_FILE  default: ../shared/data/icd10gm2010/icd10gm2010alpha_edv_ascii_20091030.txt
#   CODES_FILE  default: ../shared/data/icd10gm2015/icd10gm2015syst_kodes.txt
# RUNS (default 30) and ROUNDS (default 5) as in import_query_bench.sh.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
index=${2:-$repo/../shared/data/icd10gm2010/icd10gm2010alpha_edv_ascii_20091030.txt}
codes=${3:-$repo/../shared/data/icd10gm2015/icd10gm2015syst_kodes.txt}
runs=${RUNS:-30}
rounds=${ROUNDS:-5}
walk=$build/bench/index_walk_bench

for f in "$walk" "$index" "$codes"; do
  [ -e "$f" ] || { echo "missing: $f" >&2; exit 1; }
done

work=$(mktemp -d /tmp/ordovis-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$repo/bench/timing.sh"

texts=(herzinfarkt diabetes "diabetes mellitus niere" E119 2)
echo "index:    $index ($("$walk" "$index" "" | cut -d' ' -f1) entries)"
echo "codes:    $codes"
echo "timer:    $(command -v hyperfine > /dev/null && echo hyperfine || echo date +%s%N), $runs runs in $rounds rounds"
echo
printf '%-48s %12s %12s %6s   %10s %10s %6s\n' "command" "wall" "grep wall" "ratio" \
  "CPU" "grep CPU" "ratio"
for text in "${texts[@]}"; do
  grep_command=(grep -ci "$text" "$codes" "$index")
  walk_command=("$walk" "$index" "$text")
  compare_with "index_walk_bench '$text'" grep_command walk_command
done
echo
echo "wall: median; CPU: mean user + system time (hyperfine only); each the median of the rounds"
echo "ratio = index_walk_bench / grep -ci TEXT over the codes file and the index file"
echo
echo "the steps of one walk (index_walk_bench --phases), ms, the median of $runs runs each:"
for text in "${texts[@]}"; do
  for ((i = 0; i < runs; i++)); do "$walk" --phases "$index" "$text" 2>&1 >/dev/null; done \
    > "$work/phases"
  read -ra steps < <(awk 'NR == 1 { for (f = 1; f < NF; f += 2) printf "%s ", $f; print "" }' "$work/phases")
  line=$(printf '%-26s' "'$text'")
  for ((k = 0; k < ${#steps[@]}; k++)); do
    line+=" ${steps[k]} $(median $(awk -v f=$((2 * k + 2)) '{ print $f }' "$work/phases"))"
  done
  echo "$line"
done
