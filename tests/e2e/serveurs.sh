# Private X and sound servers for end-to-end runs of the program, started and
# stopped by their process ids, every wait bounded. Source this file; call
# serveurs_nettoie on exit.
#
# After demarre_x:     DISPLAY, X_PID
# After demarre_son:   XDG_RUNTIME_DIR (private), SON_PID (the PulseAudio
#                      protocol's server), SON_PIDS (all the sound server's
#                      processes); sink "ci", monitor "ci.monitor", recorded
#                      with `parec --latency-msec=$LATENCE_ENR`
#
# The sound server is PulseAudio, or with TONALITES_SERVEUR=pipewire PipeWire's
# PulseAudio server (pipewire, wireplumber and pipewire-pulse on a private
# session bus; TONALITES_QUANTUM frames a period, 1024 unless set). Both give
# their threads real-time priority when the machine allows it, as a desktop's
# RTKit does; demarre_son says which.

SRV_DIR=$(mktemp -d)
X_PID="" ; SON_PID="" ; APP_PID="" ; SON_PIDS=() ; BUS_PID=""
SERVEURS_ICI=$(dirname "${BASH_SOURCE[0]}")

# attend SECONDS COMMAND...: polls COMMAND every 20 ms until it succeeds.
attend() {
  local limite=$(( $(date +%s%N) + $1 * 1000000000 )); shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s%N)" -lt "$limite" ] || return 1
    sleep 0.02
  done
}

arrete_pid() {  # PID: SIGTERM, then SIGKILL after 3 s
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  attend 3 bash -c "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
}

demarre_x() {  # WIDTHxHEIGHT
  exec 7<> "$SRV_DIR/affichage"
  # TONALITES_AFFICHAGE=N: display :N, on a machine shared with fixed numbers; else the first free one.
  Xvfb ${TONALITES_AFFICHAGE:+":$TONALITES_AFFICHAGE"} -displayfd 7 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset >"$SRV_DIR/xvfb.log" 2>&1 &
  X_PID=$!
  attend 10 test -s "$SRV_DIR/affichage" || { echo "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n1 "$SRV_DIR/affichage")"
  attend 10 xdpyinfo
}

demarre_son() {
  export XDG_RUNTIME_DIR="$SRV_DIR/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  case "${TONALITES_SERVEUR:-pulseaudio}" in
    pulseaudio) demarre_pulseaudio ;;
    pipewire) demarre_pipewire ;;
    *) echo "TONALITES_SERVEUR: pulseaudio or pipewire, not ${TONALITES_SERVEUR}"; return 1 ;;
  esac || return 1
  attend 10 pactl info || { echo "the sound server did not start"; tail -n 20 "$SRV_DIR"/son-*.log; return 1; }
  # PipeWire's server answers before its graph has the sink, and names its
  # default sink once the session manager has linked the graph: streams
  # opened before then would wait for it.
  attend 10 pactl set-default-sink ci || { echo "no sink ci"; tail -n 20 "$SRV_DIR"/son-*.log; return 1; }
  attend 10 bash -c '[ "$(pactl get-default-sink)" = ci ]' ||
    { echo "no default sink ci"; tail -n 20 "$SRV_DIR"/son-*.log; return 1; }
  echo "sound server: $(pactl info | sed -n 's/^Server Name: //p'), $(temps_reel_son)"
}

demarre_pulseaudio() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --high-priority=yes --realtime=yes \
    --load="module-null-sink sink_name=ci norewinds=1 rate=44100 channels=2" \
    --load="module-native-protocol-unix" >"$SRV_DIR/son-pulseaudio.log" 2>&1 &
  SON_PID=$!
  SON_PIDS=("$SON_PID")
  LATENCE_ENR=20
}

# The graph (pipewire), its session manager (wireplumber, which links streams
# to the sink) and the PulseAudio protocol's server (pipewire-pulse), with
# their session bus, configuration and state in private folders, told to
# them alone: the program keeps the surroundings it has with PulseAudio.
demarre_pipewire() {
  local bus p
  if [ -z "$BUS_PID" ]; then
    bus=$(dbus-daemon --session --fork --address="unix:path=$SRV_DIR/bus" --print-address=1 --print-pid=1) ||
      { echo "no session bus"; return 1; }
    BUS_PID=$(sed -n 2p <<<"$bus")
  fi
  mkdir -p "$SRV_DIR/config/pipewire/pipewire.conf.d" "$SRV_DIR/etat"
  sed -e 's/@PUITS@/ci/g' -e "s/@QUANTUM@/${TONALITES_QUANTUM:-1024}/g" "$SERVEURS_ICI/../sound/pipewire-essai.conf" \
    >"$SRV_DIR/config/pipewire/pipewire.conf.d/essai.conf"
  local env_serveur=(env "DBUS_SESSION_BUS_ADDRESS=unix:path=$SRV_DIR/bus" "XDG_CONFIG_HOME=$SRV_DIR/config"
    "XDG_STATE_HOME=$SRV_DIR/etat")
  "${env_serveur[@]}" pipewire >"$SRV_DIR/son-pipewire.log" 2>&1 &
  SON_PIDS=($!)
  # Its clients give up when its socket is not there yet.
  attend 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { echo "PipeWire did not start"; return 1; }
  for p in wireplumber pipewire-pulse; do
    "${env_serveur[@]}" "$p" >"$SRV_DIR/son-$p.log" 2>&1 &
    SON_PIDS+=($!)
  done
  SON_PID=$!
  # A longer latency has its monitor's data come in large, late chunks.
  LATENCE_ENR=10
}

# Which of the sound server's threads run at real-time priority.
temps_reel_son() {
  local n
  n=$(ps -L -o cls= -p "$(IFS=,; echo "${SON_PIDS[*]}")" | grep -cE 'FF|RR' || true)
  if [ "$n" -gt 0 ]; then echo "$n threads at real-time priority"; else echo "no thread at real-time priority (refused here)"; fi
}

# The sound server stopped for good, frozen (SIGSTOP) or let go (SIGCONT).
arrete_son() {
  local k
  for ((k = ${#SON_PIDS[@]} - 1; k >= 0; k--)); do arrete_pid "${SON_PIDS[k]}"; done
  SON_PIDS=() ; SON_PID=""
}
gele_son() { [ ${#SON_PIDS[@]} -eq 0 ] || kill -STOP "${SON_PIDS[@]}"; }
degele_son() { [ ${#SON_PIDS[@]} -eq 0 ] || kill -CONT "${SON_PIDS[@]}"; }

# No sound at all: no PulseAudio server to reach and none started for us, no ALSA device.
sans_son() {
  export XDG_RUNTIME_DIR="$SRV_DIR/vide"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  printf 'autospawn = no\n' > "$SRV_DIR/client.conf"
  export PULSE_CLIENTCONFIG="$SRV_DIR/client.conf"
  : > "$SRV_DIR/alsa.conf"
  export ALSA_CONFIG_PATH="$SRV_DIR/alsa.conf"
  unset PULSE_SERVER
}

# The program's surroundings: a private HOME (its results file lands there) and
# the X server chosen by DISPLAY, whatever platform the caller's session names.
maison_privee() {
  export HOME="$SRV_DIR/home"
  mkdir -p "$HOME"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# Fails the run with a reason, showing what the program printed.
echec() { echo "FAIL: $*"; [ -f "$SRV_DIR/app.log" ] && cat "$SRV_DIR/app.log"; exit 1; }

# fin_du_programme [WHAT]: waits (10 s at most) for the program started as
# APP_PID to end, and fails the run unless it ended with status 0.
fin_du_programme() {
  attend 10 bash -c "! kill -0 $APP_PID" || echec "${1:-the program} did not end"
  local code=0
  wait "$APP_PID" || code=$?
  APP_PID=""
  [ "$code" -eq 0 ] || echec "exit status $code"
}

# Visible top-level windows of the program, one id a line.
fenetres() { xdotool search --onlyvisible --class tonalites 2>/dev/null; }
une_fenetre() { [ "$(fenetres | wc -l)" -ge 1 ]; }
# WIDTH HEIGHT X Y of a window.
geometrie() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '{v[$1]=$2} END {print v["WIDTH"], v["HEIGHT"], v["X"], v["Y"]}'
}

# serveurs_demarre WIDTHxHEIGHT: the usual start of a run of the program: the
# servers stopped on exit, a private HOME, an X server and a sound server.
serveurs_demarre() {
  trap serveurs_nettoie EXIT
  maison_privee
  demarre_x "$1"
  demarre_son
}

serveurs_nettoie() {
  arrete_pid "$APP_PID"
  arrete_son
  [ -z "$BUS_PID" ] || arrete_pid "$BUS_PID"
  arrete_pid "$X_PID"
  rm -rf "$SRV_DIR"
}
