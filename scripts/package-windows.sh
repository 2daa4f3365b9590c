#!/usr/bin/env bash
# Makes the release zip for Windows players:
#   out/torv-packet-filter-VERSION-win64.zip
# holding the window and the command line (static, nothing to install),
# info.txt and a short Japanese read-me, in one folder of the same name.
set -euo pipefail
cd "$(dirname "$0")/.."
export TZ=UTC
if [ -f build-win/CMakeCache.txt ]; then
  cmake --build build-win -j "${TORV_JOBS:-$(nproc)}" --target torv-packet-filter torv-filter
else
  bash scripts/build-windows.sh
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
[ -n "$version" ] || { echo "package-windows: no project version in build-win" >&2; exit 1; }
name=torv-packet-filter-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name" out
cp build-win/torv-packet-filter.exe build-win/torv-filter.exe "$stage/$name/"
cp data/info.txt data/windows/README-ja.txt "$stage/$name/"
# The same sources give the same zip: fixed times, sorted names, no extra fields.
stamp=$(git log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || echo 202601010000.00)
find "$stage/$name" -exec touch -t "$stamp" {} +
rm -f "out/$name.zip"
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | zip -X -q -9 "$OLDPWD/out/$name.zip" -@)
echo "out/$name.zip"
