#!/usr/bin/env bash
# The whole cycle with the real program on a virtual X server, sound going to
# a PulseAudio null sink: start, ask, answer while the question still plays
# (the click must wait and be judged afterwards), leave through the exit
# button, and find the series' line in the results file of a temporary HOME.
# Every wait is bounded; the servers are stopped by their PIDs.
set -euo pipefail
programme=${1:?usage: cycle_e2e.sh path/to/tonalites}

travail=$(mktemp -d)
pids=()
fin() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$travail"
}
trap fin EXIT

echec() { echo "e2e: $*" >&2; exit 1; }
# Polls a command for at most $1 tenths of a second.
attend() {
  local n=$1; shift
  for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

export HOME=$travail/home XDG_RUNTIME_DIR=$travail/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# X server on the first free display it finds.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$travail/affichage" 2>"$travail/xvfb.log" &
pids+=($!)
attend 100 test -s "$travail/affichage" || echec "Xvfb did not start"
export DISPLAY=:$(head -n1 "$travail/affichage")

pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --load="module-null-sink sink_name=ci norewinds=1 rate=44100 channels=2" \
  --load="module-native-protocol-unix" 2>"$travail/pulse.log" &
pids+=($!)
attend 50 pactl info || echec "PulseAudio did not start"

QT_QPA_PLATFORM=xcb "$programme" 2>"$travail/programme.log" &
programme_pid=$!
pids+=($programme_pid)

fenetre=$(timeout 15 xdotool search --sync --onlyvisible --pid "$programme_pid" | head -n1) ||
  echec "no window: $(cat "$travail/programme.log")"
clic() { xdotool mousemove --window "$fenetre" "$1" "$2" click 1; }

sleep 0.5
clic 212 408  # play (BitBtn1)
sleep 1.0     # the reference A sounds: this answer must wait
clic 82 316   # DO major (Button1)
sleep 4.0     # rest of the question, then the answer's figure
clic 620 20   # exit (BitBtn5)

attend 100 bash -c "! kill -0 $programme_pid" || echec "the program did not end"
wait "$programme_pid" || echec "the program ended with an error: $(cat "$travail/programme.log")"

fichier="$HOME/Solfegarium/Résultats.txt"
[[ -f $fichier ]] || echec "no results file"
contenu=$(iconv -f WINDOWS-1252 -t UTF-8 "$fichier" | tr -d '\r')
echo "$contenu"
[[ $(wc -l <<<"$contenu") -eq 2 ]] || echec "expected the header and one line"
[[ $(head -n1 <<<"$contenu") == "Résultat des tests" ]] || echec "bad header"
ligne=$(tail -n1 <<<"$contenu")
[[ $ligne == *" Reconnaissance auditive de tonalités , Accords arpégés, jusqu'à 3 altérations, Questions: 1, "* ]] ||
  echec "bad line: $ligne"
[[ $ligne == *"Justes: 1, Fausses: 0"* || $ligne == *"Justes: 0, Fausses: 1"* ]] ||
  echec "the answer made during the question was not judged: $ligne"
echo "e2e: ok"
