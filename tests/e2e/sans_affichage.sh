#!/usr/bin/env bash
# The real program started where no display answers: it ends at once with
# status 1 and one line on stderr, in French and in English, instead of the
# window toolkit's abort. A platform that needs no display still starts.
# Usage: sans_affichage.sh PROGRAM
set -euo pipefail
APP=$1
source "$(dirname "$0")/serveurs.sh"
trap serveurs_nettoie EXIT
maison_privee
sans_son
unset DISPLAY XAUTHORITY XDG_SESSION_TYPE

# An X display number nobody serves here.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
mkdir -p "$SRV_DIR/fichier"; : > "$SRV_DIR/fichier/wayland-0"

# refuse NAME [VAR=VALUE...] [-- ARGUMENTS...]: the program so started is refused.
refuse() {
  local nom=$1; shift
  local vars=() args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do vars+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; args=("$@"); }
  echo "== $nom"
  local code=0
  env "${vars[@]}" timeout 20 "$APP" "${args[@]}" >"$SRV_DIR/app.out" 2>"$SRV_DIR/app.log" || code=$?
  [ "$code" -eq 1 ] || echec "$nom: exit status $code, not 1"
  [ "$(wc -l <"$SRV_DIR/app.log")" -eq 1 ] || echec "$nom: not one line on stderr"
  grep -q "^tonalites: Aucun affichage graphique utilisable" "$SRV_DIR/app.log" || echec "$nom: no French text"
  grep -q "No graphical display available" "$SRV_DIR/app.log" || echec "$nom: no English text"
  [ ! -s "$SRV_DIR/app.out" ] || echec "$nom: something on stdout"
  [ -z "$(ls -A "$HOME")" ] || echec "$nom: something written in HOME"
}
refuse "no DISPLAY, no platform chosen"
refuse "DISPLAY names no server" DISPLAY=":$n"
refuse "xcb chosen, no DISPLAY" QT_QPA_PLATFORM=xcb
refuse "wayland chosen, no socket" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0
refuse "wayland socket that is a plain file" XDG_RUNTIME_DIR="$SRV_DIR/fichier" QT_QPA_PLATFORM="wayland;xcb"
refuse "-platform xcb over an offscreen environment" QT_QPA_PLATFORM=offscreen -- -platform xcb

echo "== offscreen needs no display: the program runs until stopped"
code=0
env QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$APP" >"$SRV_DIR/app.out" 2>"$SRV_DIR/app.log" || code=$?
[ "$code" -eq 124 ] || echec "offscreen: ended by itself with status $code"
! grep -q "Aucun affichage" "$SRV_DIR/app.log" || echec "offscreen: refused"
echo "OK"
