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
# Unless REPONSE=0, 4.5 s after each question's click (its figure has ended)
# the first answer button is clicked: the success or failure figure is timed
# against that click as the A is against its own. BORNE (ms, 40 unless set)
# and BORNE_REPONSE (the same) are the bounds the analysis counts the A's and
# the answer's delays against. LOGS=DIR keeps each launch's stderr there, and
# the recording (son.raw) with its marks (marques.txt) to analyse again.
# With GEL=N the sound server is stopped (SIGSTOP) 0.7 s into each question,
# while its figure sounds, for N seconds and let go; the recording must then
# stay silent (nothing stale plays) until, 1 s later, the question is asked
# again (the replay button, clicked), which is analysed as the launch.
# Each launch also prints the program's peak memory (VmHWM) as it is ended,
# with how long after its start.
# APPUI=MS holds each click's button down MS ms before its release (0 unless
# set: pressed and released at once), as a person does (50-150 ms); the
# click's moment is then its release, which plays.
# SOUNDFONT=PATH: the program sees PATH in place of default-GM.sf2's file, in a
# private mount namespace of its own (the system's alternative is untouched).
# With JOURNAL=0 the answers journal is kept from being written (a folder
# stands at its path: the writer stops at its first event), the case to
# compare with.
# With SERVEUR=pipewire the sound goes to PipeWire's PulseAudio server
# instead (tests/e2e/serveurs.sh; its own session manager suspends idle
# sinks). Its null sink never plays the time its graph stood stopped: with
# GEL the recording lacks those seconds, and everything before a stop is
# placed that much early (its reference click is then outside the recording
# or unheard): only what follows the last stop is placed right, so run GEL
# there one launch at a time (controles.sh does).
# The recording's placement on the clock is calibrated: before the first
# launch, after each one and between each question and its answer,
# clic_reference (found beside ANALYSE) plays a
# burst whose instant at the sink it knows from the server's latency, on the
# clicks' clock; analyse_premiere finds each the way it finds an A, prints
# its offset, and gives each A's delay less the offset around it.
# The presses go through INJECTE (injecte_x), connected to the X server
# before the first launch, which gives the moment each one reached the
# server: a new xdotool for each press took 100-250 ms under load, so the
# click's moment was known only within that.
# Usage: premiere_question.sh PROGRAM ANALYSE INJECTE SOURCE_DIR [LAUNCHES]
set -euo pipefail
APP=$1 ANALYSE=$2 INJECTE=$3 SOURCES=$4
LAUNCHES=${5:-10}
REFERENCE=$(dirname "$ANALYSE")/clic_reference
export TONALITES_SERVEUR=${SERVEUR:-${TONALITES_SERVEUR:-pulseaudio}}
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
source "$(dirname "$0")/police.sh"
police_lanceur "${SOUNDFONT:-}"
[ "${JOURNAL:-1}" = 1 ] || mkdir -p "$HOME/Solfegarium/Réponses.sqlite"
demarre_x 1024x768
demarre_son
[ "$TONALITES_SERVEUR" != pulseaudio ] || pactl load-module module-suspend-on-idle >/dev/null
coproc PRESSE { exec "$INJECTE"; }
# pause S: waits S seconds in the shell itself (a read that times out on a
# pipe nobody writes to): from the click until the question's figure has
# been heard, the benchmark starts no process, which would take a core from
# the program and the sound server at the moment measured.
mkfifo "$SRV_DIR/pause"
exec {PAUSE_FD}<>"$SRV_DIR/pause"
pause() { read -r -t "$1" -u "$PAUSE_FD" _ || true; }
# One press; sets QUAND, when it reached the X server (ns), and DUREE, how long sending took (µs).
presse() { echo "$*" >&"${PRESSE[1]}"; read -r -u "${PRESSE[0]}" QUAND DUREE; }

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

# The recording is placed on the wall clock from its end: the recorder, the
# measuring instrument, runs above the load (nice -10) so that it drops
# nothing, and stops after the load has; the gap between its length and the
# wall time it spans shows what it lost (placing every click before a loss
# late by as much) plus its start-up.
debut_enr=$(date +%s%N)
nice -n -10 parec --raw --format=float32le --rate=44100 --channels=1 --latency-msec="$LATENCE_ENR" -d ci.monitor >"$SRV_DIR/son.raw" &
REC_PID=$!
sleep 1
# One reference click, its instant at the sink kept for the analysis.
refs=()
reference() {
  local ligne instant latence ecart
  ligne=$(nice -n -10 "$REFERENCE" ci) || echec "the reference click did not play"
  read -r instant latence ecart <<<"$ligne"
  refs+=("r$instant")
  echo "reference click: the server's latency $(( latence / 1000 )).$(( latence % 1000 / 100 )) ms, its instant known within $(( ecart / 1000 )).$(( ecart % 1000 / 100 )) ms"
}
reference
clics=()
# Answers the question asked by the click at QUAND: the pointer onto the first
# answer button and clicked 4.5 s after that click, when the question's
# figure (3.3 s, up to 0.5 s more while the soundfont loads) has ended, so
# that the click is not held.
repond() {
  [ "${REPONSE:-1}" = 1 ] || { pause 4; return; }
  local question=$QUAND
  # A reference click between the question's end and the answer, near both.
  attend_jusqua "$question" 3400
  reference
  presse va $((x + 82)) $((y + 316))
  attend_jusqua "$question" 4500
  presse clic "${APPUI:-0}"
  clics+=("a$QUAND")
  pause 2
}
# attend_jusqua NS MS: waits until MS ms after the clock reading NS (at once when past).
attend_jusqua() {
  local reste=$(( $1 / 1000 + $2 * 1000 - ${EPOCHREALTIME/./} )) micro
  [ "$reste" -gt 0 ] || return 0
  printf -v micro '%06d' $((reste % 1000000))
  pause "$((reste / 1000000)).$micro"
}
for ((i = 0; i < LAUNCHES; i++)); do
  lance=$(date +%s%N)
  "${LANCE[@]}" "$APP" >"$SRV_DIR/app.log" 2>&1 &
  APP_PID=$!
  attend 20 une_fenetre || echec "launch $i: no window"
  fenetre=$(fenetres | head -n1)
  read -r l h x y < <(geometrie "$fenetre")
  presse va $((x + 212)) $((y + 408))
  # The play button is first in the Tab order; with the pointer inside, the window has the keys.
  if [ "${TOUCHE:-0}" = 1 ]; then sleep 0.2; presse touche Tab; fi
  sleep "${ATTENTE:-2}"
  if [ "${TOUCHE:-0}" = 1 ]; then presse touche space; else presse clic "${APPUI:-0}"; fi
  echo "launch $((i + 1)): the press took $DUREE µs to reach the X server"
  if [ -z "${GEL:-}" ]; then
    clics+=("$QUAND")
    repond
  else
    # The server stopped while the question sounds; what it held must not play once it is let go.
    pause 0.7
    gele_son; pause "$GEL"; degele_son
    clics+=("c${EPOCHREALTIME/./}000")
    pause 1
    presse va $((x + 49)) $((y + 409))
    presse clic "${APPUI:-0}"
    clics+=("$QUAND")
    echo "launch $((i + 1)): the question stopped $GEL s by the server, asked again 1 s after (analysed as the launch)"
    repond
  fi
  pic=$(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")
  echo "launch $((i + 1)): peak memory $(( pic / 1024 )).$(( pic % 1024 * 10 / 1024 )) MB (VmHWM), $(( ($(date +%s%N) - lance) / 1000000 )) ms after the launch"
  arrete_pid "$APP_PID"; APP_PID=""
  reference
  grep -E "son:|pas de son" "$SRV_DIR/app.log" | sed "s/^/launch $((i + 1)) said: /" || true
  [ -z "${LOGS:-}" ] || cp "$SRV_DIR/app.log" "$LOGS/app$i.log"
done
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
for p in "${OCCUPE_PIDS[@]}"; do kill -TERM "$p" 2>/dev/null; done
OCCUPE_PIDS=()
[ -n "$CHARGE_PID" ] && kill -TERM -- "-$CHARGE_PID" 2>/dev/null; CHARGE_PID=""
[ -n "$DISQUE_PID" ] && kill -TERM -- "-$DISQUE_PID" 2>/dev/null; DISQUE_PID=""
sleep 1
kill -INT "$REC_PID"; fin=$(date +%s%N); wait "$REC_PID" || true; REC_PID=""
octets=$(stat -c %s "$SRV_DIR/son.raw")
echo "recording: $(( octets / 4 * 1000 / 44100 )) ms for $(( (fin - debut_enr) / 1000000 )) ms of wall time"
marques=("$SRV_DIR/son.raw" 44100 "$fin" "${clics[@]}" "${refs[@]}")
if [ -n "${LOGS:-}" ]; then  # the recording and its marks kept, to analyse again
  cp "$SRV_DIR/son.raw" "$LOGS/son.raw"
  printf '%s\n' "${marques[@]:1}" >"$LOGS/marques.txt"
fi
"$ANALYSE" -b "${BORNE:-40}" -r "${BORNE_REPONSE:-40}" "${marques[@]}"
