#!/usr/bin/env bash
# Idle cost of Velmora beside tint2 (a clock-only panel that hides itself,
# bench/tint2-idle.tint2rc), both untouched on one private Xvfb with openbox.
# For each display mode (the control strip collapsing itself, the control strip
# always open, the status-item bar) the two programs run alternately, ROUNDS
# rounds of SECONDS seconds each, and the script prints:
#   idle_cpu_vs_tint2_MODE   the median of the rounds' CPU ratios Velmora/tint2,
#                            from the run time of every thread
#                            (/proc/PID/task/*/schedstat, in nanoseconds)
#   idle_wakeups_MODE        voluntary context switches per second of all of
#                            Velmora's threads (median of the rounds)
#   idle_x_round_trips_MODE  X requests per second that waited for the server's
#                            answer (counted by bench's preload library)
#   idle_rss_MODE            Velmora's resident memory at the end
# The pointer rests away from both programs.
#
# Usage: bench/idle_cost.sh [build-dir] [seconds] [rounds]
#   (defaults 30 and 3, or $VELMORA_IDLE_SECONDS, $VELMORA_IDLE_ROUNDS)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-release}
seconds=${2:-${VELMORA_IDLE_SECONDS:-30}}
rounds=${3:-${VELMORA_IDLE_ROUNDS:-3}}
settle=${VELMORA_IDLE_SETTLE:-4}
app=$dir/Velmora.app/Velmora
counter_lib=$dir/bench/libve_xcb_reply_counter.so
[ -x "$app" ] || { echo "idle_cost: no program at $app" >&2; exit 1; }
[ -f "$counter_lib" ] || { echo "idle_cost: no $counter_lib" >&2; exit 1; }
command -v tint2 >/dev/null || { echo "idle_cost: tint2 is not installed (scripts/bootstrap)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  # The last started first: the session bus after the display.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A session bus of its own, an Xvfb and openbox.
source "$here/bench/private-session.sh"
start_private_session
export XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME/Velmora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A desktop has a sound server, and without one the volume item looks for it
# once a second: a private PulseAudio server with a null sink stands in for it.
HOME=$work pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
  "--load=module-null-sink sink_name=idle" \
  "--load=module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse-native auth-anonymous=1" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [ -S "$XDG_RUNTIME_DIR/pulse-native" ] && break
  sleep 0.1
done
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse-native

# The run time in nanoseconds and the voluntary context switches of all the
# threads of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { s += $2 } END { printf "%d\n", s }'; }
round_trips() { od -An -t u8 -N8 "$work/xcb-count" 2>/dev/null | tr -d ' ' || echo 0; }
now() { date +%s.%N; }

# Starts Velmora in a mode; prints its pid.
start_velmora() {
  local control=$1 collapses=$2
  rm -f "$XDG_CONFIG_HOME/Velmora/com.Corvane.Velmora.plist"
  python3 - "$XDG_CONFIG_HOME/Velmora/com.Corvane.Velmora.plist" "$control" "$collapses" <<'PY'
import plistlib, sys
with open(sys.argv[1], "wb") as f:
    plistlib.dump({"ControlStrip": sys.argv[2] == "1", "AutoCollapses": sys.argv[3] == "1", "FirstRun": 3}, f)
PY
  : > "$work/xcb-count"
  LD_PRELOAD=$counter_lib VELMORA_XCB_REPLY_COUNT=$work/xcb-count "$app" >"$work/velmora.log" 2>&1 &
  echo $!
}

# Measures one running process (pid, name) for the measuring time; prints
# "cpu_ns wakeups round_trips seconds rss_kb".
measure() {
  local pid=$1
  xdotool mousemove 400 500 2>/dev/null || true
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "idle_cost: $2 did not keep running" >&2
    [ "$2" = velmora ] && tail -n 20 "$work/velmora.log" >&2
    exit 1
  fi
  local c0 w0 r0 t0 c1 w1 r1 t1 rss
  c0=$(cpu_ns "$pid"); w0=$(wakeups "$pid"); r0=$(round_trips); t0=$(now)
  sleep "$seconds"
  c1=$(cpu_ns "$pid"); w1=$(wakeups "$pid"); r1=$(round_trips); t1=$(now)
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  echo "$((c1 - c0)) $((w1 - w0)) $((r1 - r0)) $(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }') $rss"
}

stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for mode in collapsing_strip control_strip status_bar; do
  case $mode in
    collapsing_strip) control=1 collapses=1 wake_target=0.2 ;;
    control_strip) control=1 collapses=0 wake_target=1.5 ;;
    status_bar) control=0 collapses=0 wake_target=1.5 ;;
  esac
  ratios=() wakes=() trips=() vel_cpu=() peer_cpu=() peer_wakes=() rss=0
  for round in $(seq 1 "$rounds"); do
    pid=$(start_velmora "$control" "$collapses")
    pids+=("$pid")
    read -r vc vw vr vs rss < <(measure "$pid" velmora)
    stop "$pid"
    tint2 -c "$here/bench/tint2-idle.tint2rc" >/dev/null 2>&1 &
    peer=$!
    pids+=("$peer")
    : > "$work/xcb-count"
    read -r pc pw _ ps _ < <(measure "$peer" tint2)
    stop "$peer"
    vel=$(awk -v c="$vc" -v s="$vs" 'BEGIN { printf "%.4f", c / 1e9 / s * 100 }')
    tin=$(awk -v c="$pc" -v s="$ps" 'BEGIN { printf "%.4f", c / 1e9 / s * 100 }')
    vel_cpu+=("$vel"); peer_cpu+=("$tin")
    ratios+=("$(awk -v a="$vc" -v b="$pc" -v s="$vs" -v t="$ps" 'BEGIN { if (b <= 0) b = 1; printf "%.4f", (a / s) / (b / t) }')")
    wakes+=("$(awk -v w="$vw" -v s="$vs" 'BEGIN { printf "%.4f", w / s }')")
    peer_wakes+=("$(awk -v w="$pw" -v s="$ps" 'BEGIN { printf "%.4f", w / s }')")
    trips+=("$(awk -v r="$vr" -v s="$vs" 'BEGIN { printf "%.4f", r / s }')")
  done
  ratio=$(printf '%s\n' "${ratios[@]}" | median)
  vcpu=$(printf '%s\n' "${vel_cpu[@]}" | median)
  tcpu=$(printf '%s\n' "${peer_cpu[@]}" | median)
  wake=$(printf '%s\n' "${wakes[@]}" | median)
  twake=$(printf '%s\n' "${peer_wakes[@]}" | median)
  trip=$(printf '%s\n' "${trips[@]}" | median)
  printf 'idle_cpu_vs_tint2_%s: %.2f x (target <= 1.0; velmora %.3f %%, tint2 %.3f %% of a core)\n' "$mode" "$ratio" "$vcpu" "$tcpu"
  printf 'idle_wakeups_%s: %.2f per_s (target <= %s; tint2 %.2f per_s)\n' "$mode" "$wake" "$wake_target" "$twake"
  printf 'idle_x_round_trips_%s: %.2f per_s (target 0)\n' "$mode" "$trip"
  awk -v kb="$rss" -v m="$mode" 'BEGIN { printf "idle_rss_%s: %.1f MB (target <= 45 MB)\n", m, kb / 1024 }'
done
