#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage of every library) in build-fuzz and
# runs each over its seed corpus plus a bounded time. Exits non-zero on any
# finding: a crash, a sanitizer report, a leak or an input slower than the
# time-out; the input is kept in build-fuzz/findings/.
#
#   scripts/run-fuzzers.sh [SECONDS_PER_HARNESS]   (default 30)
#
# The corpus a run grows stays in build-fuzz/corpus/<harness>/ and seeds
# the next run; fuzz/make-corpus.sh rewrites the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-30}
harnesses=(database btree record parser core index source replacement transition)
build=$root/build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORDOVIS_FUZZ=ON -DORDOVIS_BUILD_APP=OFF -DORDOVIS_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings"
failed=()
for h in "${harnesses[@]}"; do
  mkdir -p "$build/corpus/$h"
  echo "== fuzz_$h: seeds, then ${seconds} s"
  # -close_fd_mask=1: the walk's console lines would flood the log.
  if ! "$build/fuzz/fuzz_$h" "$build/corpus/$h" "fuzz/corpus/$h" \
      -dict="fuzz/dict/$h.dict" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=16384 -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$h-" >"$build/fuzz_$h.log" 2>&1; then
    failed+=("$h")
    grep -E "ERROR|runtime error|==ordovis-fuzz==|SUMMARY|Test unit written" "$build/fuzz_$h.log" | head -20 || true
  fi
  grep -E "^#[0-9]+[[:space:]]+DONE" "$build/fuzz_$h.log" | tr '\n' ' ' || true
  echo
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzzers: findings in: ${failed[*]} (inputs in $build/findings/, logs in $build/fuzz_*.log)" >&2
  exit 1
fi
echo "run-fuzzers: no findings."
