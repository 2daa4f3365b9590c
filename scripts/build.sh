#!/usr/bin/env bash
# Configures and builds the program into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORV_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
