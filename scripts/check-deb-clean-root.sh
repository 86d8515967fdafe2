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
miroir=$(grep -h -m1 -oE '^(URIs:|deb) *[^ ]+' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null \
  | head -n1 | awk '{print $2}')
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
chroot "$racine" /bin/sh -euc "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends /tmp/$(basename "$deb") xvfb xauth xdotool
  if ldd /usr/bin/tonalites | grep 'not found'; then exit 1; fi
  test -e /usr/share/sounds/sf2/default-GM.sf2
  fc-match 'Comic Sans MS' | grep -i 'comic neue'
  HOME=/tmp xvfb-run -a sh -c '
    /usr/bin/tonalites & pid=\$!
    fen=\$(timeout 20 xdotool search --sync --onlyvisible --name \"Reconnaissance auditive\" | head -n1)
    eval \$(xdotool getwindowgeometry --shell \"\$fen\")
    xdotool mousemove \$((X + 620)) \$((Y + 20)) click 1
    timeout 20 sh -c \"while kill -0 \$pid 2>/dev/null; do sleep 0.2; done\"
  '
"
echo "the package installs and runs in a clean Debian 12 root"
