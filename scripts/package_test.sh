#!/usr/bin/env bash
# Builds the Debian package, checks it with Debian's and freedesktop's own
# validators, installs it, runs the installed programs and removes it again.
# Needs root (or sudo) for apt-get, and the comparison build build-test/
# that scripts/test.sh makes first.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
sample=data/sample.txt

deb=$(bash scripts/package.sh | tail -n 1)
version=$(dpkg-deb -f "$deb" Version)
echo "built $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for path in usr/share/doc/torv-packet-filter/copyright usr/share/man/man1/torv-filter.1.gz \
  usr/share/man/man1/torv-packet-filter.1.gz usr/share/metainfo/ usr/share/bash-completion/completions/torv-filter; do
  grep -q "\./$path" <<<"$contents" || { echo "not in the package: $path"; exit 1; }
done

echo "-- lintian"
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "-- desktop entry, AppStream data, manual pages"
desktop-file-validate packaging/linux/torv-packet-filter.desktop
appstreamcli validate --no-net build-package/packaging/*.metainfo.xml
for page in build-package/packaging/*.1; do
  warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then echo "$page: $warnings"; exit 1; fi
done

echo "-- install"
tmp=$(mktemp -d)
remove() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq torv-packet-filter >/dev/null
  rm -rf "$tmp"
}
trap remove EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --reinstall --no-install-recommends "$deb" >/dev/null
for path in /usr/bin/torv-filter /usr/bin/torv-packet-filter /usr/share/torv-packet-filter/info.txt \
  /usr/share/applications/torv-packet-filter.desktop /usr/share/icons/hicolor/48x48/apps/torv-packet-filter.png \
  /usr/share/icons/hicolor/256x256/apps/torv-packet-filter.png; do
  [ -f "$path" ] || { echo "not installed: $path"; exit 1; }
done

echo "-- the installed programs"
out=$(/usr/bin/torv-filter --version)
[ "$out" == "torv-filter $version" ] || { echo "--version says '$out', the package is $version"; exit 1; }
cp "$sample" "$tmp/sample.txt"
/usr/bin/torv-filter save "$tmp/sample.txt" --off privacy
build-test/torv-filter save "$sample" --off privacy -o "$tmp/expected.log" >/dev/null
cmp "$tmp/sample-filtered.txt" "$tmp/expected.log"
# The window, from the menu's command, on a virtual display: it must come up
# with the sample, show the installed icon and stay up until it is closed.
cat > "$tmp/window.sh" <<'EOF'
set -e
/usr/bin/torv-packet-filter "$1" & pid=$!
wid=$(timeout 30 xdotool search --sync --pid "$pid" --name 'Torv Packet Filter' | head -n 1)
# The window's icon comes from the installed icon theme.
xprop -id "$wid" _NET_WM_ICON | grep -q CARDINAL || { echo "the window has no icon"; exit 1; }
sleep 1
kill -0 "$pid"
kill "$pid"
EOF
xvfb-run -a bash "$tmp/window.sh" "$tmp/sample.txt" 2> >(grep -v XDG_RUNTIME_DIR >&2)
echo "window came up"
offered=$(bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader torv-filter
  COMP_WORDS=(torv-filter ""); COMP_CWORD=1; COMP_LINE="torv-filter "; COMP_POINT=${#COMP_LINE}
  $(complete -p torv-filter | sed -E "s/.*-F ([^ ]+).*/\1/")
  echo "${COMPREPLY[@]}"')
for command in packets save render; do
  [[ " $offered " == *" $command "* ]] || { echo "bash does not complete $command: '$offered'"; exit 1; }
done
echo "bash completes: $offered"

echo "-- remove"
trap - EXIT
remove
if [ -e /usr/bin/torv-filter ]; then echo "torv-filter left behind"; exit 1; fi
echo "package checks passed"
