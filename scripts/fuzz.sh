#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang in their own build directory and runs
# each for a fixed time. Exits non-zero when a target finds a crash; does nothing without clang.
#   FUZZ_SECONDS    seconds per target (default 30)
#   FUZZ_BUILD_DIR  build directory (default build/fuzz)
set -euo pipefail

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang not found, skipping"
  exit 0
fi

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-30}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMBERLUNE_FUZZ=ON -DTAMBERLUNE_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_targets

status=0
for src in "$ROOT"/fuzz/*_fuzz.cpp; do
  [ -e "$src" ] || continue
  name="$(basename "$src" .cpp)"
  corpus="$BUILD/fuzz/corpus/$name"
  artifacts="$BUILD/fuzz/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  if [ -d "$ROOT/fuzz/corpus/$name" ]; then seeds=("$ROOT/fuzz/corpus/$name"); fi
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if ! "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}"; then
    echo "fuzz: $name FAILED (see $artifacts)"
    status=1
  fi
done
exit $status
