#!/usr/bin/env bash
# A sound server that accepts the connection and never answers must not hold
# the start: the "no instrument" box within about 3 s (4.5 s allowed on a
# loaded machine), stderr naming the audio output that hung, then the window,
# and an end that does not wait for the abandoned search (SIGTERM ends it at
# once).
# Usage: son_bloque_e2e.sh PROGRAM SILENT_LISTENER
set -euo pipefail
APP=$1
ECOUTE=$2
source "$(dirname "$0")/serveurs.sh"
ECOUTE_PID=""
trap 'arrete_pid "$ECOUTE_PID"; serveurs_nettoie' EXIT
maison_privee
demarre_x 1024x768

"$ECOUTE" > "$SRV_DIR/port" &
ECOUTE_PID=$!
attend 5 test -s "$SRV_DIR/port" || echec "the silent listener did not start"
export PULSE_SERVER="tcp:127.0.0.1:$(head -n1 "$SRV_DIR/port")"
ms() { echo $(( $(date +%s%N) / 1000000 )); }

echo "== a silent sound server: the box within 3 s, then the window"
debut=$(ms)
"$APP" >"$SRV_DIR/app.log" 2>&1 &
APP_PID=$!
attend 10 une_fenetre || echec "nothing shown within 10 s"
duree=$(( $(ms) - debut ))
echo "   first window after $duree ms"
[ "$duree" -le 4500 ] || echec "the start waited $duree ms for the sound output"
# Our stream gives up on the server after 1 s and ALSA is tried next; ALSA's
# default device goes through the same server here, and hangs in its turn.
grep -qE "sortie audio (pulseaudio|alsa) ne répond pas" "$SRV_DIR/app.log" || echec "stderr does not name the output that hung"
boite=$(fenetres | head -n1)
xdotool windowfocus --sync "$boite" key Return
attend 5 bash -c "xdotool search --onlyvisible --class tonalites getwindowgeometry %@ | grep -q '640x480'" ||
  echec "no main window after the box"

echo "== the end waits for nothing"
debut=$(ms)
kill -TERM "$APP_PID"
attend 3 bash -c "! kill -0 $APP_PID" || echec "the program did not end within 3 s"
wait "$APP_PID" || echec "exit status $?"
APP_PID=""
echo "   ended after $(( $(ms) - debut )) ms"
cat "$SRV_DIR/app.log"
echo "son_bloque: all passed"
