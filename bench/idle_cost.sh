#!/usr/bin/env bash
# Idle cost of Velmora: the program runs in control-strip mode with auto-collapse
# on, on a private Xvfb with openbox, untouched. Over the measuring time it
# reports the CPU time it used (utime + stime of /proc/PID/stat) as a share of
# one core, and its resident memory (VmRSS) at the end.
#
# Usage: bench/idle_cost.sh [build-dir] [seconds]   (seconds default 60, or $VELMORA_IDLE_SECONDS)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-release}
seconds=${2:-${VELMORA_IDLE_SECONDS:-60}}
settle=${VELMORA_IDLE_SETTLE:-5}
app=$dir/Velmora.app/Velmora
[ -x "$app" ] || { echo "idle_cost: no program at $app" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 3>"$work/displayfd" &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$work/displayfd" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '[:space:]')"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# A settled user: not a first launch, control strip with auto-collapse.
export XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME/Velmora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
python3 - "$XDG_CONFIG_HOME/Velmora/com.Corvane.Velmora.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"ControlStrip": True, "AutoCollapses": True, "FirstRun": 3}, f)
PY

"$app" >"$work/velmora.log" 2>&1 &
pid=$!
pids+=($pid)
sleep "$settle"
kill -0 "$pid" 2>/dev/null || { echo "idle_cost: Velmora did not keep running" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
c0=$(ticks "$pid")
sleep "$seconds"
c1=$(ticks "$pid")
t1=$(date +%s.%N)
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")

awk -v c0="$c0" -v c1="$c1" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  'BEGIN { printf "velmora_idle_cpu: %.3f %% (target <= 0.3 %%)\n", (c1 - c0) / hz / (t1 - t0) * 100 }'
awk -v kb="$rss_kb" 'BEGIN { printf "velmora_idle_rss: %.1f MB (target <= 45 MB)\n", kb / 1024 }'
