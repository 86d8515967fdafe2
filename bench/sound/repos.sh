#!/usr/bin/env bash
# What an idle window costs, and the first question after a long idle.
# The real program under Xvfb, its sound going to a private PulseAudio null
# sink. Prints:
#  - the process's CPU time (user + system ticks of /proc/PID/stat, 100 a
#    second) over 8 s while its audio output is still open, rendering silence
#    (what every idle second cost before the output closed when idle), scaled
#    to 10 s, and over 10 s once it has closed (from 12 s after the last sound);
#  - then, after that idle, the pointer enters the window and the play button
#    is clicked at once: the recorded onsets (aubioonset) of the A and of the
#    figure, the A's delay after the click (placed in the recording by what
#    the recorder had written then, within its 20 ms latency), the figure's
#    start after the A (1300 ms expected) and its gaps (500 ms expected);
#    and the A's delay for a second question asked with the output open.
# Usage: repos.sh PROGRAM [RUNS]
set -euo pipefail
APP=$1
TOURS=${2:-3}
source "$(dirname "$0")/../../tests/e2e/serveurs.sh"
trap serveurs_nettoie EXIT
maison_privee
demarre_x 1024x768
demarre_son
GAUCHE=$(( (1024 - 640) / 2 )); HAUT=$(( (768 - 480) / 2 ))
ms() { echo $(( $(date +%s%N) / 1000000 )); }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

for tour in $(seq 1 "$TOURS"); do
  xdotool mousemove 1000 740  # the pointer outside the window
  "$APP" >"$SRV_DIR/app.log" 2>&1 &
  APP_PID=$!
  attend 15 une_fenetre || echec "no window"
  depart=$(ms)
  sleep 1
  t0=$(ticks "$APP_PID"); sleep 8; t1=$(ticks "$APP_PID")
  ouvert=$(( (t1 - t0) * 10 / 8 ))
  # The output closes 10 s after the last sound (here: the start).
  sleep $(( 12 - ($(ms) - depart) / 1000 ))
  t0=$(ticks "$APP_PID"); sleep 10; t1=$(ticks "$APP_PID")
  ferme=$(( t1 - t0 ))

  parec --latency-msec=20 -d ci.monitor --format=s16le --channels=2 --file-format=wav "$SRV_DIR/son.wav" &
  REC_PID=$!
  sleep 0.5
  # Where the click falls in the recording: what the recorder has written by
  # then (44-byte header, 4 bytes a frame), give or take its 20 ms latency.
  clic=$(( ($(stat -c %s "$SRV_DIR/son.wav") - 44) / 4 * 1000 / 44100 ))
  xdotool mousemove --sync $((GAUCHE + 179 + 33)) $((HAUT + 375 + 33)) click 1
  sleep 4
  # The question again (the replay button) with the output open, for comparison.
  xdotool mousemove --sync $((GAUCHE + 16 + 33)) $((HAUT + 376 + 33))
  clic2=$(( ($(stat -c %s "$SRV_DIR/son.wav") - 44) / 4 * 1000 / 44100 ))
  xdotool click 1
  sleep 3.5
  arrete_pid "$REC_PID"
  arrete_pid "$APP_PID"; APP_PID=""
  mapfile -t onsets < <(aubioonset -i "$SRV_DIR/son.wav" -t 0.5 -M 0.2 | awk '{printf "%d\n", $1 * 1000}')
  [ "${#onsets[@]}" -ge 5 ] || { echo "run $tour: only ${#onsets[@]} onsets: ${onsets[*]-}"; continue; }
  la=${onsets[0]}
  ecarts=""
  for k in 2 3 4; do ecarts+="$(( onsets[k] - onsets[k - 1] )) "; done
  echo "run $tour: idle CPU over 10 s: output open $ouvert ticks ($(awk "BEGIN {printf \"%.1f\", $ouvert / 10}") % of a core), closed $ferme ticks ($(awk "BEGIN {printf \"%.1f\", $ferme / 10}") %)"
  echo "        after the idle: A $(( la - clic )) ms after the click; figure $(( onsets[1] - la )) ms after the A; gaps ${ecarts}ms"
  for o in "${onsets[@]}"; do [ "$o" -gt "$clic2" ] && { echo "        output open:    A $(( o - clic2 )) ms after the click"; break; }; done
  echo "        (onsets ${onsets[*]} ms; clicks at $clic and $clic2 ms)"
done
