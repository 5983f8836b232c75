#!/usr/bin/env bash
# Builds the desktop program and runs it; arguments go to the program (./run.sh --frames 300).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tamberlune tamberlune-server download_root
# The game with the reference game server beside it (scripts/with-server.sh says when not).
exec ./scripts/with-server.sh ./build/default/tamberlune "$@"
