#!/usr/bin/env bash
# Times torv-filter against dd bs=1M of the same log (the cost of reading and
# writing the file once in user space), warm cache, held to one processor, to
# two, and on all of them (the program uses at most eight threads). Each case
# runs as pairs (dd, then the case, on the same processors); a row gives the
# median seconds of each, the median of the pairs' ratios and the largest
# peak resident memory. Every case runs on two mixes of packets at two sizes;
# the growth column is the time at the larger size over the time at the
# smaller one. Then the same for the adversarial shapes.
# Prints the tables and writes every row to bench/results.csv.
#   bash bench/run.sh [--quick] [--runs N] [--cpus A,B]
#   bash bench/run.sh --huge [MB]   memory of a save and of renders of one
#                                   log of MB (4096), and the window offscreen
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=(200 800)
runs=5
cpus=""
huge=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) sizes=(20 80) ;;
    --huge) huge=4096; if [[ ${2:-} =~ ^[0-9]+$ ]]; then huge=$2; shift; fi ;;
    --runs) runs=$2; shift ;;
    --cpus) cpus=$2; shift ;;
    *) echo "usage: bench/run.sh [--quick] [--runs N] [--cpus A,B] | --huge [MB]" >&2; exit 2 ;;
  esac
  shift
done
command -v /usr/bin/time >/dev/null || { echo "bench needs GNU time (apt-get install time)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "bench needs taskset (util-linux)" >&2; exit 1; }
began=$(date +%s)
work=$(mktemp -d -p "${TMPDIR:-/tmp}" torv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A new log is still dirty in the page cache; left so, the kernel may start
# writing it out during some later run and slow that run down. Write it out
# once, then read it into the cache.
settle() {
  sync
  cat "$1" > /dev/null
}

if [ -n "$huge" ]; then
  # One large log: the peak memory of each pass (the pages of a render
  # included) and the window offscreen: its memory above its idle size and the
  # time to show pages all through the log.
  cmake -S . -B build-bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORV_TESTS=OFF >/dev/null
  cmake --build build-bench-gui --target torv-filter torv-gen-log torv-window-bench >/dev/null
  g=build-bench-gui
  log=$work/huge.log
  $g/torv-gen-log --mix bench --seed 7 --mb "$huge" -o "$log"
  settle "$log"
  echo "one log of $huge MB, $(nproc) processors:"
  for c in save-start save-masked render-chat render-event render-privacy render-name; do
    case $c in
      save-start) cmd=($g/torv-filter save "$log" -o "$work/out") ;;
      save-masked) cmd=($g/torv-filter save "$log" --off privacy,own-name -o "$work/out") ;;
      render-*) cmd=($g/torv-filter render "$log" --view "${c#render-}") ;;
    esac
    rm -f "$work/out"
    start=$(date +%s%N)
    /usr/bin/time -o "$work/rss" -f "%M" "${cmd[@]}" >/dev/null 2>&1
    end=$(date +%s%N)
    printf '  %-15s %7.2f s  peak RSS %5d MB\n' "$c" "$(awk -v a="$start" -v b="$end" 'BEGIN {print (b - a) / 1e9}')" \
      "$(( $(tail -n 1 "$work/rss") / 1024 ))"
  done
  rm -f "$work/out"
  QT_QPA_PLATFORM=offscreen $g/torv-window-bench "$log" 2>/dev/null
  exit 0
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORV_TESTS=OFF -DTORV_GUI=OFF >/dev/null
cmake --build build-bench >/dev/null
f=build-bench/torv-filter
csv=bench/results.csv

# The processors of the one- and two-processor rows: the last two this shell
# may use, unless --cpus names them.
if [ -z "$cpus" ]; then
  mine=($(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{if (NF == 2) for (i = $1; i <= $2; i++) print i; else print $1}'))
  n=${#mine[@]}
  if [ "$n" -ge 2 ]; then cpus="${mine[n - 2]},${mine[n - 1]}"; else cpus="${mine[0]}"; fi
fi
one=${cpus%%,*}
rows=("1:$one")
[ "$cpus" != "$one" ] && rows+=("2:$cpus")
rows+=("all:")
all_cpus=$(nproc)

# seconds of one run of a command held to CPUS (free when empty); the peak
# RSS (KB) goes to $work/rss. A failing command ends the benchmark.
timed() {
  local set=$1 start end pin=()
  shift
  [ -n "$set" ] && pin=(taskset -c "$set")
  rm -f "$work/out"
  start=$(date +%s%N)
  if ! /usr/bin/time -o "$work/rss" -f "%M" "${pin[@]}" "$@" >/dev/null 2>"$work/err"; then
    echo "failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  fi
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", (b - a) / 1e9}'
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

echo "log,case,cores,size_mb,median_s,dd_median_s,ratio_to_dd,peak_rss_mb,growth" > "$csv"
declare -A secs

# One row: LOG-NAME CASE CORES-LABEL CPUS SIZE LOG-FILE command...
run_row() {
  local name=$1 c=$2 label=$3 set=$4 mb=$5 log=$6
  shift 6
  local t=() d=() r=() rss=0 a b k
  for ((i = 0; i < runs; i++)); do
    a=$(timed "$set" dd if="$log" of="$work/out" bs=1M)
    b=$(timed "$set" "$@")
    k=$(tail -n 1 "$work/rss")
    [ "$k" -gt "$rss" ] && rss=$k
    t+=("$b")
    d+=("$a")
    r+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", (a > 0 ? b / a : 0)}')")
  done
  local ms md mr growth=""
  ms=$(median "${t[@]}")
  md=$(median "${d[@]}")
  mr=$(median "${r[@]}")
  secs[$name,$c,$label,$mb]=$ms
  local small=${secs[$name,$c,$label,${sizes[0]}]:-}
  if [ "$mb" != "${sizes[0]}" ] && [ -n "$small" ]; then
    growth=$(awk -v a="$small" -v b="$ms" 'BEGIN {if (a > 0) printf "%.2f", b / a; else print "n/a"}')
  fi
  echo "$name,$c,$label,$mb,$ms,$md,$mr,$((rss / 1024)),$growth" >> "$csv"
  rm -f "$work/out"
}

command_of() {  # CASE LOG -> sets cmd
  case $1 in
    save-start) cmd=("$f" save "$2" -o "$work/out") ;;
    save-masked) cmd=("$f" save "$2" --off privacy,own-name -o "$work/out") ;;
    render-*) cmd=("$f" render "$2" --view "${1#render-}") ;;
  esac
}

cases=(save-start save-masked render-chat render-event render-privacy render-name)
for mix in bench full; do
  for mb in "${sizes[@]}"; do
    log=$work/$mix-$mb.log
    build-bench/torv-gen-log --mix "$mix" --seed 7 --mb "$mb" -o "$log"
    settle "$log"
    for row in "${rows[@]}"; do
      for c in "${cases[@]}"; do
        command_of "$c" "$log"
        run_row "$mix" "$c" "${row%%:*}" "${row#*:}" "$mb" "$log" "${cmd[@]}"
      done
    done
    rm -f "$log"
  done
done

# Adversarial shapes at two sizes. One huge line stays under the line limit;
# long-lines is eight lines of an eighth of the log each among ordinary lines,
# whose peak memory above an ordinary log's is the cost of a long line.
shape_cases=(save-start save-masked render-chat)
for shape in huge-line long-lines many-ids tiny-lines; do
  shape_sizes=("${sizes[@]}")
  [ "$shape" = huge-line ] && shape_sizes=($((sizes[0] / 16)) $((sizes[0] / 4)))
  [ "$shape" = long-lines ] && shape_sizes=($((sizes[0] / 4)) ${sizes[0]})
  for mb in "${shape_sizes[@]}"; do
    log=$work/$shape-$mb.log
    build-bench/torv-gen-log --shape "$shape" --seed 7 --mb "$mb" -o "$log"
    settle "$log"
    for row in "${rows[@]}"; do
      for c in "${shape_cases[@]}"; do
        command_of "$c" "$log"
        run_row "$shape" "$c" "${row%%:*}" "${row#*:}" "$mb" "$log" "${cmd[@]}"
      done
    done
    rm -f "$log"
  done
  # growth of a shape compares its two sizes
  if [ "$shape" = huge-line ] || [ "$shape" = long-lines ]; then
    awk -F, -v s="$shape" -v a="${shape_sizes[0]}" -v b="${shape_sizes[1]}" 'BEGIN {OFS = ","}
      $1 == s && $4 == a {t[$2 "," $3] = $5}
      {if ($1 == s && $4 == b && t[$2 "," $3] > 0) $9 = sprintf("%.2f", $5 / t[$2 "," $3]); print}' \
      "$csv" > "$work/csv" && cp "$work/csv" "$csv"
  fi
done

# The tables: time / dd per case and processor count, then seconds, memory
# and growth.
awk -F, -v all="$all_cpus" '
  NR == 1 {next}
  {key = $1 " " $4 " MB"; c = $2; if (!(key in seen)) {seen[key] = 1; logs[++nl] = key}
   if (!((key, c) in cs)) {cs[key, c] = 1; cl[key, ++nc[key]] = c}
   ratio[key, c, $3] = $7; rss[key, c, $3] = $8; s[key, c, $3] = $5; g[key, c, $3] = $9}
  END {
    print "time / dd (medians of the paired runs; all = " (all < 8 ? all : 8) " threads on " all " processors)"
    printf "| %-30s | %-14s | %7s | %7s | %7s | %-22s | %-20s |\n", "log", "case", "1 core", "2 cores", "all", "seconds 1 / 2 / all", "peak RSS MB 1 / 2 / all"
    for (i = 1; i <= nl; i++) {
      k = logs[i]
      for (j = 1; j <= nc[k]; j++) {
        c = cl[k, j]
        printf "| %-30s | %-14s | %7s | %7s | %7s | %-22s | %-20s |\n", k, c, ratio[k, c, 1], ratio[k, c, 2], ratio[k, c, "all"],
          s[k, c, 1] " / " s[k, c, 2] " / " s[k, c, "all"], rss[k, c, 1] " / " rss[k, c, 2] " / " rss[k, c, "all"]
      }
    }
  }' "$csv"
echo
echo "growth (time at the larger size over the smaller; sizes x4):"
awk -F, 'NR > 1 && $9 != "" {printf "  %-12s %-14s %-4s %5s MB: %s\n", $1, $2, $3, $4, $9}' "$csv"
echo "($(nproc) processors, one-processor rows on $one, two on $cpus; $(date -u +%Y-%m-%d); took $(( $(date +%s) - began )) s)"
