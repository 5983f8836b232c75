#!/usr/bin/env bash
# Writes proj.android/jni/Android.mk afresh from the tree: the engine module names every engine
# source but the desktop-only ones (those that include SDL), the game module the entry glue and every
# class. Run it after adding or removing a source; tests/jni/AndroidBuildListTest.cpp checks the result.
set -euo pipefail
cd "$(dirname "$0")/.."

list() {  # the sources under $1, one "../../path" continuation line each
  find "$1" -name '*.cpp' | LC_ALL=C sort | while read -r f; do
    if [ "${2:-}" = "no-sdl" ] && grep -q '^#include <SDL' "$f"; then continue; fi
    printf ' \\\n    ../../%s' "$f"
  done
}

{
  cat <<'HEAD'
# The build list of the game's library for ndk-build: every source of the library, by name.
# Written by scripts/android_mk.sh; tests/jni/AndroidBuildListTest.cpp checks it against the tree.
# The third-party libraries (LuaJIT, tolua++, jsoncpp, zlib, expat, libpng, FreeType, libcurl,
# nettle) come in as prebuilt modules of the Android toolchain's own tree.
LOCAL_PATH := $(call my-dir)

# The engine layer.
include $(CLEAR_VARS)
LOCAL_MODULE := lune_engine_static
LOCAL_MODULE_FILENAME := liblune_engine
HEAD
  printf 'LOCAL_SRC_FILES :='
  list engine no-sdl
  printf '\n'
  cat <<'MID'
LOCAL_C_INCLUDES := $(LOCAL_PATH)/../..
LOCAL_EXPORT_C_INCLUDES := $(LOCAL_PATH)/../..
LOCAL_CPPFLAGS := -std=c++20
LOCAL_EXPORT_LDLIBS := -llog -lGLESv2 -lz
include $(BUILD_STATIC_LIBRARY)

# The game: its classes and the entry glue.
include $(CLEAR_VARS)
LOCAL_MODULE := tamberlune
LOCAL_MODULE_FILENAME := libtamberlune
MID
  printf 'LOCAL_SRC_FILES :='
  (cd proj.android/jni && find . -maxdepth 1 -name '*.cpp' | LC_ALL=C sort | sed 's|^\./||' | while read -r f; do printf ' \\\n    %s' "$f"; done)
  list Classes
  printf '\n'
  cat <<'TAIL'
LOCAL_C_INCLUDES := $(LOCAL_PATH)/../..
LOCAL_CPPFLAGS := -std=c++20
LOCAL_WHOLE_STATIC_LIBRARIES := lune_engine_static
include $(BUILD_SHARED_LIBRARY)
TAIL
} > proj.android/jni/Android.mk
