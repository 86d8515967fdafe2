#!/usr/bin/env bash
# Where the program's memory goes 10 s after its start with one question
# (the question clicked 1 s after the window shows), per soundfont
# (POLICES="TimGM6mb FluidR3_GM" unless set), FOIS launches each (3 unless
# set), on PulseAudio (SERVEUR=pipewire for the other server): the peak
# (VmHWM), the resident set now, and the resident set by kind of mapping
# (main heap, other anonymous mappings: threads' malloc arenas, big buffers
# and stacks; the soundfont's file; libraries), from /proc/PID/smaps.
# Usage: memoire.sh PROGRAM INJECTE
set -euo pipefail
APP=$1 INJECTE=$2
ICI=$(cd "$(dirname "$0")" && pwd)
declare -A FICHIER=([TimGM6mb]=/usr/share/sounds/sf2/TimGM6mb.sf2 [FluidR3_GM]=/usr/share/sounds/sf2/FluidR3_GM.sf2)

# Resident kB of each kind of mapping, from smaps.
par_genre() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { nom = $6; genre = "autre" }
    /^[0-9a-f]+-[0-9a-f]+ / && nom == "[heap]" { genre = "tas" }
    /^[0-9a-f]+-[0-9a-f]+ / && nom == "" { genre = "anonyme" }
    /^[0-9a-f]+-[0-9a-f]+ / && nom ~ /^\[stack/ { genre = "pile" }
    /^[0-9a-f]+-[0-9a-f]+ / && nom ~ /\.sf2/ { genre = "police" }
    /^[0-9a-f]+-[0-9a-f]+ / && nom ~ /\.so/ { genre = "bibliotheques" }
    /^Rss:/ { kb[genre] += $2 }
    END { for (g in kb) printf "%s %d  ", g, kb[g]; print "" }' "/proc/$1/smaps"
}

une() {  # SOUNDFONT
  (
    export TONALITES_SERVEUR=${SERVEUR:-pulseaudio}
    source "$ICI/../../tests/e2e/serveurs.sh"
    source "$ICI/police.sh"
    trap 'serveurs_nettoie' EXIT
    maison_privee
    demarre_x 1024x768 >/dev/null
    demarre_son >/dev/null
    coproc PRESSE { exec "$INJECTE"; }
    police_lanceur "$1"
    "${LANCE[@]}" ${ENVELOPPE:-} "$APP" >"$SRV_DIR/app.log" 2>&1 &
    APP_PID=$!
    local depart; depart=$(date +%s%N)
    attend 20 une_fenetre || echec "no window"
    read -r _ _ x y < <(geometrie "$(fenetres | head -n1)")
    echo "va $((x + 212)) $((y + 408))" >&"${PRESSE[1]}"; read -r -u "${PRESSE[0]}" _
    sleep 1
    echo clic >&"${PRESSE[1]}"; read -r -u "${PRESSE[0]}" _
    sleep "$(awk -v s="$depart" -v t="$(date +%s%N)" 'BEGIN {d = 10 - (t - s) / 1e9; print (d > 0 ? d : 0)}')"
    printf 'peak %s kB, resident %s kB, threads %s | ' "$(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")" \
      "$(awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status")" "$(awk '/^Threads:/ {print $2}' "/proc/$APP_PID/status")"
    par_genre "$APP_PID"
    [ -z "${DETAIL:-}" ] || cp "/proc/$APP_PID/smaps" "$DETAIL.$BASHPID"
    arrete_pid "$APP_PID"
  )
}

for police in ${POLICES:-TimGM6mb FluidR3_GM}; do
  for _ in $(seq "${FOIS:-3}"); do
    echo "$police, load $(cut -d' ' -f1-3 /proc/loadavg): $(une "${FICHIER[$police]}" 2>&1 | grep -E "^peak|FAIL" | tail -n1)"
  done
done
