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

declare -A secs first_mb
echo "case,size_mb,median_s,mb_per_s,ratio_to_dd,peak_rss_mb,growth" > "$csv"

# Times one case on one log and appends its row; growth compares with the
# case's first (smallest) log: time ratio over size ratio.
run_case() {  # name, log, size_mb, dd_name, command...
  local name=$1 log=$2 mb=$3 dd=$4 out=$work/out.txt s rss
  shift 4
  # save refuses nothing here: the target is removed before each run
  read -r s rss < <(measure bash -c 'rm -f "$0"; exec "$@"' "$out" "$@")
  secs[$name,$mb]=$s
  local mbps ratio growth=""
  mbps=$(awk -v b="$(stat -c %s "$log")" -v s="$s" 'BEGIN {printf "%.0f", (s > 0 ? b / 1048576 / s : 0)}')
  ratio=$(awk -v s="$s" -v d="${secs[$dd,$mb]}" 'BEGIN {printf "%.2f", (d > 0 ? s / d : 0)}')
  if [ -z "${first_mb[$name]:-}" ]; then
    first_mb[$name]=$mb
  else
    growth=$(awk -v a="${secs[$name,${first_mb[$name]}]}" -v b="$s" -v x="${first_mb[$name]}" -v y="$mb" \
      'BEGIN {if (a > 0) printf "%.2f", (b / a) / (y / x); else print "n/a"}')
  fi
  echo "$name,$mb,$s,$mbps,$ratio,$rss,$growth" >> "$csv"
  rm -f "$out"
}

cases=(dd cp save-start save-masked save-chat-off render-chat render-event render-privacy render-name)
for mb in "${sizes[@]}"; do
  log=$work/log-$mb.txt
  build-bench/torv-gen-log --mix bench --seed 7 --mb "$mb" -o "$log"
  cat "$log" > /dev/null  # warm the cache
  out=$work/out.txt
  for c in "${cases[@]}"; do
    case $c in
      dd) cmd=(dd if="$log" of="$out" bs=1M) ;;
      cp) cmd=(cp "$log" "$out") ;;
      save-start) cmd=("$f" save "$log" -o "$out") ;;
      save-masked) cmd=("$f" save "$log" --off privacy,own-name -o "$out") ;;
      save-chat-off) cmd=("$f" save "$log" --off open,partner,party,ring,whisper,room,job,shout,placed -o "$out") ;;
      render-*) cmd=("$f" render "$log" --view "${c#render-}") ;;
    esac
    run_case "$c" "$log" "$mb" dd "${cmd[@]}"
  done
  rm -f "$log"
done

# Adversarial shapes at two sizes: no input may make a pass grow faster than
# the file, or its memory grow with the file beyond one line (which the line
# length limit bounds). One huge line stays under that limit.
shapes=(huge-line tiny-lines many-ids)
shape_cases=(dd save-start save-masked render-chat)
for shape in "${shapes[@]}"; do
  shape_sizes=("${sizes[0]}" "${sizes[1]}")
  [ "$shape" = huge-line ] && shape_sizes=($(( sizes[1] / 16 > 0 ? sizes[1] / 16 : 1 )) $(( sizes[1] / 4 )))
  for mb in "${shape_sizes[@]}"; do
    log=$work/shape-$shape.txt
    build-bench/torv-gen-log --shape "$shape" --seed 7 --mb "$mb" -o "$log"
    cat "$log" > /dev/null
    out=$work/out.txt
    for c in "${shape_cases[@]}"; do
      case $c in
        dd) cmd=(dd if="$log" of="$out" bs=1M) ;;
        save-start) cmd=("$f" save "$log" -o "$out") ;;
        save-masked) cmd=("$f" save "$log" --off privacy,own-name -o "$out") ;;
        render-chat) cmd=("$f" render "$log" --view chat) ;;
      esac
      run_case "$shape:$c" "$log" "$mb" "$shape:dd" "${cmd[@]}"
    done
    rm -f "$log"
  done
done

printf '%-24s %8s %10s %8s %10s %12s %12s\n' case size_MB median_s MB/s time/dd peak_RSS_MB growth/size
while IFS=, read -r c mb s mbps ratio rss growth; do
  [ "$c" = case ] && continue
  printf '%-24s %8s %10s %8s %10s %12s %12s\n' "$c" "$mb" "$s" "$mbps" "$ratio" "$rss" "$growth"
done < "$csv"
echo "($(nproc) cores, $(date -u +%Y-%m-%d); growth/size: time ratio over size ratio against the case's smallest log)"
