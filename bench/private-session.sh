# Sourced by the measuring scripts: start_private_session starts a session bus
# of its own (as a desktop session has), an Xvfb and openbox, each appended to
# the caller's array pids (stopped by the caller, the last started first), and
# exports DBUS_SESSION_BUS_ADDRESS, GSETTINGS_BACKEND and DISPLAY. Needs $work
# (a private folder) and $here (the source tree).
start_private_session() {
  mkdir -p "$work/bus-home/config" "$work/bus-runtime"
  chmod 700 "$work/bus-runtime"
  env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$work/bus-home" XDG_CONFIG_HOME="$work/bus-home/config" \
    XDG_RUNTIME_DIR="$work/bus-runtime" \
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" --print-address=4 \
    4>"$work/busaddress" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$work/busaddress" ] && break
    sleep 0.1
  done
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/busaddress")
  export GSETTINGS_BACKEND=memory

  exec 3<> "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 3>"$work/displayfd" &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$work/displayfd" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$work/displayfd" | tr -d '[:space:]')"
  openbox --sm-disable --config-file "$here/tests/support/openbox-rc.xml" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}
