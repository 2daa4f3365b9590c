#!/usr/bin/env bash
# The Windows window under Wine on a virtual display: started with a log in a
# folder with a Japanese name, pictured, driven through one render and one
# save by window_driver.exe, and closed. The saved bytes must be those the
# Linux command line saves from the same log with the same box off.
#   window_test.sh WINE_RUN WINDOW.exe DRIVER.exe LINUX_TORV_FILTER SAMPLE OUT_DIR
set -euo pipefail
wine_run=$1 window=$2 driver=$3 linux_filter=$4 sample=$5 out=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ -x "$linux_filter" ] || { echo "window_test: no Linux torv-filter at $linux_filter" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/window-*.bmp "$out"/window-*.png
work=$(mktemp -d)
pids=()
cleanup() {
  "$wine_run" --end
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

folder="$work/ログ 置き場"
mkdir -p "$folder"
cp "$sample" "$folder/capture.txt"

# A display of our own; Wine's desktop process must start on it, so the
# programs of this prefix that run without one are ended first (this test runs
# alone).
if [ -z "${TORV_TEST_DISPLAY:-}" ]; then
  for n in $(seq 70 99); do [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
  Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${disp#:}" ] && break; sleep 0.1; done
  export DISPLAY=$disp
else
  export DISPLAY=$TORV_TEST_DISPLAY
fi
"$wine_run" --end

"$wine_run" "$window" "$(winpath "$folder/capture.txt")" >"$work/window.out" 2>&1 &
app=$!
pids+=($app)
status=0
"$wine_run" "$driver" "$(winpath "$out/window-start.bmp")" "$(winpath "$out/window-saved.bmp")" >"$work/said.txt" || status=$?
# The driver saw the window close; its process ends soon after, or is ended.
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && { [ $status -ne 0 ] || status=3; }
for shot in start saved; do
  [ -f "$out/window-$shot.bmp" ] && python3 "$here/bmp-to-png.py" "$out/window-$shot.bmp" "$out/window-$shot.png"
done
[ $status -eq 0 ] || { echo "window_test: the driver failed ($status)"; cat "$work/window.out"; exit 1; }

pass=0 fail=0
check() {  # name, expected, actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"; fi
}
check "save message" "$(winpath "$folder/capture-filtered.txt")を保存しました" "$(tr -d '\r' < "$work/said.txt")"
"$linux_filter" save "$folder/capture.txt" --off own-name -o "$work/linux.txt" >/dev/null 2>&1
check "saved bytes as the Linux build saves them" 0 "$(cmp -s "$folder/capture-filtered.txt" "$work/linux.txt"; echo $?)"
check "source unchanged" 0 "$(cmp -s "$sample" "$folder/capture.txt"; echo $?)"
check "no temporary file left" "capture-filtered.txt capture.txt" "$(cd "$folder" && echo *)"
check "pictures" 2 "$(ls "$out"/window-start.png "$out"/window-saved.png 2>/dev/null | wc -l)"
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
