#!/usr/bin/env bash
# What an administrator gets from the build folder BUILD:
#   package_test.sh install BUILD CMAKE   `cmake --install` into a fresh
#       prefix: the installer runs from there (its RUNPATH, the absolute
#       path of the private folder below that prefix, finds the reporting
#       library), the desktop entry, icon, manual page, copyright and
#       changelog are in place, no test program is installed.
#   package_test.sh deb BUILD CPACK       the .deb made by CPack: its control
#       fields, lintian finds no error in it, its dependencies resolve on this
#       machine (apt-get, simulated), and `dpkg -i` into a scratch root with a
#       dpkg database of its own installs it; the installed program's --help
#       and --version run (pointed at the scratch root's private folder,
#       since its RUNPATH names /usr/lib/<arch>/zendrik-setup; tests/roots
#       runs it from there in a fresh Debian root); `dpkg -r` takes every
#       file away again. The real system is never changed.
set -euo pipefail

mode=$1
build=$2
tool=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# How the installed program is started: without any library path of ours,
# unless a scratch root stands in for /.
run_env=(env -u LD_LIBRARY_PATH -u DISPLAY)

# check_runpath PROGRAM FOLDER: the RUNPATH is FOLDER, absolute (no $ORIGIN,
# which needs /proc to be resolved).
check_runpath() {
  local runpath
  runpath=$(readelf -d "$1" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "$2" ] || fail "$1 has the RUNPATH '$runpath', expected '$2'"
}

# The installed program answers --help without a display and without any
# library path of ours.
check_help() {
  local program=$1
  local out
  out=$("${run_env[@]}" "$program" --help) || fail "$program --help exited with $?"
  grep -q -- "--unattended" <<<"$out" || fail "$program --help does not list --unattended"
  grep -q "Exit codes of an unattended run" <<<"$out" || fail "$program --help lists no exit codes"
}

# --version names the version that the package and its changelog carry.
check_version() {
  local program=$1
  local expected
  expected=$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)
  local out
  out=$("${run_env[@]}" "$program" --version) || fail "$program --version exited with $?"
  [ "$out" = "zendrik-setup $expected" ] || fail "$program --version says \"$out\", the changelog $expected"
}

check_tree() {
  local prefix=$1
  [ -x "$prefix/bin/zendrik-setup" ] || fail "no $prefix/bin/zendrik-setup"
  [ "$(ls "$prefix/bin")" = "zendrik-setup" ] || fail "other programs in $prefix/bin: $(ls "$prefix/bin")"
  library=$(find "$prefix/lib" -name libzendrik-report.so)
  [ -n "$library" ] || fail "no libzendrik-report.so below $prefix/lib"
  grep -q "^Exec=zendrik-setup$" "$prefix/share/applications/zendrik-setup.desktop" || fail "no desktop entry"
  [ -s "$prefix/share/pixmaps/zendrik-setup.png" ] || fail "no icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/zendrik-setup.desktop" || fail "the desktop entry is not valid"
  fi
  # The manual page is the program's own --help, made at build time.
  zcat "$prefix/share/man/man1/zendrik-setup.1.gz" | grep -q -- "unattended" || fail "no manual page from --help"
  [ -s "$prefix/share/doc/zendrik-setup/copyright" ] || fail "no copyright file"
  zcat "$prefix/share/doc/zendrik-setup/changelog.gz" | grep -q "^zendrik-setup (" || fail "no changelog"
  # The desktop entry starts the program that was installed.
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/zendrik-setup.desktop")
  [ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry's Exec=$exec_name is not installed"
  check_help "$prefix/bin/zendrik-setup"
  check_version "$prefix/bin/zendrik-setup"
}

# For the package unpacked into the scratch root ROOT: its RUNPATH names
# the private folder as installed (/usr/lib/<arch>/zendrik-setup), and the
# program is started with that folder of the scratch root as library path.
use_scratch_root() {
  local root=$1 found
  found=$(find "$root/usr/lib" -name libzendrik-report.so)
  [ -n "$found" ] || fail "no libzendrik-report.so below $root/usr/lib"
  check_runpath "$root/usr/bin/zendrik-setup" "$(dirname "${found#"$root"}")"
  run_env=(env -u DISPLAY LD_LIBRARY_PATH="$(dirname "$found")")
}

case $mode in
install)
  "$tool" --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
  check_tree "$work/prefix"
  check_runpath "$work/prefix/bin/zendrik-setup" "$(dirname "$library")"
  ;;
deb)
  (cd "$build" && "$tool" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(echo "$work"/out/zendrik-setup_*.deb)
  [ -f "$deb" ] || fail "cpack made no zendrik-setup_*.deb"
  [ "$(dpkg-deb -f "$deb" Package)" = "zendrik-setup" ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)" ] ||
    fail "the package's version is not the changelog's"
  # Debian's own checker: no error (its warnings and notes are printed).
  if command -v lintian >/dev/null; then
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
      { cat "$work/lintian.log"; fail "lintian reports errors"; }
    grep -E "^W: " "$work/lintian.log" || true
  fi
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libgtk-3-0 libcurl4 libssl3 libzip4 libtinyxml2-9; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
  done
  if dpkg-deb -c "$deb" | grep -E "/(zk-|zk_)"; then fail "a test program is in the package"; fi
  apt-get -s -q install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "the dependencies do not resolve"; }

  root="$work/root"
  if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    # The scratch database knows none of the libraries; apt-get checked them
    # against this machine above.
    dpkg --root="$root" --log="$work/dpkg.log" --force-depends -i "$deb" >"$work/dpkg.out" 2>&1 ||
      { cat "$work/dpkg.out"; fail "dpkg -i"; }
    dpkg --root="$root" -s zendrik-setup | grep -q "^Status: install ok installed$" || fail "not installed"
    use_scratch_root "$root"
    check_tree "$root/usr"
    dpkg --root="$root" --log="$work/dpkg.log" -r zendrik-setup >"$work/dpkg.out" 2>&1 ||
      { cat "$work/dpkg.out"; fail "dpkg -r"; }
    left=$(find "$root" -type f -not -path "$root/var/lib/dpkg/*")
    [ -z "$left" ] || fail "dpkg -r left $left"
  else
    # dpkg -i needs root; without it the files are unpacked as dpkg would.
    echo "not root: dpkg-deb -x instead of dpkg -i"
    dpkg-deb -x "$deb" "$root"
    use_scratch_root "$root"
    check_tree "$root/usr"
  fi
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "ok: $mode"
