#!/usr/bin/env bash
# Builds from nothing and runs every test: the suite with g++ (warnings as
# errors), the suite again with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, the engine's tests under ThreadSanitizer, the
# Windows build with its tests under Wine, then each fuzzer for a bounded
# time. After the g++ suite, the Debian package is built, checked, installed,
# run and removed (scripts/package_test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${TORV_FUZZ_SECONDS:-60}

echo "== g++ build and tests"
rm -rf build-test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DTORV_WERROR=ON
cmake --build build-test -j "$jobs"
(cd build-test && ctest --output-on-failure -j "$jobs")

echo "== Debian package: build, validate, install, run the installed programs, remove"
package_start=$SECONDS
rm -rf build-package
bash scripts/package_test.sh
echo "package stage took $((SECONDS - package_start)) s"

echo "== clang build with sanitizers and tests"
rm -rf build-asan
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTORV_WERROR=ON -DTORV_SANITIZE=ON -DTORV_FUZZ=ON
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-qt.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== clang build with ThreadSanitizer: the engine's tests (saves and renders run on threads)"
rm -rf build-tsan
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTORV_WERROR=ON -DTORV_GUI=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build build-tsan -j "$jobs" --target engine_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine_tests

echo "== Windows build (MinGW-w64) and its tests under Wine"
rm -rf build-win
TORV_JOBS=$jobs TORV_HOST_BUILD=$PWD/build-test bash scripts/build-windows.sh --test
zip=$(bash scripts/package-windows.sh | tail -n 1)
listed=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "README-ja.txt info.txt torv-filter.exe torv-packet-filter.exe " ] \
  || { echo "release zip $zip holds: $listed"; exit 1; }
echo "release zip: $zip"

echo "== fuzzers, ${fuzz_seconds}s each"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
build-asan/fuzz/fuzz_seeds "$corpus"
for target in save render codec rewrite; do
  mkdir -p "$corpus/$target" "build-asan/fuzz-findings"
  cp "$corpus"/seed-* "$corpus/$target/"
  # Earlier findings stay as regression cases.
  if [ -d "tests/fuzz-regressions/$target" ]; then cp tests/fuzz-regressions/$target/* "$corpus/$target/" 2>/dev/null || true; fi
  build-asan/fuzz/fuzz_$target -max_total_time="$fuzz_seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix=build-asan/fuzz-findings/$target- -print_final_stats=0 "$corpus/$target" 2>&1 | tail -n 3
done
echo "all test stages passed"
