#!/usr/bin/env bash
# Installs a built tonalites .deb into a clean Debian 12 root made with
# debootstrap, so that a dependency the package forgot shows: every library
# of the binary must resolve, the soundfont and the fonts must be there, and
# the program must start its window (under Xvfb) and end through its exit
# button. Run as root, outside CI (it takes several minutes):
#   sudo bash scripts/check-deb-clean-root.sh build/tonalites_1.0.0_amd64.deb
set -euo pipefail
deb=$(realpath "$1")
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap

# The same Debian mirror as this machine's apt sources.
miroir=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
  grep -m1 -oE '^(URIs:|deb) *[^ ]+' | awk '{print $2}' || true)
[ -n "$miroir" ] || { echo "no Debian mirror found in apt's sources" >&2; exit 1; }

racine=$(mktemp -d /var/tmp/racine-propre.XXXXXX)
demonte() {
  for m in dev/pts dev proc sys; do umount -l "$racine/$m" 2>/dev/null || true; done
  rm -rf "$racine"
}
trap demonte EXIT

debootstrap --variant=minbase bookworm "$racine" "$miroir"
for m in proc sys dev dev/pts; do mount --bind "/$m" "$racine/$m"; done
cp "$deb" "$racine/tmp/"
cp "$(dirname "$0")/../tests/e2e/serveurs.sh" "$racine/tmp/"
chroot "$racine" /bin/bash -euc "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  # The package alone first, so that nothing else brings what it forgot.
  apt-get install -y --no-install-recommends /tmp/$(basename "$deb")
  if ldd /usr/bin/tonalites | grep 'not found'; then exit 1; fi
  # The sequencer port's module, loaded only when that port is tried: its libraries too.
  for module in \$(dpkg -L tonalites | grep '/tonalites/.*\\.so\$'); do
    if ldd \$module | grep 'not found'; then exit 1; fi
  done
  test -e /usr/share/sounds/sf2/default-GM.sf2
  fc-match 'Comic Sans MS' | grep -i 'comic neue'
  fc-match 'DejaVu Sans Condensed' | grep -i 'condensed'
  # Then a virtual display and a sound server to run it.
  apt-get install -y --no-install-recommends xvfb xauth x11-utils xdotool pulseaudio pulseaudio-utils
  source /tmp/serveurs.sh
  trap serveurs_nettoie EXIT
  export HOME=/tmp/maison; mkdir -p \$HOME
  demarre_x 1024x768
  demarre_son
  /usr/bin/tonalites & APP_PID=\$!
  attend 20 une_fenetre
  fen=\$(fenetres | head -n1)
  xdotool mousemove --sync --window \$fen 620 20 click 1
  attend 20 bash -c \"! kill -0 \$APP_PID\"
  APP_PID=
"
echo "the package installs and runs in a clean Debian 12 root"
