#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the program in build/ and starts it.
#   bash scripts/run.sh                set up, build, start the program
#   bash scripts/run.sh --build-only   set up and build, without starting it
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/commun.sh

demarre=1
case "${1:-}" in
  "") ;;
  --build-only) demarre=0 ;;
  -h | --help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) sed -n '2,4s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac

bash scripts/deps.sh run
configure . build "${OPTIONS_RUN[@]}"
cmake --build build  # the program, its icons and manual pages (what a package holds)
[ "$demarre" -eq 1 ] || exit 0
exec build/app/tonalites
