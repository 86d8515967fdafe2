# Private X and sound servers for end-to-end runs of the program, started and
# stopped by their process ids, every wait bounded. Source this file; call
# serveurs_nettoie on exit.
#
# After demarre_x:     DISPLAY, X_PID
# After demarre_son:   XDG_RUNTIME_DIR (private), SON_PID; sink "ci", monitor "ci.monitor"

SRV_DIR=$(mktemp -d)
X_PID="" ; SON_PID="" ; APP_PID=""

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
  Xvfb -displayfd 7 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset >"$SRV_DIR/xvfb.log" 2>&1 &
  X_PID=$!
  attend 10 test -s "$SRV_DIR/affichage" || { echo "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n1 "$SRV_DIR/affichage")"
  attend 10 xdpyinfo
}

demarre_son() {
  export XDG_RUNTIME_DIR="$SRV_DIR/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=ci norewinds=1 rate=44100 channels=2" \
    --load="module-native-protocol-unix" >"$SRV_DIR/pulse.log" 2>&1 &
  SON_PID=$!
  attend 10 pactl info || { echo "PulseAudio did not start"; cat "$SRV_DIR/pulse.log"; return 1; }
  pactl set-default-sink ci
}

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
  arrete_pid "$SON_PID"
  arrete_pid "$X_PID"
  rm -rf "$SRV_DIR"
}
