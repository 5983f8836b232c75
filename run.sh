#!/usr/bin/env bash
# Builds the desktop program and runs it; arguments go to the program (./run.sh --frames 300).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset default >/dev/null
# The build says nothing unless it fails; then its whole output shows.
build_log=build/default/run-build.log
if ! cmake --build --preset default --target tamberlune tamberlune-server download_root >"$build_log" 2>&1; then
  cat "$build_log" >&2
  echo "run.sh: the build failed (its output above, also in $build_log)" >&2
  exit 1
fi
# The game with the reference game server beside it (scripts/with-server.sh says when not).
exec ./scripts/with-server.sh ./build/default/tamberlune "$@"
