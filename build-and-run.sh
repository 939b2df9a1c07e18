#!/usr/bin/env bash
# Builds Ordovis (Release) and starts the browser. Without an imported edition it shows the
# bundled sample classification.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORDOVIS_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/app/ordovis ]; then
  exec build/app/ordovis "$@"
fi
echo "Built everything; the browser itself is not part of this build yet."
