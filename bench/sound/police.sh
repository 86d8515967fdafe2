# shellcheck shell=bash
# The soundfont the program sees, for the sound benchmarks: source this file.
# After police_lanceur PATH, "${LANCE[@]}" PROGRAM runs PROGRAM in a private
# mount namespace of its own where PATH is bound over the file
# /usr/share/sounds/sf2/default-GM.sf2 resolves to; the system's alternative
# and every other process keep the file they had. The program keeps the
# process id it is given (unshare and bash exec it). Without PATH, LANCE is
# empty: the program runs as it is.
police_lanceur() {
  LANCE=()
  [ -n "${1:-}" ] || return 0
  [ -f "$1" ] || { echo "no soundfont $1"; return 1; }
  LANCE=(unshare -m --propagation private bash -c
    'mount --bind "$1" "$(readlink -f /usr/share/sounds/sf2/default-GM.sf2)" && exec "${@:2}"' lance "$1")
}
