#!/usr/bin/env bash
# Builds Ordovis twice (Release, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole test suite of both builds through CTest. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/install-deps.sh test

jobs=$(nproc)
# The run command may have left the tests and benchmarks switched off in build/.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DORDOVIS_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDOVIS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

if [ -x scripts/run-fuzzers.sh ]; then
  scripts/run-fuzzers.sh
fi
echo "All tests passed."
