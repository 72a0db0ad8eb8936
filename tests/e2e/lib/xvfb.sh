# shellcheck shell=bash
# A private Xvfb display for a test, and xdotool on it.
#
#   zk_xvfb_start STATE   starts Xvfb on a free display number (its log in
#                         folder STATE) and waits until a client gets an
#                         answer; sets ZK_XVFB_PID and ZK_XVFB_DISPLAY
#   zk_xvfb_stop          stops it by its PID
#   zk_on_display CMD...  runs CMD on the display, with the settings GTK
#                         needs there (no accessibility bus, settings in
#                         memory)
#
# Call zk_xvfb_start directly (not inside $(...)) so that Xvfb stays a child
# of the calling shell. Needs scripts/lib/demo-env.sh
# sourced (zk_stop_child).

zk_on_display() {
  env DISPLAY="$ZK_XVFB_DISPLAY" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$@"
}

zk_xvfb_start() {
  local state=$1 n first pid i
  mkdir -p "$state" || return 1
  # Tests of several processes start displays at the same time: each begins
  # its search at a number of its own so that two never race for one.
  first=$((100 + ($$ % 500) * 4))
  for ((n = first; n < first + 400; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: the server would reset (refusing connections meanwhile)
    # each time its last client goes, the readiness probe among them.
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset </dev/null >"$state/xvfb.log" 2>&1 &
    pid=$!
    for ((i = 0; i < 600; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.05
    done
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null # another server took the number meanwhile
      continue
    fi
    ZK_XVFB_PID=$pid
    ZK_XVFB_DISPLAY=:$n
    # The socket appears before the server takes clients: ready means a
    # client got an answer.
    for ((i = 0; i < 600; i++)); do
      zk_on_display xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    echo "zk_xvfb_start: Xvfb on :$n takes no clients:" >&2
    cat "$state/xvfb.log" >&2
    zk_xvfb_stop
    return 1
  done
  echo "zk_xvfb_start: no free display number" >&2
  return 1
}

zk_xvfb_stop() {
  zk_stop_child "${ZK_XVFB_PID:-}"
  ZK_XVFB_PID=""
}
