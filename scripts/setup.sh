# Machine setup for Nimbex: Debian packages, locale, Debian sources of our
# dependencies, a static libcurl and c-ares per architecture and the emulation of the
# 32-bit build (scripts/emulation.sh). Sourced by ./nimbex.
# Idempotent: a second run finds everything in place and returns in seconds.

SETUP_PACKAGES=(
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    gcc-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix
    libz-mingw-w64-dev libstb-dev cmake ninja-build make dpkg-dev
    wine64 xvfb x11-utils xdotool imagemagick
    locales fonts-wqy-microhei
    dnsmasq-base iproute2 dnsutils iputils-ping curl
    nsis python3 procps zip unzip
    clang-14 libclang-rt-14-dev llvm-14
    gcc wine32:i386
)
# The 32-bit build runs under qemu-user 10 from bookworm-backports (see
# scripts/emulation.sh); wine32's preloader must stay away from it.
QEMU_PACKAGE=qemu-user QEMU_MIN_VERSION=1:10 QEMU_SUITE=bookworm-backports
DEP_SOURCES=(curl zlib pugixml googletest c-ares)

setup_key() {
    cat "$ROOT/scripts/setup.sh" "$ROOT"/cmake/toolchain-*.cmake | sha1sum | cut -c1-16
}

setup_if_needed() {
    if [ "$(cat "$DEPS/setup.stamp" 2>/dev/null)" != "$(setup_key)" ]; then
        cmd_setup
    fi
}

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {   # one dpkg-query for all: a second setup stays quick
    local native installed p
    native=$(dpkg --print-architecture)
    installed=$(dpkg-query -W -f='${binary:Package} ${Status}\n' "${SETUP_PACKAGES[@]}" 2>/dev/null |
                sed -n "s/:$native / /; s/ install ok installed$//p")
    for p in "${SETUP_PACKAGES[@]}"; do
        grep -qxF "$p" <<<"$installed" || echo "$p"
    done
}

ensure_deb_src() {
    local list=/etc/apt/sources.list.d/nimbex-deb-src.sources
    [ -f "$list" ] && return 0
    as_root tee "$list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    NEED_APT_UPDATE=1
}

ensure_backports() {
    local list=/etc/apt/sources.list.d/nimbex-backports.sources
    [ -f "$list" ] && return 0
    as_root tee "$list" >/dev/null <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    NEED_APT_UPDATE=1
}

ensure_i386() {   # the architecture of wine32
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    as_root dpkg --add-architecture i386
    NEED_APT_UPDATE=1
}

qemu_current() {
    local version
    version=$(dpkg-query -W -f='${Status} ${Version}\n' "$QEMU_PACKAGE" 2>/dev/null |
              sed -n 's/^install ok installed //p')
    [ -n "$version" ] && dpkg --compare-versions "$version" ge "$QEMU_MIN_VERSION"
}

install_packages() {
    local missing
    missing=$(missing_packages)
    qemu_current || missing="$missing $QEMU_PACKAGE/$QEMU_SUITE"
    missing=${missing# }
    if [ -n "$missing" ] || [ -n "${NEED_APT_UPDATE:-}" ]; then
        echo "setup: apt-get update"
        as_root apt-get update -qq
    fi
    if [ -n "$missing" ]; then
        echo "setup: installing" $missing
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
    fi
    if dpkg-query -W -f='${Status}\n' wine32-preloader 2>/dev/null | grep -q '^install ok installed'; then
        echo "setup: removing wine32-preloader (32-bit threads die with it under qemu)"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq wine32-preloader >/dev/null
    fi
}

ensure_locale() {
    locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$' && return 0
    echo "setup: generating zh_CN.UTF-8"
    as_root sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
}

fetch_sources() {   # Debian source packages, unpacked under $DEPS/src/<name>
    local pkg dir
    for pkg in "${DEP_SOURCES[@]}"; do
        [ -f "$DEPS/src/$pkg/.done" ] && continue
        echo "setup: fetching Debian source of $pkg"
        rm -rf "$DEPS/src/$pkg"; mkdir -p "$DEPS/src/$pkg"
        # The security mirror may lack a source it lists; then take the release's.
        (cd "$DEPS/src/$pkg" && { apt-get source -qq "$pkg" >/dev/null 2>&1 ||
                                 apt-get source -qq "$pkg/bookworm" >/dev/null; })
        dir=$(find "$DEPS/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
        ln -sfn "$dir" "$DEPS/src/$pkg/tree"
        touch "$DEPS/src/$pkg/.done"
    done
}

# A static library from a Debian source tree, built once per version and
# architecture with the cross toolchain:
#   build_static PKG ARCH [CMAKE OPTIONS] -> $DEPS/PKG-<version>-ARCH, linked as $DEPS/PKG-ARCH
build_static() {
    local pkg=$1 arch=$2 prefix version
    shift 2
    version=$(basename "$(readlink "$DEPS/src/$pkg/tree")" | sed "s/^$pkg-//")
    prefix="$DEPS/$pkg-$version-$arch"
    [ -f "$prefix/.done" ] && return 0
    echo "setup: building static $pkg for $arch"
    rm -rf "$prefix" "$DEPS/build/$pkg-$arch"
    cmake -S "$DEPS/src/$pkg/tree" -B "$DEPS/build/$pkg-$arch" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
    cmake --build "$DEPS/build/$pkg-$arch" >/dev/null
    cmake --install "$DEPS/build/$pkg-$arch" >/dev/null
    rm -rf "$DEPS/build/$pkg-$arch"
    touch "$prefix/.done"
    ln -sfn "$prefix" "$DEPS/$pkg-$arch"
}

build_curl() {   # $1: win32|win64; Schannel, HTTP(S) only
    build_static curl "$1" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DHTTP_ONLY=ON \
        -DCURL_ZLIB=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF \
        -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
        -DENABLE_UNIX_SOCKETS=OFF
}

build_cares() {   # $1: win32|win64
    # 1.18's inet_net_pton.c uses INADDRSZ, which only its non-Windows headers define.
    build_static c-ares "$1" -DCMAKE_C_FLAGS=-DINADDRSZ=4 \
        -DCARES_STATIC=ON -DCARES_SHARED=OFF -DCARES_BUILD_TOOLS=OFF -DCARES_BUILD_TESTS=OFF
}

cmd_setup() {
    local start=$SECONDS
    as_root mkdir -p "$DEPS/src"
    as_root chown "$(id -u):$(id -g)" "$DEPS" "$DEPS/src"
    ensure_deb_src
    ensure_backports
    ensure_i386
    install_packages
    ensure_locale
    fetch_sources
    build_curl win32
    build_curl win64
    build_cares win32
    build_cares win64
    ensure_binfmt
    setup_key > "$DEPS/setup.stamp"
    echo "setup: ready in $((SECONDS - start)) s"
}
