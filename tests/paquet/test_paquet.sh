#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get (which brings its
# dependencies from the Debian registry), checks what it put in place, then
# runs the installed program under a virtual X server with a PulseAudio null
# sink: its window must appear, and the exit button must end it.
# Installing changes the machine, so this runs only in CI or when asked:
# CI=true or TONALITES_TEST_PAQUET=1, as root. Otherwise it is skipped (77).
# Usage: test_paquet.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "$1")
if [ "${CI:-}" != true ] && [ "${TONALITES_TEST_PAQUET:-}" != 1 ]; then
  echo "skipped: installs a package; set TONALITES_TEST_PAQUET=1 to run it"; exit 77
fi
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing the package needs root"; exit 77; }

source "$(dirname "$0")/../e2e/serveurs.sh"
trap serveurs_nettoie EXIT

(cd "$BUILD" && cpack -G DEB -B "$SRV_DIR/paquet" >/dev/null) || echec "cpack"
DEB=$(ls "$SRV_DIR"/paquet/tonalites_*.deb)
dpkg-deb -f "$DEB" Depends
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --reinstall "$DEB" >"$SRV_DIR/apt.log" 2>&1 ||
  { cat "$SRV_DIR/apt.log"; echec "apt-get install"; }

ID=fr.tonalites.Tonalites
for f in /usr/bin/tonalites /usr/share/applications/$ID.desktop /usr/share/metainfo/$ID.metainfo.xml \
  /usr/share/icons/hicolor/32x32/apps/$ID.png /usr/share/icons/hicolor/256x256/apps/$ID.png; do
  [ -e "$f" ] || echec "missing $f"
done
desktop-file-validate /usr/share/applications/$ID.desktop || echec "desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/$ID.metainfo.xml || echec "metainfo"
[ "$(file -b --mime-type /usr/share/icons/hicolor/256x256/apps/$ID.png)" = image/png ] || echec "icon"
# Everything the package holds is the program's own.
dpkg -L tonalites | grep -vE '^/usr(/bin(/tonalites)?|/share(/(applications|metainfo|icons)(/.*)?)?)?$|^/\.$' &&
  echec "the package installs more than the program"
ldd /usr/bin/tonalites | grep 'not found' && echec "unresolved libraries"

maison_privee
demarre_x 1024x768
demarre_son
/usr/bin/tonalites >"$SRV_DIR/app.log" 2>&1 &
APP_PID=$!
attend 15 une_fenetre || echec "no window"
FENETRE=$(fenetres | head -n1)
read -r L H X Y < <(geometrie "$FENETRE")
[ "$L $H" = "640 480" ] || echec "window of ${L}x${H}"
xdotool mousemove --sync --window "$FENETRE" $((608 + 12)) $((8 + 12)) click 1  # exit (BitBtn5)
fin_du_programme "the installed program, through its exit button,"
[ ! -e "$HOME/Solfegarium" ] || echec "a results file was written without any question"
echo "package: all passed"
