# shellcheck shell=bash
# shellcheck disable=SC2154 # bench_* and zk_fetch* are set by the sourcing script
# Shared parts of bench/engine-bench and bench/link-bench: the download clients,
# one timed download, and the table of medians.
#
# Source this file, then set before calling zk_bench_run_one:
#
#   bench_work     the run's temp folder (downloads go to bench_work/dl)
#   bench_results  file that gets one line per download:
#                  GROUP TOOL RUN WALL_S CPU_S RSS_KIB MD5OK EXIT LOAD1
#   bench_src_md5  MD5 of the served file
#   bench_url      URL of the served file
#   bench_ca       CA bundle for https (empty for http)
#   bench_prefix   array: command put before every client, e.g.
#                  (ip netns exec NAME); empty to run them as they are
#   bench_workers  zk-fetch --workers
#   bench_access_log  nginx's access log of the server in use (the server
#                  block gets it through zk_bench_access_log_directive); each
#                  download's requests are the lines it added. Empty: "–"
#   zk_fetch       the zk-fetch binary; zk_fetch_before another one (the tool
#                  "zk-before"), optional
#
# Results line: GROUP TOOL RUN WALL_S CPU_S RSS_KIB MD5OK EXIT LOAD1 REQUESTS
# PROTOCOL (the HTTP version most of the download's requests used, from the
# access log: "1.1" or "2.0").
#
# Settings read from the environment:
#   ZK_BENCH_CPUS   a CPU list for taskset -c (e.g. 0,1): every client runs
#                   on those cores only
#   ZK_FETCH_CPUS   the same for zk-fetch and zk-before only (overrides
#                   ZK_BENCH_CPUS for them)
#
# bench_failures counts the downloads that failed or had a wrong MD5.

bench_failures=0
bench_prefix=()
bench_access_log=""

# The peers: every client that is not a zk-fetch. The tables give each row's
# ratio to the fastest of them in the same group.
zk_bench_peers="aria2c axel curl wget2"

# zk_bench_access_log_directive FILE: the nginx directive (for
# ZK_NGINX_EXTRA) that logs every request to FILE, unbuffered, so that the
# requests of one download can be counted right after it.
zk_bench_access_log_directive() { printf 'access_log %s;' "$1"; }

# The 1-minute load average: every other process on the machine distorts the
# numbers, so each download records it.
zk_bench_load() { cut -d' ' -f1 /proc/loadavg; }

# zk_bench_command TOOL OUT: sets the array bench_cmd to the command line of
# TOOL downloading bench_url into OUT.
zk_bench_command() {
  local tool=$1 out=$2
  case $tool in
  zk-fetch | zk-before)
    local bin=$zk_fetch
    [ "$tool" = zk-fetch ] || bin=$zk_fetch_before
    bench_cmd=("$bin" "$bench_url" "$out" --workers "$bench_workers")
    [ -z "$bench_ca" ] || bench_cmd=(env "ZK_CA_BUNDLE=$bench_ca" "${bench_cmd[@]}")
    ;;
  aria2c)
    bench_cmd=(aria2c --no-conf -x10 -s10 -k1M --allow-overwrite=true
      --auto-file-renaming=false --console-log-level=warn --summary-interval=0
      --download-result=hide -d "$(dirname "$out")" -o "$(basename "$out")")
    [ -z "$bench_ca" ] || bench_cmd+=("--ca-certificate=$bench_ca")
    bench_cmd+=("$bench_url")
    ;;
  axel)
    # axel checks the server's name with the host-name rules only, so it
    # cannot verify a certificate issued to an IP address: over https it runs
    # with -k. That spares it one certificate check per connection.
    bench_cmd=(axel -n 10 -q -N -o "$out")
    [ -z "$bench_ca" ] || bench_cmd+=(-k)
    bench_cmd+=("$bench_url")
    ;;
  curl)
    bench_cmd=(curl -q -sS -f -o "$out")
    [ -z "$bench_ca" ] || bench_cmd+=(--cacert "$bench_ca")
    bench_cmd+=("$bench_url")
    ;;
  wget2)
    # Ten threads and 1 MiB chunks, the nearest to the others' ten
    # connections; 1.99.1 still opens one connection for one file (the
    # chunks are requests one after another on it, or HTTP/2 streams).
    bench_cmd=(wget2 --no-config --max-threads=10 --chunk-size=1M -q --no-hsts --no-hpkp
      --no-tcp-fastopen -O "$out")
    [ -z "$bench_ca" ] || bench_cmd+=("--ca-certificate=$bench_ca")
    bench_cmd+=("$bench_url")
    ;;
  *)
    echo "bench: unknown tool '$tool'" >&2
    return 1
    ;;
  esac
  local cpus=${ZK_BENCH_CPUS:-}
  case $tool in zk-fetch | zk-before) cpus=${ZK_FETCH_CPUS:-$cpus} ;; esac
  [ -z "$cpus" ] || bench_cmd=(taskset -c "$cpus" "${bench_cmd[@]}")
}

# Lines of the access log so far (0 when there is none yet).
zk_bench_log_lines() {
  if [ -n "$bench_access_log" ] && [ -f "$bench_access_log" ]; then
    wc -l <"$bench_access_log"
  else
    echo 0
  fi
}

# zk_bench_requests FROM: prints "REQUESTS PROTOCOL" of the access log's lines
# after line FROM ("– –" without a log).
zk_bench_requests() {
  if [ -z "$bench_access_log" ]; then
    echo "– –"
    return 0
  fi
  tail -n +"$(($1 + 1))" "$bench_access_log" 2>/dev/null | awk '
    { n++; if (match($0, /HTTP\/[0-9.]+"/)) p[substr($0, RSTART + 5, RLENGTH - 6)]++ }
    END { best = "–"; for (k in p) if (best == "–" || p[k] > p[best]) best = k; printf "%d %s\n", n, best }'
}

# Removes a download and whatever state its tool keeps beside it.
zk_bench_remove_download() {
  rm -f "$1" "$1.xml" "$1.db" "$1.aria2" "$1.st"
}

# zk_bench_run_one GROUP TOOL RUN: one timed download into bench_work/dl.
zk_bench_run_one() {
  local group=$1 tool=$2 run=$3
  local out=$bench_work/dl/payload.bin
  local log=$bench_work/logs/$group-$tool-$run.log timing=$bench_work/logs/$group-$tool-$run.time
  local rc=0 md5ok=no load from requests
  zk_bench_remove_download "$out"
  zk_bench_command "$tool" "$out" || return 1
  sync # no write-back of earlier files during the timed run
  load=$(zk_bench_load)
  from=$(zk_bench_log_lines)
  "${bench_prefix[@]}" /usr/bin/time -f '%e %U %S %M' -o "$timing" "${bench_cmd[@]}" >"$log" 2>&1 || rc=$?
  requests=$(zk_bench_requests "$from")
  if [ -f "$out" ] && [ "$(md5sum "$out" | cut -d' ' -f1)" = "$bench_src_md5" ]; then
    md5ok=yes
  fi
  if [ "$rc" -ne 0 ] || [ "$md5ok" != yes ]; then
    bench_failures=$((bench_failures + 1))
    echo "bench: $tool, $group (run $run) failed: exit $rc, MD5 $md5ok; last lines:" >&2
    tail -n 5 "$log" >&2 || true
  fi
  # /usr/bin/time adds a "Command exited with non-zero status" line first.
  tail -n 1 "$timing" | awk -v g="$group" -v t="$tool" -v r="$run" -v m="$md5ok" -v c="$rc" -v l="$load" \
    -v q="$requests" '{ printf "%s %s %s %s %.2f %s %s %s %s %s\n", g, t, r, $1, $2 + $3, $4, m, c, l, q }' \
    >>"$bench_results"
  printf '  %-13s %-9s run %s: %7ss wall, exit %s, MD5 %s, load %s, requests %s\n' "$group" "$tool" "$run" \
    "$(tail -n 1 "$timing" | cut -d' ' -f1)" "$rc" "$md5ok" "$load" "${requests/ / HTTP\/}" >&2
  zk_bench_remove_download "$out"
}

# zk_bench_rounds GROUP RUNS TOOL...: RUNS rounds of every tool, the order
# rotated each round so that no tool always goes first.
zk_bench_rounds() {
  local group=$1 runs=$2 run i
  shift 2
  local tools=("$@")
  for ((run = 1; run <= runs; run++)); do
    for ((i = 0; i < ${#tools[@]}; i++)); do
      zk_bench_run_one "$group" "${tools[(i + run - 1) % ${#tools[@]}]}" "$run"
    done
  done
}

# zk_bench_table RESULTS SIZE_MIB [FLOOR_S]: a Markdown table of the medians
# per group and tool, with the ratio of the wall time to the best peer's (the
# fastest median wall time among the other peers of the group, named in
# brackets), ratios to aria2c's medians in the same group, the requests per
# download (median, and the range), the HTTP version the server saw, the
# ratio to the link's floor FLOOR_S when given, and every run's wall time.
zk_bench_table() {
  awk -v mib="$2" -v floor="${3:-}" -v peers="$zk_bench_peers" '
    function median(list,   n, a, i, j, t) {
      n = split(list, a, " ")
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    BEGIN { n = split(peers, pl, " "); for (i = 1; i <= n; i++) peer[pl[i]] = 1 }
    {
      k = $1 SUBSEP $2
      if (!(k in seen)) { seen[k] = 1; order[++count] = k }
      wall[k] = wall[k] " " $4; cpu[k] = cpu[k] " " $5; rss[k] = rss[k] " " $6; load[k] = load[k] " " $9
      each[k] = each[k] (each[k] == "" ? "" : ", ") $4
      if ($6 > peak[k]) peak[k] = $6
      runs[k]++; if ($7 == "yes" && $8 == 0) good[k]++
      if ($10 ~ /^[0-9]+$/) {
        req[k] = req[k] " " $10
        if (!(k in reqlo) || $10 + 0 < reqlo[k]) reqlo[k] = $10 + 0
        if (!(k in reqhi) || $10 + 0 > reqhi[k]) reqhi[k] = $10 + 0
      }
      if ($11 ~ /^[0-9.]+$/) {
        if (!(k in proto)) proto[k] = $11
        else if (index("/" proto[k] "/", "/" $11 "/") == 0) proto[k] = proto[k] "/" $11
      }
    }
    END {
      printf "| group | tool | wall s | MiB/s | CPU s | peak RSS MiB (max) | requests (range) | HTTP | wall / best peer | wall / aria2c | CPU / aria2c | RSS / aria2c |%s MD5 ok | wall s of each run | load |\n",
        (floor != "" ? " wall / floor |" : "")
      printf "|---|---|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|%s---|---|---|\n", (floor != "" ? "---:|" : "")
      for (i = 1; i <= count; i++) {
        k = order[i]
        w[k] = median(wall[k]); c[k] = median(cpu[k]); r[k] = median(rss[k]) / 1024
      }
      for (i = 1; i <= count; i++) {
        k = order[i]; split(k, gt, SUBSEP); a = gt[1] SUBSEP "aria2c"
        n = split(load[k], l, " "); lo = l[1]; hi = l[1]
        for (j = 2; j <= n; j++) { if (l[j] + 0 < lo + 0) lo = l[j]; if (l[j] + 0 > hi + 0) hi = l[j] }
        best = ""
        for (j = 1; j <= count; j++) {
          split(order[j], ot, SUBSEP)
          if (ot[1] != gt[1] || ot[2] == gt[2] || !(ot[2] in peer) || w[order[j]] <= 0) continue
          if (best == "" || w[order[j]] < w[best]) best = order[j]
        }
        if (best != "") split(best, bt, SUBSEP)
        requests = (k in req) ? sprintf("%g (%d–%d)", median(req[k]), reqlo[k], reqhi[k]) : "–"
        printf "| %s | %s | %.2f | %.1f | %.2f | %.1f (%.1f) | %s | %s | %s | %s | %s | %s |%s %d/%d | %s | %s–%s |\n",
          gt[1], gt[2], w[k], (w[k] > 0 ? mib / w[k] : 0), c[k], r[k], peak[k] / 1024, requests,
          (k in proto ? proto[k] : "–"),
          (best != "" ? sprintf("%.2f (%s)", w[k] / w[best], bt[2]) : "–"),
          (w[a] > 0 ? sprintf("%.2f", w[k] / w[a]) : "–"), (c[a] > 0 ? sprintf("%.2f", c[k] / c[a]) : "–"),
          (r[a] > 0 ? sprintf("%.2f", r[k] / r[a]) : "–"),
          (floor != "" ? sprintf(" %.2f |", w[k] / floor) : ""), good[k], runs[k], each[k], lo, hi
      }
      b = 0
      for (i = 1; i <= count; i++) { k = order[i]; split(k, gt, SUBSEP); if (gt[2] == "zk-before") b = 1 }
      if (!b) exit
      printf "\n| link | zk-fetch wall s | zk-before wall s | after / before (wall) | zk-fetch CPU s | zk-before CPU s | after / before (CPU) |\n"
      printf "|---|---:|---:|---:|---:|---:|---:|\n"
      for (i = 1; i <= count; i++) {
        k = order[i]; split(k, gt, SUBSEP)
        if (gt[2] != "zk-fetch") continue
        z = gt[1] SUBSEP "zk-before"
        if (!(z in w)) continue
        printf "| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", gt[1], w[k], w[z], w[k] / w[z], c[k], c[z], (c[z] > 0 ? c[k] / c[z] : 0)
      }
    }' "$1"
}
