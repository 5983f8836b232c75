#!/usr/bin/env bash
# Builds the reference server's download tree: DEST becomes a copy of the game's resources (the
# scripts, layouts and texts of Resources/, the packed tables, the generated art), first source
# first when two hold the same name, as the game searches them. The server offers each file under
# its MD5-versioned name. Only changed files are copied; files no source holds any more go.
# Usage: download-root.sh DEST SOURCE...
set -euo pipefail
dest="$1"
shift
mkdir -p "$dest"
keep="$(mktemp)"
trap 'rm -f "$keep"' EXIT
for src in "$@"; do
  [ -d "$src" ] || continue
  (cd "$src" && find . -type f ! -name '.*' ! -path '*/.*' -print) | sed 's|^\./||' | while IFS= read -r name; do
    # The first source that holds a name wins.
    if grep -qxF -- "$name" "$keep"; then continue; fi
    printf '%s\n' "$name" >>"$keep"
    if ! cmp -s "$src/$name" "$dest/$name"; then
      mkdir -p "$(dirname "$dest/$name")"
      cp -f "$src/$name" "$dest/$name.part"
      mv -f "$dest/$name.part" "$dest/$name"
    fi
  done
done
(cd "$dest" && find . -type f -print) | sed 's|^\./||' | while IFS= read -r name; do
  grep -qxF -- "$name" "$keep" || rm -f "$dest/$name"
done
find "$dest" -mindepth 1 -type d -empty -delete
