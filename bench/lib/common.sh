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
#   zk_fetch       the zk-fetch binary; zk_fetch_before another one (the tool
#                  "zk-before"), optional
#
# bench_failures counts the downloads that failed or had a wrong MD5.

bench_failures=0
bench_prefix=()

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
  *)
    echo "bench: unknown tool '$tool'" >&2
    return 1
    ;;
  esac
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
  local rc=0 md5ok=no load
  zk_bench_remove_download "$out"
  zk_bench_command "$tool" "$out" || return 1
  sync # no write-back of earlier files during the timed run
  load=$(zk_bench_load)
  "${bench_prefix[@]}" /usr/bin/time -f '%e %U %S %M' -o "$timing" "${bench_cmd[@]}" >"$log" 2>&1 || rc=$?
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
    '{ printf "%s %s %s %s %.2f %s %s %s %s\n", g, t, r, $1, $2 + $3, $4, m, c, l }' >>"$bench_results"
  printf '  %-11s %-9s run %s: %7ss wall, exit %s, MD5 %s, load %s\n' "$group" "$tool" "$run" \
    "$(tail -n 1 "$timing" | cut -d' ' -f1)" "$rc" "$md5ok" "$load" >&2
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

# zk_bench_table RESULTS SIZE_MIB: a Markdown table of the medians per group
# and tool, with ratios to aria2c's medians in the same group, and every
# run's wall time.
zk_bench_table() {
  awk -v mib="$2" '
    function median(list,   n, a, i, j, t) {
      n = split(list, a, " ")
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
      k = $1 SUBSEP $2
      if (!(k in seen)) { seen[k] = 1; order[++count] = k }
      wall[k] = wall[k] " " $4; cpu[k] = cpu[k] " " $5; rss[k] = rss[k] " " $6; load[k] = load[k] " " $9
      each[k] = each[k] (each[k] == "" ? "" : ", ") $4
      if ($6 > peak[k]) peak[k] = $6
      runs[k]++; if ($7 == "yes" && $8 == 0) good[k]++
    }
    END {
      printf "| link | tool | wall s | MiB/s | CPU s | peak RSS MiB (max) | wall / aria2c | CPU / aria2c | RSS / aria2c | MD5 ok | wall s of each run | load |\n"
      printf "|---|---|---:|---:|---:|---:|---:|---:|---:|---|---|---|\n"
      for (i = 1; i <= count; i++) {
        k = order[i]
        w[k] = median(wall[k]); c[k] = median(cpu[k]); r[k] = median(rss[k]) / 1024
      }
      for (i = 1; i <= count; i++) {
        k = order[i]; split(k, gt, SUBSEP); a = gt[1] SUBSEP "aria2c"
        n = split(load[k], l, " "); lo = l[1]; hi = l[1]
        for (j = 2; j <= n; j++) { if (l[j] + 0 < lo + 0) lo = l[j]; if (l[j] + 0 > hi + 0) hi = l[j] }
        printf "| %s | %s | %.2f | %.1f | %.2f | %.1f (%.1f) | %s | %s | %s | %d/%d | %s | %s–%s |\n",
          gt[1], gt[2], w[k], (w[k] > 0 ? mib / w[k] : 0), c[k], r[k], peak[k] / 1024,
          (w[a] > 0 ? sprintf("%.2f", w[k] / w[a]) : "–"), (c[a] > 0 ? sprintf("%.2f", c[k] / c[a]) : "–"),
          (r[a] > 0 ? sprintf("%.2f", r[k] / r[a]) : "–"), good[k], runs[k], each[k], lo, hi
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
