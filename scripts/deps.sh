#!/usr/bin/env bash
# Installs the Debian 12 packages the program needs: "run" for building and
# running it, "test" for that plus the tests, benchmarks and packaging.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)
quoi=${1:-test}

mapfile -t paquets < <(grep -v '^\s*#' "$ici/packages-run.txt" | grep .)
if [ "$quoi" = test ]; then
  mapfile -t -O "${#paquets[@]}" paquets < <(grep -v '^\s*#' "$ici/packages-test.txt" | grep .)
fi

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
[ ${#manquants[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${manquants[@]}"
