#!/usr/bin/env bash
# Writes the bundled sample log with the generator, so that it holds no
# player's data and can be made again after the generator changes:
#   bash scripts/make-sample.sh [TORV-GEN-LOG] [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
gen=${1:-build/torv-gen-log}
out=${2:-data/sample.txt}
"$gen" --seed 1 --lines 120 -o "$out"
