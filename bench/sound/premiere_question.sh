#!/usr/bin/env bash
# The first question's rhythm under load: the program is launched LAUNCHES
# times under Xvfb, its sound going to a PulseAudio null sink (with
# module-suspend-on-idle, as desktops have it) that is recorded; the pointer
# goes onto the play button as the window shows, and ATTENTE seconds later
# (2 by default) the button is clicked without moving the pointer, or with
# TOUCHE=1 Space is pressed on it (it has the focus); the question is
# recorded, the program ends. Meanwhile (unless LOAD=0) the machine compiles
# with both cores; OCCUPE=1 adds two busy loops (`yes`), DISQUE=1 a disk
# writer (1 GiB written and synced, over and over), which is what brings out
# a sound server kept waiting. Prints each launch's stderr lines about the
# output, then the onsets of each first question against the click
# (analyse_premiere).
# With JOURNAL=0 the answers journal is kept from being written (a folder
# stands at its path: the writer stops at its first event), the case to
# compare with.
# Usage: premiere_question.sh PROGRAM ANALYSE SOURCE_DIR [LAUNCHES]
set -euo pipefail
APP=$1 ANALYSE=$2 SOURCES=$3
LAUNCHES=${4:-10}
source "$(dirname "$0")/../../tests/e2e/serveurs.sh"
CHARGE_PID="" ; DISQUE_PID="" ; REC_PID="" ; OCCUPE_PIDS=()
nettoie() {
  for p in "${OCCUPE_PIDS[@]}"; do kill -TERM "$p" 2>/dev/null; done
  [ -n "$CHARGE_PID" ] && kill -TERM -- "-$CHARGE_PID" 2>/dev/null
  [ -n "$DISQUE_PID" ] && kill -TERM -- "-$DISQUE_PID" 2>/dev/null
  arrete_pid "$REC_PID"
  serveurs_nettoie
}
trap nettoie EXIT
maison_privee
[ "${JOURNAL:-1}" = 1 ] || mkdir -p "$HOME/Solfegarium/Réponses.sqlite"
demarre_x 1024x768
demarre_son
pactl load-module module-suspend-on-idle >/dev/null

if [ "${LOAD:-1}" != 0 ]; then
  # A compile of this project with both cores, over and over, without ccache.
  set -m
  ( while :; do
      rm -rf "$SRV_DIR/charge"
      CCACHE_DISABLE=1 cmake -S "$SOURCES" -B "$SRV_DIR/charge" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null 2>&1
      cmake --build "$SRV_DIR/charge" -j2 >/dev/null 2>&1
    done ) &
  CHARGE_PID=$!
  set +m
  sleep 5
fi
if [ "${OCCUPE:-0}" = 1 ]; then
  for _ in 1 2; do yes >/dev/null & OCCUPE_PIDS+=($!); done
fi
if [ "${DISQUE:-0}" = 1 ]; then
  set -m
  ( while :; do dd if=/dev/zero of="$SRV_DIR/disque.bin" bs=1M count=1024 conv=fsync 2>/dev/null; done ) &
  DISQUE_PID=$!
  set +m
fi

parec --raw --format=float32le --rate=44100 --channels=1 --latency-msec=20 -d ci.monitor >"$SRV_DIR/son.raw" &
REC_PID=$!
sleep 1
clics=()
for ((i = 0; i < LAUNCHES; i++)); do
  "$APP" >"$SRV_DIR/app.log" 2>&1 &
  APP_PID=$!
  attend 20 une_fenetre || echec "launch $i: no window"
  fenetre=$(fenetres | head -n1)
  read -r l h x y < <(geometrie "$fenetre")
  xdotool mousemove --sync $((x + 212)) $((y + 408))
  # The play button is first in the Tab order; with the pointer inside, the window has the keys.
  if [ "${TOUCHE:-0}" = 1 ]; then sleep 0.2; xdotool key Tab; fi
  sleep "${ATTENTE:-2}"
  avant=$(date +%s%N)
  if [ "${TOUCHE:-0}" = 1 ]; then xdotool key space; else xdotool click 1; fi
  apres=$(date +%s%N)
  clics+=("$(( (avant + apres) / 2 ))")
  echo "launch $((i + 1)): the click command took $(( (apres - avant) / 1000000 )) ms"
  sleep 4
  arrete_pid "$APP_PID"; APP_PID=""
  grep -E "son:|pas de son" "$SRV_DIR/app.log" | sed "s/^/launch $((i + 1)) said: /" || true
  [ -z "${LOGS:-}" ] || cp "$SRV_DIR/app.log" "$LOGS/app$i.log"
done
sleep 0.5
kill -INT "$REC_PID"; fin=$(date +%s%N); wait "$REC_PID" || true; REC_PID=""
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$ANALYSE" "$SRV_DIR/son.raw" 44100 "$fin" "${clics[@]}"
