# shellcheck shell=bash
# Fresh Debian roots, as a desktop with GTK 3 and nothing more has them, for
# trying the one file and the .deb in.
#
#   zk_root_make DIR SUITE    makes DIR/SUITE once with mmdebstrap (Debian 12
#                             bookworm or 13 trixie: the GTK 3 library package
#                             and ca-certificates only) and keeps it; a root
#                             that is there already is used as it is
#   zk_root_open ROOT SCRATCH gives the root a private layer of changes in
#                             the empty folder SCRATCH (overlayfs): whatever a
#                             run writes lands in SCRATCH/upper, the kept root
#                             stays as mmdebstrap made it
#   zk_root_run SCRATCH CMD.. runs CMD chrooted into ROOT with that layer, in a
#                             mount namespace of its own that has no /proc
#                             (the mount is gone when CMD ends); CMD replaces
#                             the shell, so $! of `zk_root_run ... &` is CMD
#   zk_root_run_proc SCRATCH CMD..  the same with /proc mounted, for apt
#
# Files are put into the root, and read back, through SCRATCH/upper on the
# host. The root shares the host's network (loopback and the X server's
# abstract socket).
#
#   zk_root_require           exits 77 (skipped) unless the test can make and
#                             enter roots: root, mmdebstrap, unshare, chroot

zk_root_require() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: making and entering fresh roots needs root"
    exit 77
  fi
  local program
  for program in mmdebstrap unshare chroot; do
    if ! command -v "$program" >/dev/null; then
      echo "SKIP: $program is not installed (scripts/install-deps)"
      exit 77
    fi
  done
}

zk_root_make() {
  local dir=$1 suite=$2 gtk
  case $suite in
  bookworm) gtk=libgtk-3-0 ;;
  trixie) gtk=libgtk-3-0t64 ;;
  *)
    echo "zk_root_make: no root for $suite" >&2
    return 1
    ;;
  esac
  mkdir -p "$dir" || return 1
  (
    # Two tests may ask for the same root at once: one makes it.
    flock 9 || exit 1
    [ -f "$dir/$suite/.zk-root" ] && exit 0
    rm -rf "$dir/$suite.new" "$dir/$suite.log"
    echo "making the $suite root in $dir/$suite (mmdebstrap)"
    mmdebstrap --variant=apt --include="$gtk,ca-certificates" "$suite" "$dir/$suite.new" \
      http://deb.debian.org/debian >"$dir/$suite.log" 2>&1 || {
      tail -n 30 "$dir/$suite.log" >&2
      echo "zk_root_make: mmdebstrap $suite failed (log: $dir/$suite.log)" >&2
      exit 1
    }
    echo "mmdebstrap --variant=apt --include=$gtk,ca-certificates $suite" >"$dir/$suite.new/.zk-root"
    rm -rf "${dir:?}/$suite" && mv "$dir/$suite.new" "$dir/$suite"
  ) 9>"$dir/$suite.lock"
}

zk_root_open() {
  local root=$1 scratch=$2
  mkdir -p "$scratch/upper" "$scratch/work" "$scratch/merged" || return 1
  printf '%s\n' "$root" >"$scratch/lower"
}

_zk_root_enter() {
  local scratch=$1 proc=$2
  shift 2
  # shellcheck disable=SC2016 # expanded by the inner shell
  local enter=(unshare --mount --propagation private sh -c '
    scratch=$1 proc=$2
    shift 2
    mount -t overlay overlay -o "lowerdir=$(cat "$scratch/lower"),upperdir=$scratch/upper,workdir=$scratch/work" \
      "$scratch/merged" || exit 125
    if [ "$proc" = proc ]; then
      mount -t proc proc "$scratch/merged/proc" || exit 125
    elif [ -e "$scratch/merged/proc/self" ]; then
      echo "zk_root_run: /proc is there" >&2
      exit 125
    fi
    exec chroot "$scratch/merged" "$@"' zk-root "$scratch" "$proc" "$@")
  # In the background (a subshell of its own), the command takes the
  # subshell's place, so that its PID is $!.
  if [ "$BASHPID" != "$$" ]; then
    exec "${enter[@]}"
  fi
  "${enter[@]}"
}

zk_root_run() {
  local scratch=$1
  shift
  _zk_root_enter "$scratch" none "$@"
}

zk_root_run_proc() {
  local scratch=$1
  shift
  _zk_root_enter "$scratch" proc "$@"
}
