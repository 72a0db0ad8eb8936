# shellcheck shell=bash
# Checks shared by the end-to-end tests. Each failed check prints one line
# naming what was expected and what was found, and makes the test fail at
# its end (zk_e2e_result); the first failure does not hide the others.
#
#   zk_e2e_fail MESSAGE               records a failure
#   zk_e2e_wait SECONDS COMMAND...    runs COMMAND every 0.2 s until it
#                                     succeeds; status 1 when SECONDS passed
#                                     first (a guard against a hang, never a
#                                     measure of speed)
#   zk_e2e_in_order NAME... < LINES   status 0 when the NAMEs appear among
#                                     the lines read, in this order (other
#                                     lines may come between them)
#   zk_e2e_result                     exit status of the test: 0 when
#                                     nothing failed

ZK_E2E_FAILURES=0

zk_e2e_fail() {
  echo "FAIL: $*" >&2
  ZK_E2E_FAILURES=$((ZK_E2E_FAILURES + 1))
}

zk_e2e_wait() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

zk_e2e_in_order() {
  local wanted=("$@") next=0 line
  while IFS= read -r line; do
    [ "$next" -lt ${#wanted[@]} ] || continue
    [ "$line" = "${wanted[$next]}" ] && next=$((next + 1))
  done
  [ "$next" -eq ${#wanted[@]} ]
}

zk_e2e_result() {
  if [ "$ZK_E2E_FAILURES" -eq 0 ]; then
    echo "PASS"
    return 0
  fi
  echo "$ZK_E2E_FAILURES check(s) failed" >&2
  return 1
}
