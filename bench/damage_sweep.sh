#!/usr/bin/env bash
# Imports an edition (by default the full 2015 one; with INDEX, its
# alphabetical index too), then makes many damaged copies of its database
# files (the tree's, the details and, where imported, the index) and asks
# ordovis-query about each: the tree, a search, the empty search and a
# code's details. Each answer is counted as
#   undamaged     - the same exit status and output as the undamaged copy;
#   told          - exit status 3 (unusable data) and a message on standard
#                   error;
#   WRONG         - anything else: exit 0 or 1 with another output, no
#                   message, or a crash (these are listed).
# The damage: a flipped byte, a run of 0xFF bytes, a zeroed block, a file cut
# short, a file swapped with another of the edition's or with the same file
# of another edition (the bundled sample, which has no index: there another
# of the edition's). The copies are read as by default,
# through the check against the import's manifest. VERIFY=0 reads them with
# --no-verify, so that the walk and the search meet the damage themselves:
# then a changed letter in a title, which no structure shows, is WRONG.
#
# usage: bench/damage_sweep.sh [BUILD_DIR] [EDITION_DIR]
#   BUILD_DIR    a build folder with tools/ordovis-import and tools/ordovis-query
#                (default: build)
#   EDITION_DIR  the edition's folder or archive (default: ../shared/data/icd10gm2015)
#   COPIES=N     damaged copies (default 300); SEED=N the random seed (default 1)
#   INDEX=FILE   the edition's alphabetical index, imported with it (e.g. with
#                ../shared/data/icd10gm2010 its icd10gm2010alpha_edv_ascii_20091030.txt)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
edition=${2:-$root/../shared/data/icd10gm2015}
copies=${COPIES:-300}
RANDOM=${SEED:-1}
import=$build/tools/ordovis-import
query=$build/tools/ordovis-query
verify_option=
[ "${VERIFY:-1}" = 0 ] && verify_option=--no-verify

for tool in "$import" "$query"; do
  [ -x "$tool" ] || { echo "damage_sweep: $tool not found; build first" >&2; exit 2; }
done
[ -e "$edition" ] || { echo "damage_sweep: no edition at $edition" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/whole" "$work/other" "$work/copy"
"$import" --quiet -o "$work/whole" "$edition" ${INDEX:+"$INDEX"}
"$import" --quiet -o "$work/other" "$root/data/sample"
files=()
for f in "$work/whole"/data*.dat "$work/whole"/data*.ndx; do files+=("$(basename "$f")"); done
commands=("--tree" "--search diabetes" "--search ''" "--info E11.9")

ask() {  # folder, command index; sets status, writes $work/out and $work/err
  local c=${commands[$2]}
  status=0
  eval "timeout 20 \"\$query\" --data \"\$1\" $verify_option $c" >"$work/out" 2>"$work/err" ||
    status=$?
}

for i in "${!commands[@]}"; do
  ask "$work/whole" "$i"
  cp "$work/out" "$work/whole-out-$i"
  echo "$status" >"$work/whole-status-$i"
done

random_below() {  # n: a random number in [0, n), also for n above 32768
  echo $(((RANDOM * 32768 + RANDOM) % $1))
}

# Damages one file of the copy; prints what was done.
damage() {
  local f=${files[$((RANDOM % ${#files[@]}))]}
  local path=$work/copy/$f size at n
  size=$(stat -c %s "$path")
  case $((RANDOM % 6)) in
    0)
      at=$(random_below "$size")
      printf "$(printf '\\%03o' $((($(od -An -tu1 -j "$at" -N1 "$path") ^ (1 << (RANDOM % 8))))))" |
        dd of="$path" bs=1 seek="$at" conv=notrunc status=none
      echo "$f: bit flipped at $at" ;;
    1)
      at=$(random_below "$size"); n=$((1 + RANDOM % 64))
      head -c "$n" /dev/zero | tr '\0' '\377' | dd of="$path" bs=1 seek="$at" conv=notrunc status=none
      echo "$f: $n bytes 0xFF at $at" ;;
    2)
      at=$(random_below "$size"); n=$((1 << (4 + RANDOM % 6)))
      head -c "$n" /dev/zero | dd of="$path" bs=1 seek="$at" conv=notrunc status=none
      echo "$f: $n bytes zeroed at $at" ;;
    3)
      at=$(random_below "$size")
      truncate -s "$at" "$path"
      echo "$f: cut at $at of $size" ;;
    4)
      local g=$f
      while [ "$g" = "$f" ]; do g=${files[$((RANDOM % ${#files[@]}))]}; done
      cp "$work/whole/$g" "$path"
      echo "$f: replaced by $g" ;;
    5)
      local g=$f
      while [ ! -e "$work/other/$g" ]; do g=${files[$((RANDOM % ${#files[@]}))]}; done
      cp "$work/other/$g" "$path"
      echo "$f: the sample's $g" ;;
  esac
}

undamaged=0 told=0 wrong=0
for ((copy = 0; copy < copies; copy++)); do
  # The folder's own files: beside them lie the kept editions' folders.
  for f in "${files[@]}" ordovis.manifest; do cp "$work/whole/$f" "$work/copy/"; done
  what=$(damage)
  for i in "${!commands[@]}"; do
    ask "$work/copy" "$i"
    if [ "$status" = "$(cat "$work/whole-status-$i")" ] && cmp -s "$work/out" "$work/whole-out-$i"; then
      undamaged=$((undamaged + 1))
    elif [ "$status" = 3 ] && [ -s "$work/err" ]; then
      told=$((told + 1))
    else
      wrong=$((wrong + 1))
      echo "WRONG: $what; ${commands[$i]}: exit $status, $(wc -l <"$work/out") lines," \
        "stderr: $(head -c 200 "$work/err")"
    fi
  done
done

echo "$copies damaged copies of $edition${INDEX:+ with $INDEX} (${#files[@]} files)," \
  "${#commands[@]} commands each" \
  "(ordovis-query ${verify_option:-with the manifest check}):"
echo "  undamaged output:        $undamaged"
echo "  non-zero + message:      $told"
echo "  WRONG:                   $wrong"
[ "$wrong" = 0 ]
