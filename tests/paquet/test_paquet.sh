#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get (which brings its
# dependencies from the Debian registry), checks what it put in place, then
# runs the installed program under a virtual X server with a PulseAudio null
# sink: its window must appear, with the class its desktop entry names, and
# the exit button must end it. Debian's checker, the desktop and AppStream
# validators and man read the package on the way.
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
dpkg-deb -f "$DEB" Depends Installed-Size
# FluidSynth's and libpulse's libraries are loaded by name, out of dpkg-shlibdeps' sight: the
# package names them.
for paquet in libfluidsynth3 libpulse0; do
  dpkg-deb -f "$DEB" Depends | grep -q "$paquet (>= " || echec "Depends without $paquet"
done
# RtMidi is linked to the sequencer port's module alone: dpkg-shlibdeps finds it there.
dpkg-deb -f "$DEB" Depends | grep -q "librtmidi6 (>= " || echec "Depends without librtmidi6"
# Debian's own checker: no error and no warning (info tags are printed).
lintian --allow-root --fail-on error,warning --display-info "$DEB" || echec "lintian"

# Every manual page renders without a warning, and every program has one in
# English and in French (read from the package itself, whatever dpkg excludes).
dpkg-deb -x "$DEB" "$SRV_DIR/contenu"
pages=$(cd "$SRV_DIR/contenu" && find usr/share/man -name '*.gz' | sort)
[ -n "$pages" ] || echec "no manual page"
for page in $pages; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$SRV_DIR/contenu/$page" >"$SRV_DIR/man.txt" 2>"$SRV_DIR/man.err" ||
    { cat "$SRV_DIR/man.err"; echec "man -l $page"; }
  [ ! -s "$SRV_DIR/man.err" ] || { cat "$SRV_DIR/man.err"; echec "man -l $page warns"; }
  [ "$(wc -l <"$SRV_DIR/man.txt")" -gt 40 ] || echec "man -l $page: $(wc -l <"$SRV_DIR/man.txt") lines"
done
for programme in "$SRV_DIR"/contenu/usr/bin/*; do
  nom=$(basename "$programme")
  for page in "usr/share/man/man1/$nom.1.gz" "usr/share/man/fr/man1/$nom.1.gz"; do
    grep -qx "$page" <<<"$pages" || echec "no manual page $page for $nom"
  done
done

DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --reinstall "$DEB" >"$SRV_DIR/apt.log" 2>&1 ||
  { cat "$SRV_DIR/apt.log"; echec "apt-get install"; }

ID=fr.tonalites.Tonalites
for f in /usr/bin/tonalites /usr/share/applications/$ID.desktop /usr/share/metainfo/$ID.metainfo.xml \
  /usr/share/icons/hicolor/32x32/apps/$ID.png /usr/share/icons/hicolor/256x256/apps/$ID.png \
  /usr/share/icons/hicolor/scalable/apps/$ID.svg /usr/share/doc/tonalites/copyright /usr/share/doc/tonalites/changelog.gz; do
  [ -e "$f" ] || echec "missing $f"
done
for f in $(dpkg -L tonalites | grep -E '^/usr/share/applications/.*\.desktop$'); do
  desktop-file-validate "$f" || echec "desktop entry $f"
done
for f in $(dpkg -L tonalites | grep -E '^/usr/share/metainfo/.*\.xml$'); do
  appstreamcli validate --no-net "$f" || echec "metainfo $f"
done
for t in 16 22 24 32 48 64 128 256; do
  f=/usr/share/icons/hicolor/${t}x$t/apps/$ID.png
  [ "$(file -b "$f" | cut -d, -f1-2)" = "PNG image data, $t x $t" ] || echec "icon $f: $(file -b "$f")"
done
# Everything the package holds is the program's own.
dpkg -L tonalites |
  grep -vE '^/usr(/bin(/[^/]+)?|/lib(/[^/]+-linux-[^/]+)?(/tonalites(/[^/]+\.so)?)?|/share(/(applications|metainfo|icons|man)(/.*)?|/doc(/tonalites(/(copyright|changelog\.gz))?)?)?)?$|^/\.$' &&
  echec "the package installs more than the program"
ldd /usr/bin/tonalites | grep 'not found' && echec "unresolved libraries"
# The sequencer port's libraries are the module's, loaded when that port is
# tried, never the program's at start.
MODULE=$(dpkg -L tonalites | grep -E '/tonalites/sequenceur-alsa\.so$') || echec "no sequencer port module"
ldd "$MODULE" | grep 'not found' && echec "unresolved libraries of the module"
readelf -d /usr/bin/tonalites | grep -E 'NEEDED.*(rtmidi|asound|jack)' && echec "the program links the sequencer's libraries"
ldd /usr/bin/tonalites-progres | grep 'not found' && echec "unresolved libraries of the companion"
# The companion's export needs no display at all.
: >"$SRV_DIR/vide.txt"
env -u DISPLAY /usr/bin/tonalites-progres --csv "$SRV_DIR/vide.csv" "$SRV_DIR/vide.txt" || echec "companion --csv"
[ "$(cat "$SRV_DIR/vide.csv")" = "apprenant,date,exercice,niveau,questions,justes,fausses,abandons,rapidite,note" ] ||
  echec "companion CSV header"

maison_privee
demarre_x 1024x768
demarre_son
/usr/bin/tonalites >"$SRV_DIR/app.log" 2>&1 &
APP_PID=$!
attend 15 une_fenetre || echec "no window"
FENETRE=$(fenetres | head -n1)
read -r L H X Y < <(geometrie "$FENETRE")
[ "$L $H" = "640 480" ] || echec "window of ${L}x${H}"
# The installed program finds an output.
! grep -q "pas de son" "$SRV_DIR/app.log" || echec "no sound: $(cat "$SRV_DIR/app.log")"
# The desktop entry names the window's class, so that a launcher ties the
# running window to its entry.
CLASSE=$(xprop -id "$FENETRE" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
ENTREE=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/$ID.desktop)
[ -n "$CLASSE" ] && [ "$CLASSE" = "$ENTREE" ] || echec "WM_CLASS '$CLASSE', StartupWMClass '$ENTREE'"
xdotool mousemove --sync --window "$FENETRE" $((608 + 12)) $((8 + 12)) click 1  # exit (BitBtn5)
fin_du_programme "the installed program, through its exit button,"
[ ! -e "$HOME/Solfegarium" ] || echec "a results file was written without any question"

# With no sound at all, the installed program tries the sequencer port through
# the installed module, which answers (the box is then up; SIGTERM ends it).
sans_son
/usr/bin/tonalites >"$SRV_DIR/app.log" 2>&1 &
APP_PID=$!
attend 15 une_fenetre || echec "no box without sound"
grep -qE "séquenceur ALSA: (absent|présent)" "$SRV_DIR/app.log" || echec "the sequencer port's module did not answer"
kill -TERM "$APP_PID"
fin_du_programme "the installed program without sound, on SIGTERM,"

# The companion's window, with the class its desktop entry names.
/usr/bin/tonalites-progres >"$SRV_DIR/app.log" 2>&1 &
APP_PID=$!
attend 15 une_fenetre || echec "no companion window"
FENETRE=$(fenetres | head -n1)
CLASSE=$(xprop -id "$FENETRE" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
ENTREE=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/fr.tonalites.Progres.desktop)
[ -n "$CLASSE" ] && [ "$CLASSE" = "$ENTREE" ] || echec "companion WM_CLASS '$CLASSE', StartupWMClass '$ENTREE'"
arrete_pid "$APP_PID"
APP_PID=""
echo "package: all passed"
