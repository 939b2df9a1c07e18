#!/usr/bin/env bash
# Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<harness>/:
# the bundled sample classification imported with ordovis-import, a cut-down
# copy of the full 2015 edition's import (its first records written afresh,
# so every seed stays a few KB), database files of every revision letter,
# index shapes the classification does not make, invented text lines (the
# edition's files, the alphabetical index's and a transition's), the
# invented sample in ZIP archives as the editions were published, and
# journals and a manifest of an interrupted import beside it.
#
#   fuzz/make-corpus.sh [BUILD_DIR]
#
# BUILD_DIR is a fuzz build (default build-fuzz) holding ordovis-import and
# make_fuzz_seeds. The full edition is looked for in $ORDOVIS_SHARED_DIR or
# ../shared beside the checkout; without it only the other seeds are made.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-fuzz}" && pwd)
shared=${ORDOVIS_SHARED_DIR:-$root/../shared}
edition=$shared/data/icd10gm2015

work=$(mktemp -d /tmp/ordovis-corpus-XXXXXX)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1

mkdir "$work/sample"
"$build/tools/ordovis-import" --quiet -o "$work/sample" "$root/data/sample"
args=("$work/seeds" "$work/sample")
if [ -d "$edition" ]; then
  mkdir "$work/full"
  "$build/tools/ordovis-import" --quiet -o "$work/full" "$edition"
  args+=("$work/full")
else
  echo "make-corpus: no full edition at $edition; its seeds are left out" >&2
fi
"$build/fuzz/make_fuzz_seeds" "${args[@]}"

rm -rf "$root/fuzz/corpus"
mv "$work/seeds" "$root/fuzz/corpus"
du -sh "$root/fuzz/corpus"/* | sed 's|'"$root"'/||'
