#!/usr/bin/env bash
# Cross-builds the Windows programs into build-win/ with MinGW-w64:
# torv-packet-filter.exe (the window), torv-filter.exe and torv-gen-log.exe,
# linked statically. With --test, also builds the tests and runs them under
# Wine (the window's test on a virtual display).
set -euo pipefail
cd "$(dirname "$0")/.."
test=0
[ "${1:-}" = --test ] && test=1
jobs=${TORV_JOBS:-$(nproc)}
tests=OFF
[ $test = 1 ] && tests=ON
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTORV_WERROR=ON -DTORV_TESTS=$tests >/dev/null
cmake --build build-win -j "$jobs"
if [ $test = 1 ]; then
  (cd build-win && ctest --output-on-failure -j "$jobs")
fi
