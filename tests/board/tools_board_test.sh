#!/usr/bin/env bash
# tools/board from end to end: its Redis, server and check worker start on free ports, a quick
# headless match posts to it, the worker verifies the score, and SIGTERM stops all three.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tidefire-tools-board-XXXXXX")
board_pid=""
cleanup() {
  [[ -n "$board_pid" ]] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# GET PATH from 127.0.0.1:PORT, the answer's body on stdout.
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$1"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$2" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}

# The files are there before the board starts: its redirections happen in the child, which a
# loaded machine may not have run yet when the first look below reads them.
: >"$work/board.out"
: >"$work/board.err"
TIDEFIRE_BUILD_DIR="$build_dir" "$source_dir/tools/board" >"$work/board.out" 2>"$work/board.err" &
board_pid=$!
url=""
for _ in $(seq 300); do  # up to 30 s: Redis, the server and a worker start on a slow machine
  url=$(sed -n 's/^score server at \([^ ]*\) .*/\1/p' "$work/board.out")
  [[ -n "$url" ]] && break
  sleep 0.1
done
[[ -n "$url" ]] || { echo "tools/board did not start:"; cat "$work/board.err"; exit 1; }
port=${url##*:}
redis_port=$(sed -n 's/.*(Redis at 127.0.0.1:\([0-9]*\)).*/\1/p' "$work/board.out")

"$build_dir/tidefire" --headless --quick --seed 41 --user-name ana --data-dir "$work/data" --board "$url" >"$work/game.out"
score=$(sed -n 's/^match 1: .*score \([0-9]*\)$/\1/p' "$work/game.out")
[[ -n "$score" ]] || { echo "no match played:"; cat "$work/game.out"; exit 1; }

top=""
for _ in $(seq 300); do
  top=$(get "$port" /v1/boards/HIGHEST_MATCH_SCORE/top)
  [[ "$top" == *'"verified":true'* ]] && break
  sleep 0.1
done
[[ "$top" == *"\"name\":\"ana\""* && "$top" == *"\"score\":$score,"* && "$top" == *'"verified":true'* ]] ||
  { echo "the board does not show ana's verified $score: $top"; cat "$work/board.err"; exit 1; }

kill -TERM "$board_pid"
wait "$board_pid" || true
board_pid=""
for p in "$port" "$redis_port"; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "port $p still answers after SIGTERM"; exit 1; fi
done
echo "ok: ana's $score verified on $url, all stopped"
