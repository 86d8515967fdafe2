#!/usr/bin/env bash
# Launches of the real program through an X server that refuses one
# connection in K, drawn at random (mandataire_x in front of Xvfb), with
# the program's sound going to a PulseAudio null sink and a private HOME:
# every launch must show the window or say the no-display line with status 1.
# CHARGE=1 adds two busy loops (both cores) for the run. Prints the machine's
# load, the counts and the refusals.
# Usage: refus_affichage.sh PROGRAM LANCEMENTS MANDATAIRE_X [RUNS] [K]
set -euo pipefail
APP=$1 LANCEMENTS=$2 MANDATAIRE=$3
RUNS=${4:-100} K=${5:-20}
source "$(dirname "$0")/../../tests/e2e/serveurs.sh"
MX_PID="" CHARGES=()
nettoie() {
  for p in "${CHARGES[@]}"; do kill "$p" 2>/dev/null || true; done
  arrete_pid "$MX_PID"
  serveurs_nettoie
}
trap nettoie EXIT
maison_privee
demarre_x 1024x768
demarre_son
n=170
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; do
  n=$((n + 1))
done
"$MANDATAIRE" "$n" "${DISPLAY#:}" "hasard:$K" 3600 >"$SRV_DIR/mx.out" 2>&1 &
MX_PID=$!
attend 5 grep -q pret "$SRV_DIR/mx.out"
if [ "${CHARGE:-0}" = 1 ]; then
  yes >/dev/null & CHARGES+=($!)
  yes >/dev/null & CHARGES+=($!)
fi
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
code=0
"$LANCEMENTS" "$RUNS" ":$n" "$APP" || code=$?
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
arrete_pid "$MX_PID"; MX_PID=""
echo "mandataire_x: $(tail -n1 "$SRV_DIR/mx.out")"
exit $code
