#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the trainer and its progress companion
# (build/progres/app/tonalites-progres) and starts the trainer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=OFF -DTONALITES_BENCH=OFF
cmake --build build --target tonalites tonalites-progres
exec build/app/tonalites
