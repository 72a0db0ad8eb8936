# shellcheck shell=bash
# The demo environment: everything the installer talks to, on 127.0.0.1,
# inside one folder. nginx serves the demo product's setup program
# (zk-fake-setup) as /lumivo/LumivoSetup.exe and, as the second download
# address, /mirror/LumivoSetup.exe; zk-services answers the web-log,
# geolocation and analytics requests, hands out a product configuration
# that names those two addresses and the MD5 of the served file, and records
# every request it receives.
#
# Source this file, then:
#
#   zk_demo_start DIR SERVICES FAKE_SETUP [SIGN [tampered]]
#                                           starts the environment in folder
#                                           DIR (made if missing) with the
#                                           zk-services and zk-fake-setup
#                                           programs given; with SIGN (the
#                                           zk-sign program) it makes a key
#                                           pair for the run, signs the
#                                           served setup program (.sig beside
#                                           it) and gives the installer the
#                                           public key; with "tampered" as
#                                           well, the served program is then
#                                           changed, and the configuration
#                                           names the changed file's MD5, as
#                                           an attacker on the path would
#   zk_demo_stop                            stops what zk_demo_start started,
#                                           by PID; safe to call twice
#   zk_demo_events                          prints the actions of the
#                                           analytics hits received, in order
#   zk_demo_log                             prints the installer's diagnostic
#                                           log file (nothing before it exists)
#   zk_demo_installed                       prints the installed product's
#                                           program (nothing before it exists)
#   zk_stop_child PID [SIGNAL]              ends a background child by PID
#
# Call zk_demo_start directly, not inside $(...) or a pipe, so that both
# servers stay children of the calling shell and zk_demo_stop can end them.
# It sets these variables in the calling shell:
#
#   ZK_DEMO_DIR           DIR as an absolute path
#   ZK_DEMO_DOWNLOAD_URL  the first download address
#   ZK_DEMO_EXTRA_URL     the second download address
#   ZK_DEMO_MD5           MD5 of the served setup program
#   ZK_DEMO_SIGNING_KEY   the public key the installer is given (empty
#                         without SIGN)
#   ZK_DEMO_SERVICES_URL  base address of zk-services
#   ZK_DEMO_SERVICES_PID  PID of zk-services (nginx: ZK_NGINX_PID)
#   ZK_DEMO_RECORD        the file zk-services records every request in
#   ZK_DEMO_OPENED        the file the web-page opener appends each page to
#   ZK_DEMO_ENV           array of NAME=VALUE settings for zendrik-setup:
#                         env "${ZK_DEMO_ENV[@]}" zendrik-setup
#
# With ZK_DEMO_SCHEME=https set, nginx serves the setup program over TLS
# with a certificate made for the run (ZK_NGINX_CA, a CA bundle); the caller
# makes the installer trust it (ZK_CA_BUNDLE, or the system's store).
#
# Layout of DIR: .zk-demo (an empty marker), www/ (served), nginx/ (its config and logs), keys/ (with SIGN), services/
# (configuration, record, output), registry/, programs/ (the install folder
# lies below it), tmp/ (the installer's temporary folder: work folder and
# diagnostic log), bin/open-url (the opener: records, opens nothing).
#
# Only loopback: every address the installer is given names 127.0.0.1, and
# the configuration names no page to look up further addresses in.

_zk_demo_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/lib/nginx.sh
. "$_zk_demo_lib/nginx.sh"

ZK_DEMO_PRODUCT_NAME="Zendrik Lumivo"
ZK_DEMO_PROCESS_NAME="Lumivo_NetFrameCheck.exe"

# zk_demo_write_config FILE SIZE: the configuration zk-services answers.
zk_demo_write_config() {
  cat >"$1" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Downloader>
  <Downloader_id>46</Downloader_id>
  <Software_id>301</Software_id>
  <Site_id>102</Site_id>
  <Software_name>$ZK_DEMO_PRODUCT_NAME</Software_name>
  <Software_version>5.0.0.0</Software_version>
  <Process_name>$ZK_DEMO_PROCESS_NAME</Process_name>
  <Install_url></Install_url>
  <Download_url>$ZK_DEMO_DOWNLOAD_URL</Download_url>
  <Banner_url></Banner_url>
  <Licensefile_url></Licensefile_url>
  <Md5>$ZK_DEMO_MD5</Md5>
  <Filesize>$2</Filesize>
  <Extra_download_url>$ZK_DEMO_EXTRA_URL</Extra_download_url>
  <Cnet_download_url></Cnet_download_url>
  <Md5_extra></Md5_extra>
</Downloader>
EOF
}

# zk_demo_start_services PROGRAM CONFIG: starts zk-services on a free port
# and waits until it answers. Retries with another port when the port was
# taken meanwhile (zk-services exits 1 then). With ZK_DEMO_NETNS set, it
# runs in that network namespace (ip netns exec replaces itself with it, so
# $! is its PID), on that namespace's loopback.
zk_demo_start_services() {
  local program=$1 config=$2 port pid i out=$ZK_DEMO_DIR/services/output.log in_ns=()
  [ -z "${ZK_DEMO_NETNS:-}" ] || in_ns=(ip netns exec "$ZK_DEMO_NETNS")
  for _ in 1 2 3 4 5; do
    port=$(ZK_NGINX_NETNS=${ZK_DEMO_NETNS:-} zk_free_port) || return 1
    # --exit-with-parent: a caller killed without its clean-up leaves no
    # server behind.
    "${in_ns[@]}" "$program" --port "$port" --record "$ZK_DEMO_RECORD" --config "$config" --exit-with-parent \
      </dev/null >>"$out" 2>&1 &
    pid=$!
    for ((i = 0; i < 100; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      # A control path: answered (400) but never recorded.
      if "${in_ns[@]}" curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/_control/ready" 2>/dev/null; then
        ZK_DEMO_SERVICES_PID=$pid
        ZK_DEMO_SERVICES_URL=http://127.0.0.1:$port
        return 0
      fi
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      zk_stop_child "$pid"
      echo "zk_demo_start: zk-services did not answer on port $port:" >&2
      cat "$out" >&2
      return 1
    fi
    local rc=0
    wait "$pid" 2>/dev/null || rc=$?
    [ "$rc" -eq 1 ] && continue # port taken meanwhile
    echo "zk_demo_start: zk-services exited with status $rc:" >&2
    cat "$out" >&2
    return 1
  done
  echo "zk_demo_start: zk-services found no free port after 5 attempts" >&2
  return 1
}

# zk_demo_sign SIGN TAMPERED: a key pair for this run in keys/, the served
# setup programs signed with it; with TAMPERED "tampered", bytes added to
# them after signing.
zk_demo_sign() {
  local sign=$1 tampered=$2 location served
  mkdir -p "$ZK_DEMO_DIR/keys" || return 1
  "$sign" keygen "$ZK_DEMO_DIR/keys/demo-private.pem" "$ZK_DEMO_DIR/keys/demo-public.pem" >/dev/null || return 1
  for location in lumivo mirror; do
    served=$ZK_DEMO_DIR/www/$location/LumivoSetup.exe
    "$sign" sign "$ZK_DEMO_DIR/keys/demo-private.pem" "$served" >/dev/null && chmod 644 "$served.sig" || return 1
    if [ "$tampered" = tampered ]; then
      printf 'changed after signing\n' >>"$served" || return 1
    fi
  done
  ZK_DEMO_SIGNING_KEY=$ZK_DEMO_DIR/keys/demo-public.pem
}

# zk_demo_start DIR SERVICES FAKE_SETUP [SIGN [tampered]]
zk_demo_start() {
  local dir=$1 services=${2:-} fake_setup=${3:-} sign=${4:-} tampered=${5:-} location size
  if [ ! -x "$services" ] || [ ! -x "$fake_setup" ] || { [ -n "$sign" ] && [ ! -x "$sign" ]; }; then
    echo "zk_demo_start: usage: zk_demo_start DIR ZK_SERVICES ZK_FAKE_SETUP [ZK_SIGN [tampered]] (programs built)" >&2
    return 1
  fi
  if [ -n "$tampered" ] && { [ "$tampered" != tampered ] || [ -z "$sign" ]; }; then
    echo "zk_demo_start: the fifth argument is \"tampered\", after ZK_SIGN" >&2
    return 1
  fi
  mkdir -p "$dir" || return 1
  ZK_DEMO_DIR=$(cd "$dir" && pwd) || return 1
  # nginx started as root serves as nobody: the served files must be
  # readable, and every folder above them open to others.
  chmod 755 "$ZK_DEMO_DIR" || return 1
  if [ "$(id -u)" -eq 0 ]; then
    local above=$ZK_DEMO_DIR
    while [ "$above" != / ]; do
      above=$(dirname "$above")
      if [ "$(($(stat -c '%#a' "$above") & 1))" -eq 0 ]; then
        echo "zk_demo_start: nginx's workers (user nobody) cannot enter $above: use a folder that others may enter" >&2
        return 1
      fi
    done
  fi
  mkdir -p "$ZK_DEMO_DIR"/{www,nginx,services,registry,programs,tmp,bin} || return 1
  : >"$ZK_DEMO_DIR/.zk-demo" # tells a later run that the folder is the demo's
  for location in lumivo mirror; do
    mkdir -p "$ZK_DEMO_DIR/www/$location" &&
      cp "$fake_setup" "$ZK_DEMO_DIR/www/$location/LumivoSetup.exe" &&
      chmod 755 "$ZK_DEMO_DIR/www/$location" &&
      chmod 644 "$ZK_DEMO_DIR/www/$location/LumivoSetup.exe" || return 1
  done
  ZK_DEMO_SIGNING_KEY=
  if [ -n "$sign" ]; then
    zk_demo_sign "$sign" "$tampered" || {
      echo "zk_demo_start: signing the setup program with $sign failed" >&2
      return 1
    }
  fi
  ZK_DEMO_MD5=$(md5sum "$ZK_DEMO_DIR/www/lumivo/LumivoSetup.exe" | cut -d' ' -f1) || return 1
  size=$(stat -c %s "$ZK_DEMO_DIR/www/lumivo/LumivoSetup.exe") || return 1

  zk_nginx_start "$ZK_DEMO_DIR/nginx" "$ZK_DEMO_DIR/www" "${ZK_DEMO_SCHEME:-http}" || return 1
  ZK_DEMO_DOWNLOAD_URL=$ZK_NGINX_URL/lumivo/LumivoSetup.exe
  ZK_DEMO_EXTRA_URL=$ZK_NGINX_URL/mirror/LumivoSetup.exe

  zk_demo_write_config "$ZK_DEMO_DIR/services/configuration.xml" "$size" || return 1
  ZK_DEMO_RECORD=$ZK_DEMO_DIR/services/record.txt
  : >"$ZK_DEMO_RECORD"
  zk_demo_start_services "$services" "$ZK_DEMO_DIR/services/configuration.xml" || return 1

  # The thank-you page goes to a file instead of a browser. The page comes
  # as one argument and is written as data, never run.
  ZK_DEMO_OPENED=$ZK_DEMO_DIR/opened.txt
  printf '#!/usr/bin/env bash\nprintf "%%s\\n" "$*" >>%q\n' "$ZK_DEMO_OPENED" >"$ZK_DEMO_DIR/bin/open-url" || return 1
  chmod 755 "$ZK_DEMO_DIR/bin/open-url" || return 1

  # shellcheck disable=SC2034 # for the caller
  ZK_DEMO_ENV=(
    "ZK_WEBLOG_URL=$ZK_DEMO_SERVICES_URL"
    "ZK_SERVICE_ADDRESS_URL=$ZK_DEMO_SERVICES_URL/downloads/service/softwarelog.txt"
    "ZK_GEOLOCATION_URL=$ZK_DEMO_SERVICES_URL/csv"
    "ZK_ANALYTICS_URL=$ZK_DEMO_SERVICES_URL/collect"
    "ZK_REGISTRY_DIR=$ZK_DEMO_DIR/registry"
    "ZK_PROGRAM_FILES=$ZK_DEMO_DIR/programs"
    "TMPDIR=$ZK_DEMO_DIR/tmp"
    "ZK_URL_OPENER=$ZK_DEMO_DIR/bin/open-url"
  )
  [ -z "$ZK_DEMO_SIGNING_KEY" ] || ZK_DEMO_ENV+=("ZK_SIGNING_KEYS=$ZK_DEMO_SIGNING_KEY")
  export ZK_DEMO_DIR ZK_DEMO_DOWNLOAD_URL ZK_DEMO_EXTRA_URL ZK_DEMO_MD5 ZK_DEMO_SERVICES_URL \
    ZK_DEMO_SERVICES_PID ZK_DEMO_RECORD ZK_DEMO_OPENED ZK_DEMO_SIGNING_KEY
}

# zk_demo_stop: zk-services with SIGTERM, then nginx; each by its PID.
zk_demo_stop() {
  zk_stop_child "${ZK_DEMO_SERVICES_PID:-}"
  ZK_DEMO_SERVICES_PID=""
  zk_nginx_stop "${ZK_NGINX_PID:-}"
}

# zk_demo_events: the action (ea=) of every analytics hit zk-services
# received, one a line, in the order they arrived.
zk_demo_events() {
  [ -f "${ZK_DEMO_RECORD:-}" ] || return 0
  awk -F'\t' '$1 == "POST" && $2 ~ /^\/collect/ {
    n = split($3, fields, "&")
    for (i = 1; i <= n; i++) if (fields[i] ~ /^ea=/) print substr(fields[i], 4)
  }' "$ZK_DEMO_RECORD"
}

# zk_demo_log: the diagnostic log, $TMPDIR/<product>/<setup file>.log.
zk_demo_log() {
  local log
  for log in "$ZK_DEMO_DIR/tmp/$ZK_DEMO_PRODUCT_NAME"/*.log; do
    [ -f "$log" ] && printf '%s\n' "$log"
  done
}

# zk_demo_installed: the product's program below the program-files folder.
zk_demo_installed() {
  find "$ZK_DEMO_DIR/programs" -name "$ZK_DEMO_PROCESS_NAME" -type f 2>/dev/null
}
