# shellcheck shell=bash
# Ending the programs a script started, by their PID only.
#
#   . scripts/lib/process.sh
#   zk_stop_child PID [SIGNAL]

# zk_stop_child PID [SIGNAL]: ends a background child of this shell by its
# PID: SIGNAL (default TERM), up to 10 s to end, then SIGKILL as a last
# resort; reaps it. Nothing happens for an empty PID or one that has ended.
zk_stop_child() {
  local pid=${1:-} signal=${2:-TERM} i
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill "-$signal" "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      # An ended child that is not reaped yet still answers kill -0.
      [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" != Z ]; then
      echo "zk_stop_child: $pid ignored SIG$signal, sending SIGKILL" >&2
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
  return 0
}
