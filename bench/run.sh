#!/usr/bin/env bash
# Times torv-filter on generated logs of three sizes against dd (the cost of
# reading and writing the file once in user space) and cp, with a warm cache.
# Prints a table and writes it as CSV to bench/results.csv.
#   bash bench/run.sh [--quick] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=(50 200 800)
runs=3
while [ $# -gt 0 ]; do
  case $1 in
    --quick) sizes=(5 20 80) ;;
    --runs) runs=$2; shift ;;
    *) echo "usage: bench/run.sh [--quick] [--runs N]" >&2; exit 2 ;;
  esac
  shift
done
command -v /usr/bin/time >/dev/null || { echo "bench needs GNU time (apt-get install time)" >&2; exit 1; }
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORV_TESTS=OFF -DTORV_GUI=OFF >/dev/null
cmake --build build-bench >/dev/null
f=build-bench/torv-filter
work=$(mktemp -d -p "${TMPDIR:-/tmp}" torv-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
csv=bench/results.csv
echo "case,size_mb,median_s,mb_per_s,ratio_to_dd,peak_rss_mb" > "$csv"

# median seconds and the largest peak RSS (MB) of $runs runs of a command
measure() {
  local times=() rss=0 start end r
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -o "$work/rss" -f "%M" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", (b - a) / 1e9}')")
    r=$(tail -n 1 "$work/rss")
    [ "$r" -gt "$rss" ] && rss=$r
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$median $((rss / 1024))"
}

declare -A secs
cases=(dd cp save-start save-masked save-chat-off render-chat render-event render-privacy render-name)
for mb in "${sizes[@]}"; do
  log=$work/log-$mb.txt
  build-bench/torv-gen-log --mix bench --seed 7 --mb "$mb" -o "$log"
  bytes=$(stat -c %s "$log")
  cat "$log" > /dev/null  # warm the cache
  for c in "${cases[@]}"; do
    out=$work/out.txt
    rm -f "$out" "$work"/log-"$mb"-filtered.txt
    case $c in
      dd) cmd=(dd if="$log" of="$out" bs=1M) ;;
      cp) cmd=(cp "$log" "$out") ;;
      save-start) cmd=("$f" save "$log" -o "$out") ;;
      save-masked) cmd=("$f" save "$log" --off privacy,own-name -o "$out") ;;
      save-chat-off) cmd=("$f" save "$log" --off open,partner,party,ring,whisper,room,job,shout,placed -o "$out") ;;
      render-*) cmd=("$f" render "$log" --view "${c#render-}") ;;
    esac
    # save refuses nothing here: the target is replaced by each run
    read -r s rss < <(measure bash -c 'rm -f "$0"; exec "$@"' "$out" "${cmd[@]}")
    secs[$c,$mb]=$s
    mbps=$(awk -v b="$bytes" -v s="$s" 'BEGIN {printf "%.0f", (s > 0 ? b / 1048576 / s : 0)}')
    ratio=$(awk -v s="$s" -v d="${secs[dd,$mb]}" 'BEGIN {printf "%.2f", (d > 0 ? s / d : 0)}')
    echo "$c,$mb,$s,$mbps,$ratio,$rss" >> "$csv"
  done
  rm -f "$log" "$work/out.txt"
done

# Adversarial shapes, one size each: no input may make a pass slower than
# linear or its memory grow with the file (beyond one line, which the line
# length limit bounds).
shape_mb=${sizes[1]}
shapes=(huge-line tiny-lines many-ids)
shape_cases=(dd save-start save-masked render-chat)
for shape in "${shapes[@]}"; do
  mb=$shape_mb
  [ "$shape" = huge-line ] && mb=$(( shape_mb < 48 ? shape_mb : 48 ))  # under the 64 MiB line limit
  log=$work/shape-$shape.txt
  build-bench/torv-gen-log --shape "$shape" --seed 7 --mb "$mb" -o "$log"
  cat "$log" > /dev/null
  for c in "${shape_cases[@]}"; do
    out=$work/out.txt
    case $c in
      dd) cmd=(dd if="$log" of="$out" bs=1M) ;;
      save-start) cmd=("$f" save "$log" -o "$out") ;;
      save-masked) cmd=("$f" save "$log" --off privacy,own-name -o "$out") ;;
      render-chat) cmd=("$f" render "$log" --view chat) ;;
    esac
    read -r s rss < <(measure bash -c 'rm -f "$0"; exec "$@"' "$out" "${cmd[@]}")
    secs[$shape-$c]=$s
    mbps=$(awk -v b="$(stat -c %s "$log")" -v s="$s" 'BEGIN {printf "%.0f", (s > 0 ? b / 1048576 / s : 0)}')
    ratio=$(awk -v s="$s" -v d="${secs[$shape-dd]}" 'BEGIN {printf "%.2f", (d > 0 ? s / d : 0)}')
    echo "$shape:$c,$mb,$s,$mbps,$ratio,$rss" >> "$csv"
  done
  rm -f "$log" "$work/out.txt"
done

first=${sizes[0]}
last=${sizes[${#sizes[@]}-1]}
printf '%-24s %8s %10s %8s %10s %12s %16s\n' case size_MB median_s MB/s time/dd peak_RSS_MB growth/size
while IFS=, read -r c mb s mbps ratio rss; do
  [ "$c" = case ] && continue
  growth=""
  if [ "$mb" = "$last" ]; then
    growth=$(awk -v a="${secs[$c,$first]}" -v b="$s" -v x="$first" -v y="$last" \
      'BEGIN {if (a > 0) printf "%.2f", (b / a) / (y / x); else print "n/a"}')
  fi
  printf '%-24s %8s %10s %8s %10s %12s %16s\n' "$c" "$mb" "$s" "$mbps" "$ratio" "$rss" "$growth"
done < "$csv"
echo "($(nproc) cores, $(date -u +%Y-%m-%d); growth/size 1.00 means time grows exactly as size)"
