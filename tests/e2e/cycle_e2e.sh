#!/usr/bin/env bash
# The whole cycle with the real program on a virtual X server, sound going to
# a PulseAudio null sink: start, ask, answer while the question still plays
# (the click must wait and be judged once the question waits), leave through
# the exit button, and find the series' line in the results file of a
# temporary HOME. Every wait is bounded; the servers are stopped by their PIDs.
# Usage: cycle_e2e.sh PROGRAM
set -euo pipefail
APP=$1
source "$(dirname "$0")/serveurs.sh"
serveurs_demarre 1024x768
"$APP" >"$SRV_DIR/app.log" 2>&1 &
APP_PID=$!
attend 15 une_fenetre || echec "no window"
FENETRE=$(fenetres | head -n1)
clic() { xdotool mousemove --sync --window "$FENETRE" "$1" "$2" click 1; }

clic $((179 + 33)) $((375 + 33))  # play (BitBtn1)
sleep 1.0                          # the reference A sounds: this answer must wait
clic $((32 + 50)) $((304 + 12))    # DO major (Button1)
sleep 4.0                          # the rest of the question, then the answer's figure
clic $((608 + 12)) $((8 + 12))     # exit (BitBtn5)

fin_du_programme

FICHIER="$HOME/Solfegarium/Résultats.txt"
[ -f "$FICHIER" ] || echec "no results file"
contenu=$(iconv -f WINDOWS-1252 -t UTF-8 "$FICHIER" | tr -d '\r')
echo "$contenu"
[ "$(wc -l <<<"$contenu")" -eq 2 ] || echec "expected the header and one line"
[ "$(head -n1 <<<"$contenu")" = "Résultat des tests" ] || echec "bad header"
ligne=$(tail -n1 <<<"$contenu")
[[ $ligne == *" Reconnaissance auditive de tonalités , Accords arpégés, jusqu'à 3 altérations, Questions: 1, "* ]] ||
  echec "bad line: $ligne"
[[ $ligne == *"Justes: 1, Fausses: 0"* || $ligne == *"Justes: 0, Fausses: 1"* ]] ||
  echec "the answer made while the question played was not judged: $ligne"
echo "cycle: all passed"
