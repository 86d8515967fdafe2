#!/usr/bin/env bash
# The real program under Xvfb seen through AT-SPI, as a screen reader sees it:
# a private D-Bus session with its accessibility bus, the program told to
# expose itself (as it does when a screen reader runs), and a client walking
# the tree and listening for events (accessibilite_e2e.py). Bounded waits.
# Usage: accessibilite_e2e.sh PROGRAM
set -euo pipefail
APP=$1
ICI=$(dirname "$0")
source "$ICI/serveurs.sh"
trap serveurs_nettoie EXIT
maison_privee

demarre_x 1024x768
demarre_son
export APP ICI SRV_DIR
timeout 60 dbus-run-session -- bash -c '
  set -euo pipefail
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$SRV_DIR/bus.log" 2>&1 & BUS=$!
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$APP" >"$SRV_DIR/app.log" 2>&1 & PROG=$!
  code=0
  /usr/bin/python3 "$ICI/accessibilite_e2e.py" || code=$?
  kill -TERM "$PROG" "$BUS" 2>/dev/null || true
  wait "$PROG" 2>/dev/null || true
  exit "$code"
' 2> >(grep -v -e "^dbus-daemon" -e "^SpiRegistry" >&2)
