#!/usr/bin/env bash
# The command line's conventions: exit codes, stderr, options, output format.
set -u
src=$1
f=$TORV_FILTER
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pass=0
fail=0
check() {  # name, expected, actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"; fi
}

printf 'x a:12000 y 000403E8014100020000\r\nq b:-7 r 0002FFFF\r\n\r\n' > "$tmp/cap.txt"

out=$("$f" packets "$tmp/cap.txt" 2>"$tmp/err"); code=$?
check "packets output" $'1\t12000\t1000\t03E80141\n1\t12000\t0\t0000\n2\t-7\t-1\tFFFF' "$out"
check "packets exit" 0 "$code"
check "packets problems on stderr" "line 3: fewer than three spaces; line passed over" "$(cat "$tmp/err")"

"$f" packets >/dev/null 2>"$tmp/err"; check "missing LOG is a usage error" 2 $?
check "usage error names it" 1 "$(wc -l < "$tmp/err")"
"$f" packets "$tmp/none.txt" >/dev/null 2>"$tmp/err"; check "unreadable log" 1 $?
check "file error names the path" 1 "$(grep -c "none.txt" "$tmp/err")"
"$f" --help | grep -q "usage:"; check "--help" 0 $?
check "--version" "torv-filter $TORV_VERSION" "$("$f" --version)"
check "--version before a command" "torv-filter $TORV_VERSION" "$("$f" save --version 2>&1)"
"$f" save --off bogus "$tmp/cap.txt" 2>"$tmp/err"; check "unknown box" 2 $?
grep -q "bogus" "$tmp/err"; check "unknown box named" 0 $?

out=$("$f" save --off " open , 5" --off=privacy "$tmp/cap.txt" 2>/dev/null)
check "save message" "$tmp/cap-filtered.txtを保存しました" "$out"
check "save removed open chat sent" $'x a:12000 y 00020000\r\nq b:-7 r 0002FFFF\r\n.' "$(cat "$tmp/cap-filtered.txt"; echo .)"
mkdir -p "$tmp/logs.old"
cp "$tmp/cap.txt" "$tmp/logs.old/capture"
out=$("$f" save "$tmp/logs.old/capture" 2>/dev/null)
check "dot in a folder name" "$tmp/logs.old/capture-filteredを保存しました" "$out"
out=$("$f" save "$tmp/cap.txt" -o "$tmp/other.log" 2>/dev/null); check "-o" "$tmp/other.logを保存しました" "$out"
"$f" save "$tmp/cap.txt" -o "$tmp/no/such/dir.log" 2>"$tmp/err"; check "unwritable target" 1 $?

"$f" render "$tmp/cap.txt" --page 2 >/dev/null 2>&1; check "page out of range" 2 $?
out=$("$f" render "$tmp/cap.txt" 2>/dev/null)
check "render page" "$(printf '%s\r\n\r\n s (オ) 不明 : A\r\n' "$tmp/cap.txt")" "$out"
"$f" render "$tmp/cap.txt" --view nope >/dev/null 2>&1; check "unknown view" 2 $?

for v in chat event privacy name; do
  "$f" render "$src/data/sample.log" --view $v > "$tmp/$v.txt" 2>/dev/null; check "sample renders in $v" 0 $?
done
check "sample chat has lines" 1 "$([ "$(wc -l < "$tmp/chat.txt")" -gt 20 ] && echo 1)"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
