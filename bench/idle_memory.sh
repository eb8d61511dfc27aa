#!/usr/bin/env bash
# Resident memory at idle of Velmora beside a bare Qt 6 Widgets program
# (bench/bare_qt: one window), one after the other on one private Xvfb with
# openbox, a session bus and a sound server of their own. Velmora shows the
# control strip with every default item, always open; each program is left
# alone for SECONDS seconds (25 unless given) before its VmRSS is read.
# Prints:
#   velmora_rss_idle   Velmora's resident memory
#   bare_qt_rss_idle   the bare Qt program's, in the same run
# With VELMORA_MEMORY_DETAIL set to a folder, also leaves each program's
# smaps_rollup, smaps and thread count there (velmora.*, ve_bare_qt.*).
#
# Usage: bench/idle_memory.sh [build-dir] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-release}
seconds=${2:-${VELMORA_IDLE_MEMORY_SECONDS:-25}}
app=$dir/Velmora.app/Velmora
bare=$dir/bench/ve_bare_qt
[ -x "$app" ] || { echo "idle_memory: no program at $app" >&2; exit 1; }
[ -x "$bare" ] || { echo "idle_memory: no $bare" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A session bus of its own, an Xvfb and openbox.
source "$here/bench/private-session.sh"
start_private_session
export HOME=$work/home
export XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME/Velmora" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
  "--load=module-null-sink sink_name=idle" \
  "--load=module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse-native auth-anonymous=1" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -S "$XDG_RUNTIME_DIR/pulse-native" ] && break
  sleep 0.1
done
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse-native

python3 - "$XDG_CONFIG_HOME/Velmora/com.Corvane.Velmora.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"ControlStrip": True, "AutoCollapses": False, "FirstRun": 3}, f)
PY

xdotool mousemove 400 500 2>/dev/null || true

# Runs a program for the idle time; prints its VmRSS in kB.
idle_rss() {
  "$@" >"$work/program.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep "$seconds"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "idle_memory: $1 did not keep running" >&2
    tail -n 20 "$work/program.log" >&2
    exit 1
  fi
  if [ -n "${VELMORA_MEMORY_DETAIL:-}" ]; then
    local name
    name=$(basename "$1" | tr '[:upper:]' '[:lower:]')
    mkdir -p "$VELMORA_MEMORY_DETAIL"
    cp "/proc/$pid/smaps_rollup" "$VELMORA_MEMORY_DETAIL/$name.smaps_rollup"
    cp "/proc/$pid/smaps" "$VELMORA_MEMORY_DETAIL/$name.smaps"
    ls "/proc/$pid/task" | wc -l > "$VELMORA_MEMORY_DETAIL/$name.threads"
  fi
  awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

velmora=$(idle_rss "$app")
bare_qt=$(idle_rss "$bare")
awk -v kb="$velmora" 'BEGIN { printf "velmora_rss_idle: %.1f MB (target 32)\n", kb / 1024 }'
awk -v kb="$bare_qt" 'BEGIN { printf "bare_qt_rss_idle: %.1f MB (target none, the peer)\n", kb / 1024 }'
