#!/usr/bin/env bash
# The time from a click to the menu or pop-up window it opens, for the strip's
# items beside a bare QMenu (bench/open_latency/main.cpp says how).
#
# Usage: bench/open_latency.sh [build-dir] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-release}
rounds=${2:-${VELMORA_OPEN_ROUNDS:-50}}
for program in "$dir/Velmora.app/Velmora" "$dir/bench/ve_bare_qt" "$dir/bench/ve_open_latency"; do
  [ -x "$program" ] || { echo "open_latency: no $program" >&2; exit 1; }
done
exec "$dir/bench/ve_open_latency" "$dir/Velmora.app/Velmora" "$dir/bench/ve_bare_qt" "$rounds"
