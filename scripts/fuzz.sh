#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang in their own build directory and runs
# each for a fixed time. Exits non-zero when a target finds a crash; does nothing without clang.
#   FUZZ_SECONDS    seconds per target (default 30)
#   FUZZ_TARGETS    targets to run, by name (default: every fuzz/*_fuzz.cpp)
#   FUZZ_WORKERS    parallel fuzzing processes per target (default 1; libFuzzer's -fork)
#   FUZZ_MERGE      1: afterwards add to fuzz/corpus/<target> the inputs of the run that reach
#                   coverage the checked-in seeds do not (libFuzzer's -merge=1; nothing is removed)
#   FUZZ_BUILD_DIR  build directory (default build/fuzz)
#   FUZZ_JOBS       parallel compile jobs (default 4)
# Runs longer than three minutes a target get ASAN_OPTIONS=malloc_context_size=0 unless
# ASAN_OPTIONS is set.
# For example, a longer run that grows the seeds of two targets with three workers:
#   FUZZ_SECONDS=600 FUZZ_WORKERS=3 FUZZ_MERGE=1 FUZZ_TARGETS="armature_fuzz layout_fuzz" scripts/fuzz.sh
set -euo pipefail

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang not found, skipping"
  exit 0
fi

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-30}"
WORKERS="${FUZZ_WORKERS:-1}"

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMBERLUNE_FUZZ=ON -DTAMBERLUNE_BENCH=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_targets -j "${FUZZ_JOBS:-4}"

names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  for src in "$ROOT"/fuzz/*_fuzz.cpp; do
    [ -e "$src" ] && names+=("$(basename "$src" .cpp)")
  done
fi

# A long run under the address sanitizer would grow by its store of allocation stacks (unwinding
# through uninstrumented libraries) up to the memory limit; without them memory stays flat.
if [ "$SECONDS_EACH" -gt 180 ] && [ -z "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS=malloc_context_size=0
fi

status=0
for name in "${names[@]}"; do
  if [ ! -x "$BUILD/fuzz/$name" ]; then
    echo "fuzz: no target $name"
    status=1
    continue
  fi
  corpus="$BUILD/fuzz/corpus/$name"
  artifacts="$BUILD/fuzz/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  if [ -d "$ROOT/fuzz/corpus/$name" ]; then seeds=("$ROOT/fuzz/corpus/$name"); fi
  parallel=()
  if [ "$WORKERS" -gt 1 ]; then parallel=(-fork="$WORKERS"); fi
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if ! "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "${parallel[@]}" \
      -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}"; then
    echo "fuzz: $name FAILED (see $artifacts)"
    status=1
    continue
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    mkdir -p "$ROOT/fuzz/corpus/$name"
    "$BUILD/fuzz/$name" -merge=1 "$ROOT/fuzz/corpus/$name" "$corpus" 2>&1 | tail -n 1
  fi
done
exit $status
