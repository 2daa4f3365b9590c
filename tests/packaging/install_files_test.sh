#!/usr/bin/env bash
# The manual pages and the bash completion against what torv-filter --help
# says: every command and option of --help is documented and completed, and
# the pages format without a warning.
# Arguments: the folder of the configured pages, the folder of the completion.
set -u
pages=$1
completion=$2/torv-filter.bash-completion
f=$TORV_FILTER
pass=0
fail=0
check() {  # name, condition result (0 = holds), detail
  if [ "$2" -eq 0 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); printf 'FAIL %s\n  %s\n' "$1" "$3"; fi
}
command -v man >/dev/null || { echo "man is missing (bash scripts/setup.sh installs man-db)"; exit 1; }
export LC_ALL=C.UTF-8 MANWIDTH=200

help=$("$f" --help)
# Options as --help writes them: after a space, a bracket, a bar or a comma.
options=$(grep -oE '(^|[][ |,(])--?[a-z][a-z-]*' <<<"$help" | sed -E 's/^[][ |,(]//' | sort -u)
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | grep -oE '^  [a-z]+ LOG' | awk '{print $1}')
views=$(grep -oE -- '--view [a-z|]+' <<<"$help" | head -n 1 | cut -d' ' -f2 | tr '|' ' ')
boxes=$(grep -oE '[a-z-]+ \([0-9]+\)' <<<"$help" | awk '{print $1}')
check "--help lists options" "$([ "$(wc -w <<<"$options")" -ge 5 ]; echo $?)" "found: $options"
check "--help lists three commands" "$([ "$(wc -w <<<"$commands")" -eq 3 ]; echo $?)" "found: $commands"
check "--help lists four views" "$([ "$(wc -w <<<"$views")" -eq 4 ]; echo $?)" "found: $views"
check "--help lists eleven boxes" "$([ "$(wc -w <<<"$boxes")" -eq 11 ]; echo $?)" "found: $boxes"

for page in "$pages"/*.1; do
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  check "$(basename "$page") formats without warnings" "$([ -z "$warnings" ]; echo $?)" "$warnings"
done

manual=$(man -l "$pages/torv-filter.1" 2>/dev/null)
section() { awk -v s="$1" '/^[A-Z]/ { on = ($0 == s) } on' <<<"$manual"; }
names() {  # section, words
  local name=$1 text; text=$(section "$1"); shift
  for word in "$@"; do
    grep -qE -- "(^|[^a-z-])$word([^a-z-]|$)" <<<"$text"
    check "the manual page's $name names $word" $? "add $word to packaging/linux/torv-filter.1.in"
  done
}
names OPTIONS $options
names COMMANDS $commands
names OPTIONS $views
names BOXES $boxes
# Every problem line torv-filter writes, its figures aside, is described.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'abc\r\nx a:1 y 00030041428000\r\nx a:99999 y 00020000\r\nx a:1 y %s\r\nx a:1 y 0004AB\r\n' \
  "$(printf '00020000%.0s' 1 2 3 4 5)" > "$tmp/broken.txt"
problems=$("$f" packets "$tmp/broken.txt" --max-line 40 2>&1 >/dev/null | sed -E 's/^line [0-9]+: //')
check "the broken log gives five problems" "$([ "$(wc -l <<<"$problems")" -eq 5 ]; echo $?)" "$problems"
diagnostics=$(section DIAGNOSTICS | tr -s ' \n' '  ')
while IFS= read -r problem; do
  pattern=$(sed -E 's/[][\.*^$(){}+?|]/\\&/g; s/-?[0-9A-F]{2,}|-?[0-9]+/[-A-Z0-9.]+/g' <<<"$problem")
  grep -qE -- "$pattern" <<<"$diagnostics"
  check "the manual page's DIAGNOSTICS describe '$problem'" $? "pattern: $pattern"
done <<<"$problems"

for section in SYNOPSIS COMMANDS OPTIONS "EXIT STATUS" DIAGNOSTICS EXAMPLES; do
  grep -q "^$section" <<<"$manual"; check "the manual page has $section" $? ""
done

# What bash offers for the words typed so far; the last word is the one completed.
complete_words() {
  bash --norc -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _torv_filter
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
offered=$(complete_words torv-filter "")
for c in $commands --help --version; do
  grep -qx -- "$c" <<<"$offered"; check "completes command $c" $? "offered: $(echo $offered)"
done
offered_options=$(for c in $commands; do complete_words torv-filter "$c" -; done | sort -u)
for o in $options; do
  grep -qx -- "$o" <<<"$offered_options"; check "completes option $o" $? "add $o to packaging/linux/torv-filter.bash-completion"
done
for v in $views; do
  grep -qx "$v" <<<"$(complete_words torv-filter render --view "")"; check "completes view $v" $? ""
done
for b in $boxes; do
  grep -qx "$b" <<<"$(complete_words torv-filter save --off "")"; check "completes box $b" $? ""
done
check "completes the last item of a box list" \
  "$([ "$(complete_words torv-filter save --off party,ri)" == "party,ring" ]; echo $?)" \
  "offered: $(complete_words torv-filter save --off party,ri)"
check "completes a value joined with =" \
  "$([ "$(complete_words torv-filter render --view = ev)" == "event" ]; echo $?)" \
  "offered: $(complete_words torv-filter render --view = ev)"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
