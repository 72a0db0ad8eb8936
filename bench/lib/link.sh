# shellcheck shell=bash
# The emulated internet link of the benchmarks: two network namespaces of
# this run (names unique to it), each with a TUN device zkl0 (10.77.0.1 for
# the server, 10.77.0.2 for the clients, addresses that exist only inside
# those namespaces), and bench/link-emulator carrying the packets between
# them with a one-way delay, a rate cap and a drop-tail queue. No traffic
# leaves the two namespaces. Needs root.
#
# Source this file (after scripts/lib/nginx.sh), then:
#
#   zk_link_up WORK EMULATOR   makes the namespaces and starts the emulator
#                              (its log and ready file in folder WORK);
#                              returns 1 when it could not
#   zk_link_down               stops the emulator (by PID), deletes the
#                              namespaces and restores the congestion
#                              control list; safe to call twice
#
# zk_link_up sets ZK_LINK_NS_SRV, ZK_LINK_NS_CLI, ZK_LINK_SRV_ADDR,
# ZK_LINK_CLI_ADDR, ZK_LINK_EMULATOR_PID and ZK_LINK_CC_USED (the congestion
# control in effect). Settings: ZK_LINK_DELAY_MS (default 40), ZK_LINK_MBIT
# (200), ZK_LINK_QUEUE_MS (50), ZK_LINK_CC (default: the host's), ZK_LINK_RT
# (1: the emulator runs at real-time priority, chrt -f 10), ZK_LINK_LOSS_PERMILLE
# (default 0: random loss of that many packets in 1000, each way).
#
# zk_link_loss_report prints how many packets the random loss dropped.

ZK_LINK_SRV_ADDR=10.77.0.1
ZK_LINK_CLI_ADDR=10.77.0.2
ZK_LINK_EMULATOR_PID=""
_zk_link_made_ns=()
_zk_link_saved_allowed_cc=""

zk_link_up() {
  local work=$1 emulator=$2 ns i allowed rt=()
  local run_id=$$-$RANDOM
  ZK_LINK_NS_SRV=zk-bench-$run_id-srv
  ZK_LINK_NS_CLI=zk-bench-$run_id-cli
  for ns in "$ZK_LINK_NS_SRV" "$ZK_LINK_NS_CLI"; do
    if ip netns list | grep -qw "$ns"; then
      echo "zk_link_up: namespace $ns exists already" >&2
      return 1
    fi
    ip netns add "$ns" || return 1
    _zk_link_made_ns+=("$ns")
    ip -n "$ns" link set lo up &&
      ip -n "$ns" tuntap add dev zkl0 mode tun &&
      ip -n "$ns" link set zkl0 mtu 1500 up || return 1
  done
  ip -n "$ZK_LINK_NS_SRV" addr add "$ZK_LINK_SRV_ADDR" peer "$ZK_LINK_CLI_ADDR" dev zkl0 || return 1
  ip -n "$ZK_LINK_NS_CLI" addr add "$ZK_LINK_CLI_ADDR" peer "$ZK_LINK_SRV_ADDR" dev zkl0 || return 1
  # TCP congestion control of both ends: the host's default unless
  # ZK_LINK_CC names another (a new namespace starts with the host's). A
  # namespace may only choose from the host's allowed list, so an algorithm
  # missing there is allowed for the run and the list restored afterwards.
  if [ -n "${ZK_LINK_CC:-}" ]; then
    allowed=$(sysctl -n net.ipv4.tcp_allowed_congestion_control)
    if ! grep -qw -- "$ZK_LINK_CC" <<<"$allowed"; then
      _zk_link_saved_allowed_cc=$allowed
      sysctl -qw net.ipv4.tcp_allowed_congestion_control="$allowed $ZK_LINK_CC" || return 1
    fi
    for ns in "$ZK_LINK_NS_SRV" "$ZK_LINK_NS_CLI"; do
      ip netns exec "$ns" sysctl -qw net.ipv4.tcp_congestion_control="$ZK_LINK_CC" || return 1
    done
  fi
  ZK_LINK_CC_USED=$(ip netns exec "$ZK_LINK_NS_SRV" sysctl -n net.ipv4.tcp_congestion_control)
  # Random loss each way: every namespace drops that share of the packets
  # that arrive on its end of the link, whatever the emulator's queue does.
  if [ "${ZK_LINK_LOSS_PERMILLE:-0}" != 0 ]; then
    for ns in "$ZK_LINK_NS_SRV" "$ZK_LINK_NS_CLI"; do
      ip netns exec "$ns" nft -f - <<EOF || return 1
table inet zk_link_loss {
  chain input {
    type filter hook input priority 0; policy accept;
    iifname "zkl0" numgen random mod 1000 < ${ZK_LINK_LOSS_PERMILLE} counter drop
  }
}
EOF
    done
  fi

  # The emulator runs at a real-time priority, so that other work on the
  # machine delays the clients and the server but not the link's own timing
  # (it sleeps in ppoll between packets, so it never holds a core). chrt
  # replaces itself with the emulator: $! is the emulator's PID.
  if [ "${ZK_LINK_RT:-1}" = 1 ] && command -v chrt >/dev/null 2>&1; then
    rt=(chrt -f 10)
  fi
  "${rt[@]}" "$emulator" "$ZK_LINK_NS_SRV" zkl0 "$ZK_LINK_NS_CLI" zkl0 "${ZK_LINK_DELAY_MS:-40}" \
    "${ZK_LINK_MBIT:-200}" "${ZK_LINK_QUEUE_MS:-50}" "$work/link.ready" 2>"$work/link-emulator.log" &
  ZK_LINK_EMULATOR_PID=$!
  for ((i = 0; i < 50; i++)); do
    [ -s "$work/link.ready" ] && break
    kill -0 "$ZK_LINK_EMULATOR_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/link.ready" ]; then
    echo "zk_link_up: the link emulator did not start:" >&2
    cat "$work/link-emulator.log" >&2
    return 1
  fi
  export ZK_LINK_NS_SRV ZK_LINK_NS_CLI ZK_LINK_CC_USED
}

zk_link_loss_report() {
  local ns
  [ "${ZK_LINK_LOSS_PERMILLE:-0}" != 0 ] || return 0
  for ns in "$ZK_LINK_NS_SRV" "$ZK_LINK_NS_CLI"; do
    ip netns exec "$ns" nft list table inet zk_link_loss 2>/dev/null |
      awk -v ns="$ns" -v p="$ZK_LINK_LOSS_PERMILLE" '/counter/ { for (i = 1; i < NF; i++) if ($i == "packets") n = $(i + 1) }
        END { printf "link loss: %s dropped %d arriving packets (%s in 1000 at random)\n", ns, n, p }'
  done
}

zk_link_down() {
  local ns
  if [ -n "$ZK_LINK_EMULATOR_PID" ]; then
    kill -TERM "$ZK_LINK_EMULATOR_PID" 2>/dev/null || true
    wait "$ZK_LINK_EMULATOR_PID" 2>/dev/null || true
    ZK_LINK_EMULATOR_PID=""
  fi
  for ns in "${_zk_link_made_ns[@]}"; do
    ip netns del "$ns" 2>/dev/null || true
  done
  _zk_link_made_ns=()
  if [ -n "$_zk_link_saved_allowed_cc" ]; then
    sysctl -qw net.ipv4.tcp_allowed_congestion_control="$_zk_link_saved_allowed_cc" || true
    _zk_link_saved_allowed_cc=""
  fi
}

# zk_link_build_emulator BUILD: prints the emulator's path, building it with
# g++ when it is missing or older than its source.
zk_link_build_emulator() {
  local root emulator=$1/bench/link-emulator
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if [ ! -x "$emulator" ] || [ "$root/bench/link-emulator.cpp" -nt "$emulator" ]; then
    mkdir -p "$1/bench" &&
      g++ -std=c++20 -O2 -Wall -Wextra -pthread -o "$emulator" "$root/bench/link-emulator.cpp" || return 1
  fi
  printf '%s\n' "$emulator"
}
