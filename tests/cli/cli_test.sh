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
(cd "$tmp" && cp cap.txt ./-dash.txt && "$f" save -o dash-out.txt -- -dash.txt >/dev/null 2>&1)
check "-- ends the options: a log named -dash.txt" 0 $?
"$f" save "$tmp/cap.txt" -o "$tmp/plain-out.txt" >/dev/null 2>&1
cmp -s "$tmp/plain-out.txt" "$tmp/dash-out.txt"; check "-- log saved like any other" 0 $?
(cd "$tmp" && "$f" render -- cap.txt --page 2 >/dev/null 2>&1); check "after --, a second argument of render is not an option" 2 $?

for v in chat event privacy name; do
  "$f" render "$src/data/sample.txt" --view $v > "$tmp/$v.txt" 2>/dev/null; check "sample renders in $v" 0 $?
done
check "sample chat has lines" 1 "$([ "$(wc -l < "$tmp/chat.txt")" -gt 20 ] && echo 1)"
bash "$src/scripts/make-sample.sh" "$TORV_GEN" "$tmp/sample.txt"
cmp -s "$tmp/sample.txt" "$src/data/sample.txt"
check "data/sample.txt is what scripts/make-sample.sh writes (run it after changing the generator)" 0 $?

# Several logs in one save: each file as a save of it alone gives, a missing
# log reported and the others still saved.
g=$TORV_GEN
mkdir -p "$tmp/batch" "$tmp/single"
for n in 1 2 3; do "$g" --seed $n --lines 400 -o "$tmp/batch/log$n.txt"; cp "$tmp/batch/log$n.txt" "$tmp/single/"; done
"$f" save "$tmp/batch/log1.txt" "$tmp/batch/gone.txt" "$tmp/batch/log2.txt" "$tmp/batch/log3.txt" --jobs 2 \
  --off privacy,own-name,party --report-json "$tmp/batch/report.json" >"$tmp/out" 2>"$tmp/err"
check "batch exit with a missing log" 1 $?
check "batch saved messages, in order" "$(printf '%s\n' "$tmp/batch/log1-filtered.txtを保存しました" \
  "$tmp/batch/log2-filtered.txtを保存しました" "$tmp/batch/log3-filtered.txtを保存しました")" "$(cat "$tmp/out")"
check "batch names the missing log" 1 "$(grep -c "gone.txt" "$tmp/err")"
for n in 1 2 3; do
  "$f" save "$tmp/single/log$n.txt" --off privacy,own-name,party >/dev/null 2>&1
  cmp -s "$tmp/batch/log$n-filtered.txt" "$tmp/single/log$n-filtered.txt"; check "batch log$n equals its single save" 0 $?
done
json=$(cat "$tmp/batch/report.json")
check "report has a row per log" 4 "$(grep -o '"source"' <<<"$json" | wc -l)"
check "missing log not ok, with its error" 1 "$(grep -c '"ok": false, "error": ".*gone.txt: No such file or directory"' <<<"$json")"
for key in target packets_read packets_written removed open partner party ring whisper room job shout placed \
    left_out replaced char_name own_name other_name ring_name castle_name garden_name signboard title body golem \
    account password emptied own_name_replaced own_name_left lines_passed_over ok error; do
  check "every row has $key" 4 "$(grep -o "\"$key\": " <<<"$json" | wc -l)"
done

# Refused before anything runs: nothing is written.
rm -f "$tmp/batch/"*-filtered.txt
"$f" save "$tmp/batch/log1.txt" "$tmp/batch/log2.txt" -o "$tmp/batch/x.txt" 2>/dev/null; check "-o with two logs" 2 $?
"$f" save "$tmp/batch/log1.txt" "$tmp/batch/log2.txt" "$tmp/batch/../batch/log1.txt" 2>"$tmp/err"
check "two logs with one target" 2 $?
cp "$tmp/batch/log2.txt" "$tmp/batch/log1-filtered.txt"
"$f" save "$tmp/batch/log1.txt" "$tmp/batch/log1-filtered.txt" >/dev/null 2>&1; check "a target that is another log" 2 $?
check "nothing saved after a refusal" "$tmp/batch/log1-filtered.txt" "$(ls "$tmp/batch/"*-filtered* )"
"$f" save "$tmp/batch/log1.txt" "$tmp/batch/log2.txt" --report-json "$tmp/batch/log2.txt" 2>/dev/null; check "a report over a log" 2 $?
cmp -s "$tmp/batch/log2.txt" "$tmp/single/log2.txt"; check "the log stays" 0 $?

# render -o writes what render prints.
"$f" render "$tmp/batch/log3.txt" --view event > "$tmp/pages.txt" 2>/dev/null
out=$("$f" render "$tmp/batch/log3.txt" --view event -o "$tmp/batch/pages.txt" --report-json "$tmp/r.json" 2>"$tmp/err")
check "render -o message" "$tmp/batch/pages.txtを保存しました" "$out"
cmp -s "$tmp/pages.txt" "$tmp/batch/pages.txt"; check "render -o bytes" 0 $?
check "render report names its target" 1 "$(grep -c "\"target\": \"$tmp/batch/pages.txt\"" "$tmp/r.json")"
"$f" render "$tmp/batch/log3.txt" --report-json "$tmp/r.json" >/dev/null 2>&1
check "render without -o has no target" 1 "$(grep -c '"target": null' "$tmp/r.json")"
"$f" render "$tmp/batch/log3.txt" -o "$tmp/batch/log3.txt" >/dev/null 2>&1; check "render -o over its log" 1 $?
"$f" save "$tmp/batch/log3.txt" --report 2>"$tmp/err" >/dev/null
check "--report table on stderr" 1 "$(grep -c '^report: ' "$tmp/err")"
"$f" save "$tmp/batch/log3.txt" 2>"$tmp/err" >/dev/null
check "no progress line when stderr is not a terminal" "" "$(cat "$tmp/err")"

# Paths in the report as UTF-8: a byte that is not becomes U+FFFD, quotes and controls escaped.
# Windows names hold neither such bytes nor quotes and tabs.
if [ -z "${TORV_TEST_WINDOWS:-}" ]; then
  odd=$(printf '%s/b\xffd"q\tz.txt' "$tmp")
  cp "$tmp/batch/log3.txt" "$odd"
  "$f" save "$odd" --report-json "$tmp/odd.json" >/dev/null 2>&1; check "odd name saved" 0 $?
  check "odd name in the report" 1 "$(grep -c "\"source\": \"$tmp/b"$'\xef\xbf\xbd''d\\"q\\tz.txt"' "$tmp/odd.json")"
fi

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
