#!/usr/bin/env bash
# The real program under Xvfb, its sound going to a PulseAudio null sink that
# is recorded: one centred 640 x 480 window, the A heard after a click on the
# play button, a clean end through the exit button and on SIGTERM; then, with
# no sound at all, the "no instrument" box before the window, the sequencer
# port tried on the way through its module. The window and the box carry the
# program's icon.
# Usage: smoke.sh PROGRAM
set -euo pipefail
APP=$1
source "$(dirname "$0")/serveurs.sh"
serveurs_demarre 1024x768
# The window, centred on the 1024 x 768 screen.
GAUCHE=$(( (1024 - 640) / 2 )); HAUT=$(( (768 - 480) / 2 ))

lance() { "$APP" >"$SRV_DIR/app.log" 2>&1 & APP_PID=$!; }
fenetre_principale() {
  local w
  for w in $(fenetres); do
    [ "$(geometrie "$w" | cut -d' ' -f1,2)" = "640 480" ] && { echo "$w"; return 0; }
  done
  return 1
}
# The program's icon on a window, at every size it is drawn at.
icone_complete() {
  [ "$(xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]*' | cut -d'(' -f2 | paste -sd' ')" = \
    "16 24 32 48 64 128" ]
}
empreinte_home() { find "$HOME" -type f -exec md5sum {} + 2>/dev/null | sort; }

echo "== start: one window, 640 x 480, centred"
parec --latency-msec="$LATENCE_ENR" -d ci.monitor --file-format=wav "$SRV_DIR/son.wav" &
REC_PID=$!
lance
attend 15 fenetre_principale || echec "no main window"
[ "$(fenetres | wc -l)" -eq 1 ] || echec "$(fenetres | wc -l) windows shown"
read -r l h x y < <(geometrie "$(fenetre_principale)")
[ "$l x $h" = "640 x 480" ] || echec "size $l x $h"
[ "$x,$y" = "$GAUCHE,$HAUT" ] || echec "at $x,$y, not centred at $GAUCHE,$HAUT"
attend 5 icone_complete "$(fenetre_principale)" || echec "the window has not the program's icon at every size"

echo "== play: the A sounds at 440 Hz"
xdotool mousemove --sync $((GAUCHE + 179 + 33)) $((HAUT + 375 + 33)) click 1
sleep 2.5
arrete_pid "$REC_PID"
# The first sound heard is the A: over its first 0.4 s, pitch within 2 % of 440 Hz.
aubiopitch -i "$SRV_DIR/son.wav" -p yinfft -u Hz -l 0.3 > "$SRV_DIR/hauteurs.txt" || echec "aubiopitch"
read -r la trames < <(awk '$2 > 0 && t0 == "" {t0 = $1}
  t0 != "" && $1 <= t0 + 0.4 {n++; if ($2 >= 431.2 && $2 <= 448.8) ok++}
  END {print ok + 0, n + 0}' "$SRV_DIR/hauteurs.txt")
[ "$trames" -ge 20 ] && [ $((la * 10)) -ge $((trames * 8)) ] ||
  echec "the first sound is not the A ($la of $trames frames near 440 Hz)"
echo "   $la of $trames frames near 440 Hz"

echo "== exit button ends the program"
xdotool mousemove --sync $((GAUCHE + 608 + 12)) $((HAUT + 8 + 12)) click 1
fin_du_programme

echo "== SIGTERM with no question ends the program, without a results line"
avant=$(empreinte_home)
lance
attend 15 fenetre_principale || echec "no main window"
kill -TERM "$APP_PID"
fin_du_programme
[ "$(empreinte_home)" = "$avant" ] || echec "SIGTERM changed files in HOME"

echo "== no sound: the box comes first, then the window"
arrete_son
sans_son
lance
attend 15 une_fenetre || echec "nothing shown"
boite=$(fenetres | head -n1)
! fenetre_principale >/dev/null || echec "the main window came before the box"
icone_complete "$boite" || echec "the box has not the program's icon"
# The sequencer port was tried through its module, which answered.
grep -qE "séquenceur ALSA: (absent|présent)" "$SRV_DIR/app.log" || echec "the sequencer port's module did not answer"
sleep 0.5
! fenetre_principale >/dev/null || echec "the main window came while the box is up"
xdotool windowfocus --sync "$boite" key Return
attend 15 fenetre_principale || echec "no main window after the box"
kill -TERM "$APP_PID"
fin_du_programme

echo "== no sound: SIGTERM while the box is up ends the program, no window"
lance
attend 15 une_fenetre || echec "nothing shown"
kill -TERM "$APP_PID"
fin_du_programme
echo "smoke: all passed"
