#!/usr/bin/env bash
# The Windows command line against the Linux one on generated logs: every
# save and every rendered page must be the same bytes, for each box set and
# view tried (pages are rendered from the same relative path, so their
# headers match too).
#   compare_linux.sh LINUX_TORV_FILTER LINUX_TORV_GEN_LOG WINDOWS_TORV_FILTER WINDOWS_TORV_GEN_LOG
set -u
abs() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
lin=$(abs "$1") lin_gen=$(abs "$2") win=$(abs "$3") win_gen=$(abs "$4")
for p in "$lin" "$lin_gen"; do [ -x "$p" ] || { echo "compare_linux: no Linux program at $p" >&2; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
pass=0 fail=0
same() {  # name, file a, file b
  if cmp -s "$2" "$3"; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL $1: $(cmp "$2" "$3" 2>&1 | head -1)"; return 1; fi
}

"$lin_gen" --seed 11 --lines 4000 -o small.txt
"$lin_gen" --seed 12 --mb 3 --mix bench -o large.txt   # read in stretches on several threads
"$lin_gen" --seed 13 --lines 3000 --lf -o lf-only.txt
"$lin_gen" --seed 14 --bytes 200000 --shape many-ids -o many-ids.txt
"$win_gen" --seed 11 --lines 4000 -o small-win.txt
same "generator" small.txt small-win.txt

boxes=("" "open,party,ring" "privacy" "own-name" "privacy,own-name" "0,1,3,4,5,6,8,11,12,13,14")
for log in small.txt large.txt lf-only.txt many-ids.txt; do
  for off in "${boxes[@]}"; do
    args=(); [ -n "$off" ] && args=(--off "$off")
    rm -f lin.out win.out
    "$lin" save "$log" "${args[@]}" -o lin.out >/dev/null 2>lin.err || echo "linux save exit $?"
    "$win" save "$log" "${args[@]}" -o win.out >/dev/null 2>win.err || echo "windows save exit $?"
    same "save $log --off '$off'" lin.out win.out
    same "save $log --off '$off' problems" lin.err win.err || { head -n 3 lin.err win.err; }
  done
done
for log in small.txt large.txt; do
  for view in chat event privacy name; do
    for off in "" "privacy,own-name"; do
      args=(); [ -n "$off" ] && args=(--off "$off")
      "$lin" render "$log" --view $view "${args[@]}" >lin.out 2>/dev/null
      "$win" render "$log" --view $view "${args[@]}" >win.out 2>/dev/null
      same "render $log --view $view --off '$off'" lin.out win.out
    done
  done
done
"$lin" render large.txt --page 2 >lin.out 2>/dev/null
"$win" render large.txt --page 2 >win.out 2>/dev/null
same "render large.txt --page 2" lin.out win.out
"$lin" packets lf-only.txt >lin.out 2>/dev/null
"$win" packets lf-only.txt >win.out 2>/dev/null
same "packets lf-only.txt" lin.out win.out
echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
