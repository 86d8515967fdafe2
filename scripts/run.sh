#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONALITES_TESTS=OFF -DTONALITES_BENCH=OFF
cmake --build build --target tonalites
exec build/app/tonalites
