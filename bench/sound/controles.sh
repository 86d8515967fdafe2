#!/usr/bin/env bash
# The sound's other checks, on each server (SERVEURS="pulseaudio pipewire"
# unless set), each with its figures and a verdict:
#  - gel: the first-question benchmark (premiere_question.sh, beside this
#    script) with GEL=5, GELS runs of one launch (3 unless set): the server stopped
#    with SIGSTOP for 5 s while a question sounds, then SIGCONT. At most one
#    line about the output per launch, nothing heard between the server's
#    restart and the next question (up to one 10 ms window: what the sink
#    itself held), and that question on its grid (figure 1300 +- 10 ms after
#    the A, gaps 500 +- 10 ms);
#  - redemarrage: a question, then the server stopped for good and a new one
#    started; a question asked 1 s later must sound (its A within 1.2 s of
#    the click, found in a recording of the new server);
#  - repos and memoire, for each soundfont (POLICES="TimGM6mb FluidR3_GM"):
#    a question 1 s after the window shows; the program's peak memory
#    (VmHWM) 10 s after its start (58 MB at most with FluidR3_GM, the
#    figure the program had before its figures were rendered ahead); then,
#    from 12 s after the question's end (the stream corks after 10 s of
#    silence), its processor time over 20 s, every thread's, from
#    /proc/PID/task/*/schedstat (ns): at most 0.5 % of a core.
# CONTROLES="gel redemarrage repos" (all unless set) chooses the checks.
# Usage: controles.sh PROGRAM ANALYSE INJECTE SOURCE_DIR
set -euo pipefail
APP=$1 ANALYSE=$2 INJECTE=$3 SOURCES=$4
ICI=$(cd "$(dirname "$0")" && pwd)
declare -A FICHIER=([TimGM6mb]=/usr/share/sounds/sf2/TimGM6mb.sf2 [FluidR3_GM]=/usr/share/sounds/sf2/FluidR3_GM.sf2)
RESUME=()
choisi() { [[ " ${CONTROLES:-gel redemarrage repos} " == *" $1 "* ]]; }
note() { RESUME+=("$(printf '%-11s %-10s %-10s | %-4s | %s' "$1" "$2" "$3" "$4" "$5")"); }

# One run of the program under its own servers, in a subshell so that each
# leaves nothing behind.
sous_serveurs() {  # SERVER FUNCTION ARGS...
  (
    export TONALITES_SERVEUR=$1
    source "$ICI/../../tests/e2e/serveurs.sh"
    source "$ICI/police.sh"
    REC_PID=""
    trap 'arrete_pid "$REC_PID"; serveurs_nettoie' EXIT
    maison_privee
    demarre_x 1024x768 >/dev/null
    demarre_son >/dev/null
    coproc PRESSE { exec "$INJECTE"; }
    shift
    "$@"
  )
}
presse() { echo "$*" >&"${PRESSE[1]}"; read -r -u "${PRESSE[0]}" QUAND _; }
enregistre() {
  parec --raw --format=float32le --rate=44100 --channels=1 --latency-msec="$LATENCE_ENR" -d ci.monitor >"$1" &
  REC_PID=$!
}
lance() {  # SOUNDFONT: the program started, its window found; sets APP_PID, x, y
  police_lanceur "$1"
  "${LANCE[@]}" "$APP" >"$SRV_DIR/app.log" 2>&1 &
  APP_PID=$!
  DEPART=$(date +%s%N)
  attend 20 une_fenetre || echec "no window"
  read -r _ _ x y < <(geometrie "$(fenetres | head -n1)")
}
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }
jusqua() { awk -v q="$1" -v s="$2" -v t="$(date +%s%N)" 'BEGIN {d = s - (t - q) / 1e9; print (d > 0 ? d : 0)}'; }

# The server restarted between two questions.
redemarrage() {
  lance ""
  presse va $((x + 212)) $((y + 408)); sleep 1; presse clic
  sleep 4.5
  arrete_son
  demarre_son >/dev/null
  enregistre "$SRV_DIR/son.raw"
  sleep 1
  presse va $((x + 49)) $((y + 409)); presse clic
  local clic=$QUAND
  sleep 4
  kill -INT "$REC_PID"; local fin; fin=$(date +%s%N); wait "$REC_PID" || true; REC_PID=""
  arrete_pid "$APP_PID"; APP_PID=""
  "$ANALYSE" -b 1200 "$SRV_DIR/son.raw" 44100 "$fin" "$clic" | grep -E '^launch' || true
  grep -E "son:|pas de son" "$SRV_DIR/app.log" | sed 's/^/said: /' || true
}

# Peak memory 10 s after the start with one question, then the idle cost once corked.
repos() {  # SOUNDFONT
  lance "$1"
  presse va $((x + 212)) $((y + 408)); sleep 1; presse clic
  local clic=$QUAND
  sleep "$(jusqua "$DEPART" 10)"
  echo "peak $(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")"
  # The question ends 3.3 s after the click; the stream corks 10 s later.
  sleep "$(jusqua "$clic" 15.3)"
  local a b
  a=$(cpu_ns "$APP_PID"); sleep 20; b=$(cpu_ns "$APP_PID")
  echo "idle $(( (b - a) / 1000 ))"
  arrete_pid "$APP_PID"; APP_PID=""
  grep -E "son:|pas de son" "$SRV_DIR/app.log" | sed 's/^/said: /' || true
}

for serveur in ${SERVEURS:-pulseaudio pipewire}; do
  if choisi gel; then
  echo "=== $serveur: the server stopped 5 s while a question sounds (GEL=5), $(date -u +%H:%M:%S) UTC, load $(cut -d' ' -f1-3 /proc/loadavg)"
  # One launch a run: PipeWire's recording lacks the time its graph stood
  # stopped, which places everything before a stop that much early.
  plus=0 entendu=0 bons=0 tours=${GELS:-3}
  for ((k = 1; k <= tours; k++)); do
    sortie=$(mktemp)
    env LOAD=0 REPONSE=0 GEL=5 SERVEUR="$serveur" \
      bash "$ICI/premiere_question.sh" "$APP" "$ANALYSE" "$INJECTE" "$SOURCES" 1 >"$sortie" 2>&1 ||
      echo "(the benchmark failed: $(tail -n1 "$sortie"))"
    grep -E '^(calibration|launch +[0-9]+: (A|no sound|the click)|launch [0-9]+ said|server let go)' "$sortie" |
      sed "s/^/run $k: /" || true
    n=$(grep -c ' said: ' "$sortie" || true)
    e=$(sed -n 's/^server let go: \([0-9]*\) ms.*/\1/p' "$sortie" | head -n1)
    [ "$n" -le "$plus" ] || plus=$n
    [ "${e:-999}" -le "$entendu" ] || entendu=${e:-999}
    grep -qE 'figure at [^;]*: 1 of 1; gaps at [^;]*: 1 of 1' "$sortie" && bons=$((bons + 1))
    rm -f "$sortie"
  done
  v=oui
  [ "$plus" -le 1 ] && [ "$entendu" -le 10 ] && [ "$bons" -eq "$tours" ] || v=NON
  note gel "$serveur" - "$v" "lines a run at most $plus; heard after the restart at most $entendu ms; next question on its grid in $bons of $tours"
  fi

  if choisi redemarrage; then
  echo "=== $serveur: the server restarted between two questions"
  sortie=$(sous_serveurs "$serveur" redemarrage 2>&1) || true
  echo "$sortie"
  a=$(sed -n 's/^launch  1: A *\([0-9.]*\) ms after the click.*/\1/p' <<<"$sortie")
  note redemarrage "$serveur" - "$([ -n "$a" ] && echo oui || echo NON)" "next question: A ${a:-not heard} ms after the click (uncalibrated)"
  fi

  choisi repos || continue
  for police in ${POLICES:-TimGM6mb FluidR3_GM}; do
    echo "=== $serveur, $police: peak memory 10 s after the start, idle once corked"
    sortie=$(sous_serveurs "$serveur" repos "${FICHIER[$police]}" 2>&1) || true
    echo "$sortie"
    pic=$(sed -n 's/^peak //p' <<<"$sortie")
    idle=$(sed -n 's/^idle //p' <<<"$sortie")
    if [ -n "$pic" ]; then
      mo=$(awk -v k="$pic" 'BEGIN {printf "%.1f", k / 1024}')
      v=$([ "$police" != FluidR3_GM ] || awk -v k="$pic" 'BEGIN {exit !(k / 1024 <= 58)}' && echo oui || echo NON)
      note memoire "$serveur" "$police" "$v" "peak $mo MB 10 s after the start"
    else
      note memoire "$serveur" "$police" NON "not read"
    fi
    if [ -n "$idle" ]; then
      pc=$(awk -v u="$idle" 'BEGIN {printf "%.3f", u / 20e6 * 100}')
      note repos "$serveur" "$police" "$(awk -v p="$pc" 'BEGIN {exit !(p <= 0.5)}' && echo oui || echo NON)" \
        "$(( idle / 1000 )) ms of processor over 20 s once corked: $pc % of a core"
    else
      note repos "$serveur" "$police" NON "not read"
    fi
  done
done
echo
echo "machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-11s %-10s %-10s | %-4s | %s\n' check server soundfont met figures
printf '%s\n' "${RESUME[@]}"
