#!/usr/bin/env bash
# Cross-builds the Windows programs into build-win/ with MinGW-w64:
# torv-packet-filter.exe (the window), torv-filter.exe and torv-gen-log.exe,
# linked statically. With --test, also builds the tests and runs them under
# Wine (the window's test on a virtual display), comparing with a Linux build
# of the command line (TORV_HOST_BUILD, else built in build-win-host/).
set -euo pipefail
cd "$(dirname "$0")/.."
test=0
[ "${1:-}" = --test ] && test=1
jobs=${TORV_JOBS:-$(nproc)}
tests=OFF
[ $test = 1 ] && tests=ON
host=${TORV_HOST_BUILD:-}
if [ $test = 1 ] && [ -z "$host" ]; then
  # The tests compare with the Linux command line built from the same sources.
  host=$PWD/build-win-host
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORV_GUI=OFF -DTORV_TESTS=OFF >/dev/null
  cmake --build "$host" -j "$jobs" --target torv-filter torv-gen-log
fi
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTORV_WERROR=ON -DTORV_TESTS=$tests ${host:+-DTORV_HOST_BUILD=$host} >/dev/null
cmake --build build-win -j "$jobs"
if [ $test = 1 ]; then
  (cd build-win && ctest --output-on-failure -j "$jobs")
fi
