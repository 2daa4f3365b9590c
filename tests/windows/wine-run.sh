#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own (the first
# argument), made on first use: offline (no Mono or Gecko asked for), quiet,
# and with the Japanese fonts the window names mapped to the IPA fonts.
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
#   wine-run.sh PREFIX --end      ends every program of the prefix
set -euo pipefail
prefix=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine=""
for w in /usr/lib/wine/wine64 /usr/lib64/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$w" ] && [ -x "$w" ]; then wine=$w; break; fi
done
[ -n "$wine" ] || { echo "wine-run.sh: Wine not found (install wine64)" >&2; exit 127; }
server=$(dirname "$wine")/wineserver
[ -x "$server" ] || server=$(command -v wineserver || echo wineserver)

export WINEPREFIX=$prefix
if [ "${1:-}" = --end ]; then
  [ -d "$prefix" ] && "$server" -k 2>/dev/null || true
  exit 0
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
# Names and arguments pass between Unix and Windows as UTF-8.
export LC_ALL=C.UTF-8

if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$prefix/.ready" ]; then
    rm -rf "$prefix"
    # Without a display, so no window shows while the prefix is made.
    env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1 || true
    # regedit reads UTF-16 files; the names are full-width Japanese.
    reg=$prefix/fonts.reg
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/fonts.reg"; } > "$reg"
    env -u DISPLAY "$wine" regedit /S "$(printf 'Z:%s' "$reg" | tr / '\\')" >/dev/null 2>&1
    "$server" -w
    touch "$prefix/.ready"
  fi
  flock -u 9
  exec 9>&-
fi
exec "$wine" "$@"
