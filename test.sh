#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
jobs="$(nproc 2>/dev/null || echo 2)"
ctest --test-dir build/default --output-on-failure -j "$jobs" "$@"
