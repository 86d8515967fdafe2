#!/usr/bin/env bash
# Start-up of the real program under Xvfb, its sound to a PulseAudio null
# sink: time from launch to the main window shown (median of RUNS runs) and
# the peak resident memory at that moment. Prints the figures.
# Usage: demarrage.sh PROGRAM [RUNS]
set -euo pipefail
APP=$1
RUNS=${2:-7}
source "$(dirname "$0")/../../tests/e2e/serveurs.sh"
serveurs_demarre 1024x768

temps=() ; memoires=()
for ((i = 0; i < RUNS; i++)); do
  debut=$(date +%s%N)
  "$APP" >/dev/null 2>&1 &
  APP_PID=$!
  attend 20 une_fenetre || { echo "run $i: no window"; exit 1; }
  fin=$(date +%s%N)
  memoires+=("$(awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status")")
  temps+=("$(( (fin - debut) / 1000000 ))")
  arrete_pid "$APP_PID"; APP_PID=""
done
mediane() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "start-up to window shown, $RUNS runs (ms): ${temps[*]}"
echo "median start-up: $(mediane "${temps[@]}") ms"
echo "peak RSS at window shown: median $(( $(mediane "${memoires[@]}") / 1024 )) MB, max $(( $(printf '%s\n' "${memoires[@]}" | sort -n | tail -n1) / 1024 )) MB"
