#!/usr/bin/env bash
# The sound's measurement matrix: the first-question benchmark
# (premiere_question.sh, beside this script) run LANCEMENTS times (10 unless
# set) in each case of
#   soundfont  TimGM6mb, FluidR3_GM (seen by the program alone, in its own
#              mount namespace, in place of default-GM.sf2's file)
#   server     PulseAudio, PipeWire's PulseAudio server
#   machine    calme (quiet), charge (two busy loops and a disk writer
#              flushing in a loop)
#   start      1s (the question clicked 1 s after the window shows), repos
#              (after 15 s of idle without moving the pointer: the stream corked)
# Subsets by environment variables, each a list of the names above:
#   POLICES="TimGM6mb FluidR3_GM" SERVEURS="pulseaudio pipewire"
#   MACHINES="calme charge" DEPARTS="1s repos"
# e.g. MACHINES=calme for the quiet rows alone. APPUI=MS (premiere_question.sh)
# holds every click's button MS ms before its release. Each case prints its detail
# as it ends (the calibration, each launch's A delay calibrated, the figure
# after the A, the gaps, the answer figure's delay, the program's lines about
# the output); then one table: per case the calibration offsets, the ranges,
# how many launches meet each bound, the lines about the output (there must
# be none), and whether the case meets the goals: on a quiet machine the A
# and the answer figure within 40 ms in every launch, on a loaded one within
# 60 ms in 9 launches of 10; the figure 1300 +- 10 ms after the A and its
# notes 500 +- 10 ms apart in every launch.
# RESULTATS=DIR keeps each case's output, the program's stderr and the
# recordings there (a temporary folder otherwise, removed at the end).
# Usage: matrice.sh PROGRAM ANALYSE INJECTE SOURCE_DIR
set -euo pipefail
APP=$1 ANALYSE=$2 INJECTE=$3 SOURCES=$4
ICI=$(dirname "$0")
N=${LANCEMENTS:-10}
declare -A FICHIER=([TimGM6mb]=/usr/share/sounds/sf2/TimGM6mb.sf2 [FluidR3_GM]=/usr/share/sounds/sf2/FluidR3_GM.sf2)
if [ -n "${RESULTATS:-}" ]; then
  mkdir -p "$RESULTATS"
else
  RESULTATS=$(mktemp -d)
  trap 'rm -rf "$RESULTATS"' EXIT
fi

# The figure after "NAME: " on a line of the analysis's count, or "?".
compte() { grep -oE "$1[^;]*: [0-9]+ of [0-9]+" "$2" | grep -oE '[0-9]+ of [0-9]+' | head -n1 || echo "? of ?"; }
# Whether "K of N" reaches `tous` (every launch) or `neuf` (9 in 10, rounded up).
atteint() {
  local k n
  read -r k _ n <<<"$1"
  [[ "$k" =~ ^[0-9]+$ && "$n" -gt 0 ]] || return 1
  if [ "$2" = tous ]; then [ "$k" -eq "$n" ]; else [ $((k * 10)) -ge $((n * 9)) ]; fi
}

lignes=()
for police in ${POLICES:-TimGM6mb FluidR3_GM}; do
  [ -n "${FICHIER[$police]:-}" ] || { echo "POLICES: TimGM6mb or FluidR3_GM, not $police"; exit 1; }
  for serveur in ${SERVEURS:-pulseaudio pipewire}; do
    for machine in ${MACHINES:-calme charge}; do
      for depart in ${DEPARTS:-1s repos}; do
        cas="$police $serveur $machine $depart"
        dossier="$RESULTATS/${cas// /-}"
        mkdir -p "$dossier"
        case $machine in
          calme) charge=(OCCUPE=0 DISQUE=0) borne=40 regle=tous ;;
          charge) charge=(OCCUPE=1 DISQUE=1) borne=60 regle=neuf ;;
          *) echo "MACHINES: calme or charge, not $machine"; exit 1 ;;
        esac
        case $depart in
          1s) attente=1 ;;
          repos) attente=15 ;;
          *) echo "DEPARTS: 1s or repos, not $depart"; exit 1 ;;
        esac
        echo "=== $cas ($N launches, $(date -u +%H:%M:%S) UTC, machine load $(cut -d' ' -f1-3 /proc/loadavg))"
        env "${charge[@]}" LOAD=0 SERVEUR="$serveur" SOUNDFONT="${FICHIER[$police]}" ATTENTE="$attente" \
          BORNE="$borne" BORNE_REPONSE="$borne" LOGS="$dossier" \
          bash "$ICI/premiere_question.sh" "$APP" "$ANALYSE" "$INJECTE" "$SOURCES" "$N" \
          >"$dossier/sortie.txt" 2>&1 || echo "(the benchmark failed: $(tail -n1 "$dossier/sortie.txt"))"
        grep -E '^(calibration|launch [0-9]+: peak|launch +[0-9]+: A|launch [0-9]+: (no sound|the click)| +answer|answer at|launch [0-9]+ said|machine load|recording|reference .*(outside|not heard))' \
          "$dossier/sortie.txt" || true
        sortie=$dossier/sortie.txt
        calib=$(sed -n 's/^calibration: the recording places a sound \(.*\) ms from its instant.*/\1/p' "$sortie" | sed 's/ to /../')
        plages=$(sed -n 's/^ranges: //p' "$sortie")
        dits=$(grep -c ' said: ' "$sortie" || true)
        a=$(compte "A within" "$sortie") f=$(compte "figure at" "$sortie") g=$(compte "gaps at" "$sortie")
        r=$(compte "answer figure within" "$sortie")
        verdict=oui
        atteint "$a" "$regle" && atteint "$r" "$regle" && atteint "$f" tous && atteint "$g" tous &&
          [ "$dits" -eq 0 ] || verdict=NON
        lignes+=("$(printf '%-34s | %-15s | %-9s | %-9s | %-9s | %-9s | %5s | %-4s | %s' "$cas" "${calib:-?}" \
          "$a" "$f" "$g" "$r" "$dits" "$verdict" "${plages:-?}")")
      done
    done
  done
done
echo
echo "Bounds: quiet, A and answer figure within 40 ms in every launch; loaded, within 60 ms in 9 of 10;"
echo "figure 1300 +- 10 ms after the A and gaps 500 +- 10 ms in every launch; no line about the output."
printf '%-34s | %-15s | %-9s | %-9s | %-9s | %-9s | %5s | %-4s | %s\n' "case (soundfont server machine start)" \
  "offsets (ms)" "A" "figure" "gaps" "answer" "lines" "met" "ranges (ms; calibrated)"
printf '%s\n' "${lignes[@]}"
