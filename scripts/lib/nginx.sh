# shellcheck shell=bash
# Helpers to run Debian's nginx as a local download server on 127.0.0.1 (or
# on an address inside a network namespace that the caller made itself).
#
# Source this file, then:
#
#   zk_free_port                         prints a free TCP port on 127.0.0.1
#   zk_nginx_start STATE SERVE [https]   starts nginx serving folder SERVE on a
#                                        free port, config and run files in
#                                        folder STATE; waits until it answers
#   zk_nginx_stop [PID]                  stops it (SIGQUIT by PID) and waits
#
# zk_nginx_start sets these variables in the calling shell (call it directly,
# not inside $(...), so that the shell keeps nginx as its own child):
#
#   ZK_NGINX_PID     PID of the nginx master process
#   ZK_NGINX_PORT    the port it listens on
#   ZK_NGINX_URL     base URL without a trailing slash, e.g. http://127.0.0.1:PORT
#                    (the host is ZK_NGINX_HOST)
#   ZK_NGINX_CA      for https: the self-signed certificate, usable as a CA
#                    bundle (curl --cacert, ZK_CA_BUNDLE); empty for http
#   ZK_NGINX_CONF    the config file written
#
# Settings read from the environment:
#
#   ZK_NGINX_WORKERS  worker_processes: a number or "auto" (default 1)
#   ZK_NGINX_EXTRA    extra directives put inside the server block, e.g.
#                     "location /slow/ { limit_rate 512k; }"
#   ZK_NGINX_HOST     the IPv4 address to listen on, named in the certificate
#                     and the URL (default 127.0.0.1)
#   ZK_NGINX_HTTP2    set (to anything): an https server offers HTTP/2 as well
#                     (listen ... ssl http2); clients without it keep HTTP/1.1
#   ZK_NGINX_NETNS    a network namespace (ip netns) to run nginx in; the free
#                     port is looked up and the readiness check made inside it
#                     too. Default: none, the caller's namespace
#
# nginx runs as a plain foreground command (daemon off) with its pid file, error
# log and all five temp paths inside STATE, and no access log. Started as root,
# its workers run as nobody: SERVE and every folder above it must be readable
# by others (zk_nginx_start makes SERVE itself world-readable).

ZK_NGINX_BIN=${ZK_NGINX_BIN:-/usr/sbin/nginx}

# shellcheck source=scripts/lib/process.sh
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/process.sh"

# Runs a command in ZK_NGINX_NETNS when it is set, else as it is. Not for
# commands started in the background: there $! would be the PID of the
# subshell running this function (zk_nginx_start uses `ip netns exec`, which
# replaces itself with the command, directly).
zk_nginx_in_ns() {
  if [ -n "${ZK_NGINX_NETNS:-}" ]; then
    ip netns exec "$ZK_NGINX_NETNS" "$@"
  else
    "$@"
  fi
}

# Prints a TCP port that nothing listens on (on 127.0.0.1, or in
# ZK_NGINX_NETNS when set). Ports are taken below the kernel's ephemeral range
# so that outgoing connections do not hold them.
# Another program may still take the port before it is used: zk_nginx_start
# retries with a new port when the bind fails.
zk_free_port() {
  local port tries=0
  while [ "$tries" -lt 200 ]; do
    tries=$((tries + 1))
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 12000))
    if command -v ss >/dev/null 2>&1; then
      if [ -z "$(zk_nginx_in_ns ss -Htan "sport = :$port" 2>/dev/null)" ]; then
        echo "$port"
        return 0
      fi
    elif [ -n "${ZK_NGINX_NETNS:-}" ]; then
      echo "zk_free_port: ss is needed to look up a port in a namespace" >&2
      return 1
    elif ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  echo "zk_free_port: no free port found" >&2
  return 1
}

# Makes a self-signed certificate for HOST (default 127.0.0.1; CN and IP SAN)
# in folder DIR: DIR/cert.pem and DIR/key.pem. Kept if already there.
zk_nginx_make_cert() {
  local dir=$1 host=${2:-127.0.0.1}
  if [ -s "$dir/cert.pem" ] && [ -s "$dir/key.pem" ]; then
    return 0
  fi
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 7 \
    -subj "/CN=$host" \
    -addext "subjectAltName=IP:$host" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1 || {
    echo "zk_nginx_make_cert: openssl req failed" >&2
    return 1
  }
  chmod 644 "$dir/cert.pem"
  chmod 600 "$dir/key.pem"
}

# Writes the nginx config for PORT into STATE/nginx.conf.
zk_nginx_write_conf() {
  local state=$1 serve=$2 scheme=$3 port=$4
  local host=${ZK_NGINX_HOST:-127.0.0.1}
  local listen="listen $host:$port;" tls=""
  if [ "$scheme" = https ]; then
    listen="listen $host:$port ssl${ZK_NGINX_HTTP2:+ http2};"
    tls="ssl_certificate $state/cert.pem;
    ssl_certificate_key $state/key.pem;"
  fi
  cat >"$state/nginx.conf" <<EOF
daemon off;
master_process on;
worker_processes ${ZK_NGINX_WORKERS:-1};
pid $state/nginx.pid;
error_log $state/error.log warn;

events {
  worker_connections 512;
}

http {
  access_log off;
  client_body_temp_path $state/client_body;
  proxy_temp_path $state/proxy;
  fastcgi_temp_path $state/fastcgi;
  uwsgi_temp_path $state/uwsgi;
  scgi_temp_path $state/scgi;

  default_type application/octet-stream;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  keepalive_timeout 60s;

  server {
    $listen
    server_name $host;
    $tls
    root $serve;
    location / { }
    ${ZK_NGINX_EXTRA:-}
  }
}
EOF
}

# zk_nginx_start STATE SERVE [http|https]
zk_nginx_start() {
  local state=$1 serve=$2 scheme=${3:-http}
  local port i pid cacert=() host=${ZK_NGINX_HOST:-127.0.0.1} in_ns=()
  [ -z "${ZK_NGINX_NETNS:-}" ] || in_ns=(ip netns exec "$ZK_NGINX_NETNS")
  if [ ! -x "$ZK_NGINX_BIN" ]; then
    echo "zk_nginx_start: $ZK_NGINX_BIN not found (run scripts/install-deps)" >&2
    return 1
  fi
  if [ "$scheme" != http ] && [ "$scheme" != https ]; then
    echo "zk_nginx_start: scheme must be http or https, not '$scheme'" >&2
    return 1
  fi
  mkdir -p "$state" || return 1
  state=$(cd "$state" && pwd) || return 1
  serve=$(cd "$serve" && pwd) || return 1
  chmod 755 "$state" "$serve" || return 1

  ZK_NGINX_CA=""
  if [ "$scheme" = https ]; then
    zk_nginx_make_cert "$state" "$host" || return 1
    ZK_NGINX_CA=$state/cert.pem
    cacert=(--cacert "$ZK_NGINX_CA")
  fi

  for _ in 1 2 3 4 5; do
    port=$(zk_free_port) || return 1
    zk_nginx_write_conf "$state" "$serve" "$scheme" "$port"
    : >"$state/error.log"
    rm -f "$state/nginx.pid"
    "${in_ns[@]}" "$ZK_NGINX_BIN" -p "$state" -c "$state/nginx.conf" -e "$state/error.log" \
      </dev/null >>"$state/nginx.out" 2>&1 &
    pid=$!
    # Wait until it answers (any HTTP status will do), at most 10 s.
    for ((i = 0; i < 100; i++)); do
      if ! kill -0 "$pid" 2>/dev/null; then
        break
      fi
      # nginx writes its pid file only once it holds the port: before that an
      # answer may come from another server on the same port.
      if [ "$(cat "$state/nginx.pid" 2>/dev/null)" = "$pid" ] &&
        zk_nginx_in_ns curl -s -o /dev/null --max-time 2 "${cacert[@]}" "$scheme://$host:$port/" 2>/dev/null; then
        ZK_NGINX_PID=$pid
        ZK_NGINX_PORT=$port
        ZK_NGINX_URL=$scheme://$host:$port
        ZK_NGINX_CONF=$state/nginx.conf
        export ZK_NGINX_PID ZK_NGINX_PORT ZK_NGINX_URL ZK_NGINX_CA ZK_NGINX_CONF
        return 0
      fi
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      # Running but not answering: give up rather than guess.
      kill -QUIT "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      echo "zk_nginx_start: nginx did not answer on port $port; error log:" >&2
      cat "$state/error.log" >&2 || true
      return 1
    fi
    wait "$pid" 2>/dev/null || true
    if grep -q "Address already in use" "$state/error.log" "$state/nginx.out" 2>/dev/null; then
      continue # port taken meanwhile: try another one
    fi
    echo "zk_nginx_start: nginx failed to start; error log:" >&2
    cat "$state/error.log" "$state/nginx.out" >&2 2>/dev/null || true
    return 1
  done
  echo "zk_nginx_start: could not bind a free port after 5 attempts" >&2
  return 1
}

# zk_nginx_stop [PID]: graceful stop with SIGQUIT, waits for the process to
# end (SIGKILL as a last resort). Defaults to $ZK_NGINX_PID.
zk_nginx_stop() {
  local pid=${1:-${ZK_NGINX_PID:-}}
  zk_stop_child "$pid" QUIT
  if [ "${ZK_NGINX_PID:-}" = "$pid" ]; then
    ZK_NGINX_PID=""
  fi
  return 0
}
