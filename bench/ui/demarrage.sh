#!/usr/bin/env bash
# Start-up of the real program against the toolkit's floor (socle), under
# Xvfb with the program's sound going to a PulseAudio null sink and a private
# HOME: both launched interleaved RUNS times each, timed from launch to the
# X server's map of their window. Prints both medians, their ratio and the
# peak resident memory.
# Usage: demarrage.sh PROGRAM SOCLE CHRONO [RUNS]
set -euo pipefail
APP=$1 SOCLE=$2 CHRONO=$3
RUNS=${4:-9}
source "$(dirname "$0")/../../tests/e2e/serveurs.sh"
serveurs_demarre 1024x768
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$CHRONO" "$RUNS" "$APP" "$SOCLE"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
