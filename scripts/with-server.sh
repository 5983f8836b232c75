#!/usr/bin/env bash
# Runs the game (the program and its arguments) with the reference game server beside it:
# tamberlune-server on 127.0.0.1 on a free port, its store under WRITABLE/server and its download
# root the build's download tree (<build>/download: the game's scripts, tables and art, which a
# first launch downloads into WRITABLE; WRITABLE: the game's --writable, else its default
# directory), the game's --server pointed at the server's start-up XML and its --update-public-key
# at the key the server signs with (made afresh for each run); the server stops when the game exits.
# Without a server: --offline, --server (another server), --battle (table-only battles), --script,
# --viewer and --help.
set -uo pipefail
game="$1"
shift
server_bin="$(dirname "$game")/server/tamberlune-server"
download_root="$(dirname "$game")/download"

writable="${XDG_DATA_HOME:-${HOME:-/tmp}/.local/share}/tamberlune"
use_server=1
sign=()
prev=""
for a in "$@"; do
  case "$a" in
    --offline|--server|--server=*|--battle|--battle=*|--script|--script=*|--viewer|--help|-h) use_server=0 ;;
    --writable=*) writable="${a#--writable=}" ;;
    --sign-suffix=*) sign=(--sign-suffix "${a#--sign-suffix=}") ;;
  esac
  case "$prev" in
    --writable) writable="$a" ;;
    --sign-suffix) sign=(--sign-suffix "$a") ;;
  esac
  prev="$a"
done
if [ "$use_server" = 0 ] || [ ! -x "$server_bin" ]; then
  exec "$game" "$@"
fi

mkdir -p "$writable/server" "$download_root"
# A throw-away key for this run: the server signs the start-up XML and the download list with it,
# the game refuses them unless they are signed with it.
key="$writable/server/update.key"
rm -f "$key"
if ! public_key="$("$server_bin" --make-update-key "$key")"; then
  echo "run.sh: no update key could be made" >&2
  exit 1
fi
out="$writable/server/listening.txt"
: >"$out"
"$server_bin" --host 127.0.0.1 --port 0 --data "$writable/server" --download-root "$download_root" \
  --update-key "$key" "${sign[@]}" >"$out" 2>>"$writable/server/server.log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null' EXIT
url=""
for _ in $(seq 1 100); do
  url="$(sed -n 's|^tamberlune-server: listening on \(http://[^ ]*/\)$|\1|p' "$out")"
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "run.sh: the reference server did not start (see $writable/server/server.log)" >&2
  exit 1
fi
"$game" --server "${url}startup.xml" --update-public-key "$public_key" "$@"
exit $?
