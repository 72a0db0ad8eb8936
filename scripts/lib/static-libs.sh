# shellcheck shell=bash
# The static libraries of the one file, built from Debian's source packages
# of the versions this machine's -dev packages have (libcurl, libzip,
# tinyxml2; nghttp2 as libcurl4 has it), fetched with `apt-get source`
# through a sources file of this build's own, so that the machine's apt
# set-up stays as it is. apt checks every file it fetches against the
# archive's signed Sources index.
#
#   zk_static_libs DIR    builds what DIR/prefix lacks; DIR/prefix then holds
#                         include/ and lib/ with libcurl.a, libnghttp2.a,
#                         libzip.a and libtinyxml2.a. A library whose stamp
#                         (DIR/stamps/NAME) names the same source version and
#                         recipe is neither fetched nor built again.
#
# What libcurl is built with: HTTP and HTTPS only (every other protocol
# off, as the installer refuses them anyway), TLS through the machine's
# OpenSSL 3 (linked as a shared library), HTTP/2 through the static
# nghttp2, proxies, zlib, the threaded resolver. Off: IDN, PSL, brotli,
# zstd, SSH, GSSAPI, LDAP, RTMP (the installer's addresses are plain host
# names, and its answers carry no content coding). No CA bundle path is
# compiled in: OpenSSL's own default store of the machine the file runs on
# is used (Debian's /etc/ssl/certs, Fedora's /etc/pki/tls), unless
# ZK_CA_BUNDLE names one.
#
# Needs dpkg-dev (dpkg-source), cmake, ninja, a C and C++ compiler, and the
# OpenSSL and zlib headers (scripts/install-deps).

_zk_static_recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)

# The libraries: NAME SOURCE-PACKAGE REFERENCE-PACKAGE, the reference being
# the installed binary package whose source version is built.
_zk_static_table=(
  "nghttp2 nghttp2 libnghttp2-14"
  "curl curl libcurl4-openssl-dev"
  "libzip libzip libzip-dev"
  "tinyxml2 tinyxml2 libtinyxml2-dev"
)

# _zk_static_apt DIR apt-get|apt-cache ARGS...
_zk_static_apt() {
  local dir=$1 tool=$2
  shift 2
  "$tool" -q -o Dir::Etc::sourcelist="$dir/apt/sources.list" -o Dir::Etc::sourceparts=/dev/null \
    -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache" \
    -o APT::Sandbox::User=root "$@"
}

# The build's own deb-src entries and package lists, fetched once a run.
_zk_static_apt_ready=""
_zk_static_apt_setup() {
  local dir=$1
  [ -z "$_zk_static_apt_ready" ] || return 0
  mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" || return 1
  local suite keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  {
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite main"
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $suite-updates main"
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $suite-security main"
  } >"$dir/apt/sources.list"
  echo "static-libs: fetching the source index of $suite" >&2
  _zk_static_apt "$dir" apt-get update >"$dir/apt/update.log" 2>&1 || {
    cat "$dir/apt/update.log" >&2
    return 1
  }
  _zk_static_apt_ready=1
}

# _zk_static_fetch DIR PACKAGE VERSION: unpacks the source package into
# DIR/src/PACKAGE-VERSION (Debian's patches applied) and prints that folder.
# When the archive no longer carries VERSION (a newer update replaced it),
# the newest source of the same upstream version is taken, and said so.
_zk_static_fetch() {
  local dir=$1 package=$2 version=$3 wanted fetch upstream
  local versions
  versions=$(_zk_static_apt "$dir" apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p')
  wanted=$version
  if ! grep -qxF "$version" <<<"$versions"; then
    upstream=${version#*:}
    upstream=${upstream%-*}
    wanted=$(while read -r v; do
        u=${v#*:}
        [ "${u%-*}" = "$upstream" ] && echo "$v"
      done <<<"$versions" | sort -V | tail -n1)
    if [ -z "$wanted" ]; then
      echo "static-libs: the archive has no source of $package $upstream" >&2
      return 1
    fi
    echo "static-libs: $package $version is no longer in the archive; building $wanted" >&2
  fi
  fetch=$dir/fetch/$package
  rm -rf "$fetch" && mkdir -p "$fetch" || return 1
  echo "static-libs: apt-get source $package=$wanted" >&2
  (cd "$fetch" && _zk_static_apt "$dir" apt-get source --download-only "$package=$wanted") >"$fetch.log" 2>&1 || {
    cat "$fetch.log" >&2
    return 1
  }
  local tree=$dir/src/$package-$wanted
  rm -rf "$tree" && mkdir -p "$dir/src" || return 1
  dpkg-source --no-check -x "$fetch"/*.dsc "$tree" >>"$fetch.log" 2>&1 || {
    cat "$fetch.log" >&2
    return 1
  }
  rm -rf "$fetch"
  echo "$tree"
}

# The compiler flags of the libraries: position-independent (the one file
# is a PIE), hardened as Debian builds, sections per function so that the
# linker drops what the installer never calls.
_zk_static_cflags="-O2 -g0 -fPIC -ffunction-sections -fdata-sections -fstack-protector-strong -D_FORTIFY_SOURCE=2"

# _zk_static_cmake SOURCE BUILD PREFIX ARGS...: configure, build, install.
_zk_static_cmake() {
  local source=$1 build=$2 prefix=$3
  shift 3
  rm -rf "$build" && mkdir -p "$build" || return 1
  {
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_C_FLAGS="$_zk_static_cflags" -DCMAKE_CXX_FLAGS="$_zk_static_cflags" \
      -DCMAKE_C_FLAGS_RELEASE="-DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-DNDEBUG" \
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DBUILD_SHARED_LIBS=OFF -DCMAKE_PREFIX_PATH="$prefix" "$@" &&
      ninja -C "$build" &&
      ninja -C "$build" install
  } >"$build.log" 2>&1 || {
    tail -n 40 "$build.log" >&2
    echo "static-libs: building $source failed (whole log: $build.log)" >&2
    return 1
  }
}

_zk_static_build() {
  local name=$1 tree=$2 dir=$3 prefix=$3/prefix build=$3/build/$1
  case $name in
  nghttp2)
    _zk_static_cmake "$tree" "$build" "$prefix" -DENABLE_LIB_ONLY=ON -DENABLE_STATIC_LIB=ON \
      -DENABLE_SHARED_LIB=OFF -DENABLE_DOC=OFF -DWITH_LIBXML2=OFF -DWITH_JEMALLOC=OFF
    ;;
  curl)
    local off=()
    local feature
    for feature in DICT FILE FTP GOPHER IMAP LDAP LDAPS MQTT POP3 RTSP SMB SMTP TELNET TFTP; do
      off+=("-DCURL_DISABLE_$feature=ON")
    done
    _zk_static_cmake "$tree" "$build" "$prefix" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
      -DHTTP_ONLY=ON "${off[@]}" -DCURL_USE_OPENSSL=ON -DUSE_NGHTTP2=ON -DCURL_ZLIB=ON -DCURL_BROTLI=OFF \
      -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
      -DCURL_USE_GSSAPI=OFF -DUSE_LIBRTMP=OFF -DENABLE_THREADED_RESOLVER=ON -DCURL_CA_BUNDLE=none \
      -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=ON -DPICKY_COMPILER=OFF \
      -DNGHTTP2_INCLUDE_DIR="$prefix/include" -DNGHTTP2_LIBRARY="$prefix/lib/libnghttp2.a"
    ;;
  libzip)
    # arc4random came with glibc 2.36; without it libzip reads /dev/urandom,
    # and the file keeps to the symbols of glibc 2.35.
    _zk_static_cmake "$tree" "$build" "$prefix" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
      -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
      -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DHAVE_ARC4RANDOM=OFF
    ;;
  tinyxml2)
    _zk_static_cmake "$tree" "$build" "$prefix" -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
    ;;
  esac
}

zk_static_libs() {
  local dir=$1 entry name package reference version stamp tree before=""
  mkdir -p "$dir/stamps" || return 1
  for entry in "${_zk_static_table[@]}"; do
    read -r name package reference <<<"$entry"
    version=$(dpkg-query -W -f='${source:Version}' "$reference" 2>/dev/null)
    if [ -z "$version" ]; then
      echo "static-libs: $reference is not installed (scripts/install-deps)" >&2
      return 1
    fi
    # A library is built again when one built before it was (curl links
    # nghttp2).
    stamp="$version $_zk_static_recipe $before"
    before="$name=$version"
    if [ "$(cat "$dir/stamps/$name" 2>/dev/null)" = "$stamp" ]; then
      continue
    fi
    rm -f "$dir/stamps/$name"
    _zk_static_apt_setup "$dir" || return 1
    tree=$(_zk_static_fetch "$dir" "$package" "$version") || return 1
    echo "static-libs: building $name from $(basename "$tree")" >&2
    _zk_static_build "$name" "$tree" "$dir" || return 1
    echo "$stamp" >"$dir/stamps/$name"
  done
}
