#!/usr/bin/env bash
# Ways out of the real program under Xvfb, sound going to a PulseAudio null
# sink: the window manager's close (a WM_DELETE_WINDOW client message sent to
# the window, as Alt+F4 does) and SIGHUP each write the series' line once
# after one question, nothing with no question; with a results file that
# cannot be written, SIGTERM still ends the program (status 0) and leaves the
# error and the line on stderr. Every wait is bounded.
# Usage: sorties_e2e.sh PROGRAM CLOSE-CLIENT
set -euo pipefail
APP=$1
FERME=$2
source "$(dirname "$0")/serveurs.sh"
trap serveurs_nettoie EXIT
maison_privee

demarre_x 1024x768
demarre_son
GAUCHE=$(( (1024 - 640) / 2 )); HAUT=$(( (768 - 480) / 2 ))
FICHIER="$HOME/Solfegarium/Résultats.txt"

lance() { "$APP" >"$SRV_DIR/app.log" 2>&1 & APP_PID=$!; attend 15 une_fenetre || echec "no window"; }
fin_du_programme() {  # waits (bounded) for the end; the exit status must be 0
  attend 10 bash -c "! kill -0 $APP_PID" || echec "the program did not end"
  local code=0
  wait "$APP_PID" || code=$?
  APP_PID=""
  [ "$code" -eq 0 ] || echec "exit status $code"
}
une_question() {  # play, then let the A and the figure sound
  # The pointer leaves the button first: a move with --sync to where the
  # pointer already is waits for a motion that never comes (about 15 s).
  xdotool mousemove --sync 1 1 mousemove --sync $((GAUCHE + 179 + 33)) $((HAUT + 375 + 33)) click 1
  sleep 4
}
lignes() { [ -f "$FICHIER" ] && iconv -f WINDOWS-1252 -t UTF-8 "$FICHIER" | tr -d '\r' | tail -n +2 | wc -l || echo 0; }

echo "== the window manager's close with no question: nothing written"
lance
"$FERME" "$(fenetres | head -n1)" || echec "close request not sent"
fin_du_programme
[ ! -e "$HOME/Solfegarium" ] || echec "a results folder with no question"

echo "== the window manager's close after one question: one line"
lance
une_question
"$FERME" "$(fenetres | head -n1)" || echec "close request not sent"
fin_du_programme
[ "$(lignes)" -eq 1 ] || echec "$(lignes) lines after the close"
iconv -f WINDOWS-1252 -t UTF-8 "$FICHIER" | tail -n1

echo "== SIGHUP after one question: one more line"
lance
une_question
kill -HUP "$APP_PID"
fin_du_programme
[ "$(lignes)" -eq 2 ] || echec "$(lignes) lines after SIGHUP"

echo "== SIGTERM with a file that cannot be written: ends, error and line on stderr"
rm -rf "$HOME/Solfegarium" && echo x > "$HOME/Solfegarium"  # no folder can be made there
lance
une_question
kill -TERM "$APP_PID"
fin_du_programme
grep -q "Ne peut créer le fichier" "$SRV_DIR/app.log" || echec "no error on stderr"
grep -q "Reconnaissance auditive de tonalités , Accords arpégés, .*Questions: 1, " "$SRV_DIR/app.log" ||
  echec "the line is not on stderr"
grep "Série non enregistrée" "$SRV_DIR/app.log"
echo "sorties: all passed"
