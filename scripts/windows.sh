#!/usr/bin/env bash
# The Windows build, made on this Debian machine.
#   scripts/windows.sh toolchain   build Qt 6.4.2, SQLite and mdbtools for Windows (once per
#                                  machine, most of an hour on two cores) into the cache folder
#   scripts/windows.sh build       cross-compile viza.exe and the tests
#   scripts/windows.sh test        build, then run the tests under Wine (not the Linux-only ones)
#   scripts/windows.sh package     build, then make the NSIS installer and a .zip
# Everything for Windows comes from Debian: the mingw-w64 compilers, Wine, NSIS, and the source
# packages of Qt, SQLite and mdbtools fetched with a private apt configuration (the system's own
# apt set-up is left untouched).
# VIZA_WINDOWS_CACHE moves the cache folder; VIZA_WINDOWS_BUILD_DIR the build folder.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)

qt_version=6.4.2
cache=${VIZA_WINDOWS_CACHE:-/var/cache/vovize-viza/mingw-qt-$qt_version}
prefix=$cache/prefix
sources=$cache/src
work=$cache/build
stamps=$cache/stamps
triplet=x86_64-w64-mingw32
jobs=${VIZA_WINDOWS_JOBS:-2}
build_dir=${VIZA_WINDOWS_BUILD_DIR:-$checkout/build-windows}

# Only the Windows build needs these, so scripts/setup.sh leaves them out.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine64 nsis
                  # Wine's wintab.h and pktdef.h, which Debian's Qt source lacks
                  libwine-dev
                  xvfb zip unzip ninja-build cmake dpkg-dev
                  # building SQLite's amalgamation and mdbtools from their sources
                  tcl autoconf automake libtool gettext autopoint
                  # the Qt host tools of the same version, and the Swedish Qt translations
                  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n)

log() { printf '%s windows.sh: %s\n' "$(date -u +%H:%M:%S)" "$*"; }
die() { log "$*" >&2; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
done_stamp() { [ -e "$stamps/$1" ]; }
mark_done() { mkdir -p "$stamps"; date -u >"$stamps/$1"; }

install_packages() {
    local missing=() p
    for p in "${windows_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    log "installing ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
}

# A deb-src twin of the machine's own Debian entries, used only through -o options.
apt_private=()
setup_private_apt() {
    local conf=$cache/apt
    apt_private=(-o Dir::Etc::SourceList="$conf/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o Dir::State::Lists="$conf/lists" -o Dir::Cache="$conf/cache")
    done_stamp apt-lists && return
    mkdir -p "$conf/lists/partial" "$conf/cache/archives/partial"
    : >"$conf/sources.list"
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        # deb822 stanzas: take URIs, Suites, Components; write one deb-src line per suite.
        awk '
            function flush() {
                if (uris != "" && suites != "" && index(types, "deb") > 0) {
                    n = split(suites, s, " ")
                    for (i = 1; i <= n; i++) print "deb-src " uris " " s[i] " " comps
                }
                uris = suites = comps = types = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
            /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
            END { flush() }' "$file" >>"$conf/sources.list"
    done
    if [ -e /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$conf/sources.list"
    fi
    [ -s "$conf/sources.list" ] || die "no Debian entry found in /etc/apt to make a deb-src twin of"
    log "private apt sources: $(tr '\n' ';' <"$conf/sources.list")"
    apt-get "${apt_private[@]}" update -qq
    mark_done apt-lists
}

# fetch <source package> <installed binary package whose version to match> <folder glob>
fetch_source() {
    local package=$1 match=$2
    done_stamp "src-$package" && return
    setup_private_apt
    mkdir -p "$sources/$package"
    local version
    version=$(dpkg-query -W -f='${Version}' "$match" 2>/dev/null || true)
    log "fetching the source of $package ${version:-(newest)}"
    (
        cd "$sources/$package"
        rm -rf ./*
        apt-get "${apt_private[@]}" source -q "$package${version:+=$version}" ||
            apt-get "${apt_private[@]}" source -q "$package"
    ) || { rm -rf "${sources:?}/$package"; die "the source of $package could not be fetched"; }
    mark_done "src-$package"
}

source_dir() {
    local dir
    dir=$(find "$sources/$1" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [ -n "$dir" ] || die "no unpacked source for $1"
    printf '%s\n' "$dir"
}

# The tool-chain file is copied into the cache: Qt's installed qt.toolchain.cmake refers to it,
# so it must outlive any one checkout.
toolchain_file=$cache/mingw-w64.cmake
install_toolchain_file() {
    mkdir -p "$cache"
    if ! cmp -s "$checkout/cmake/mingw-w64.cmake" "$toolchain_file"; then
        cp "$checkout/cmake/mingw-w64.cmake" "$toolchain_file"
    fi
}

export VIZA_MINGW_PREFIX=$prefix

build_qtbase() {
    done_stamp qtbase && return
    fetch_source qt6-base qt6-base-dev
    local src
    src=$(source_dir qt6-base)
    local dir=$work/qtbase
    mkdir -p "$dir"
    if [ ! -e "$dir/build.ninja" ]; then
        log "configuring qtbase"
        cmake -S "$src" -B "$dir" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
            -DQT_HOST_PATH=/usr \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
            -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF \
            -DFEATURE_openssl=OFF -DFEATURE_system_zlib=OFF \
            -DFEATURE_vulkan=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_direct2d=OFF \
            -DFEATURE_testlib=ON -DFEATURE_printsupport=ON \
            -DFEATURE_windeployqt=OFF >"$work/qtbase-configure.log" 2>&1 ||
            { tail -n 60 "$work/qtbase-configure.log"; die "qtbase did not configure"; }
        grep -E "Qt modules|^  (Gui|Widgets|Network|PrintSupport|Test)" "$work/qtbase-configure.log" | head -n 20 || true
    fi
    # Qt 6.4 builds its DirectWrite font engine and font database only together with Direct2D,
    # which is off here, and its dynamic OpenGL only with OpenGL, but the print engine and the
    # Windows platform plugin use them behind the other feature alone: guard those uses the same
    # way (what they would use is never made in this configuration, so nothing else changes).
    local windows_plugin=$src/src/plugins/platforms/windows
    sed -i 's/^#if QT_CONFIG(directwrite)$/#if QT_CONFIG(directwrite) \&\& QT_CONFIG(direct2d)/' \
        "$src/src/printsupport/platform/windows/qprintengine_win.cpp"
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
        "$windows_plugin/qwindowsintegration.cpp"
    sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$windows_plugin/qwindowswindow.cpp"
    # Debian's Qt source leaves out the tablet headers the Windows platform plugin includes:
    # Wine's own (LGPL) take their place.
    local wintab=$src/src/3rdparty/wintab
    if [ ! -e "$wintab/wine-wintab.h" ]; then
        mkdir -p "$wintab"
        cp /usr/include/wine/wine/windows/wintab.h "$wintab/wine-wintab.h"
        cp /usr/include/wine/wine/windows/pktdef.h "$wintab/pktdef.h"
        # Wine's header names its A/W types through Wine's own macros, and Qt expects API.
        cat >"$wintab/wintab.h" <<'EOF_WINTAB'
#pragma once
#include <windows.h>
#ifndef WINELIB_NAME_AW
#  ifdef UNICODE
#    define WINELIB_NAME_AW(name) name##W
#  else
#    define WINELIB_NAME_AW(name) name##A
#  endif
#endif
#ifndef DECL_WINELIB_TYPE_AW
#  define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#endif
#include "wine-wintab.h"
#ifndef API
#  define API WINAPI
#endif
EOF_WINTAB
    fi
    log "building qtbase (the long part)"
    cmake --build "$dir" -j"$jobs"
    cmake --install "$dir" >/dev/null
    # Qt's Swedish texts where this Qt looks for its translations (the package takes them too).
    mkdir -p "$prefix/translations"
    cp /usr/share/qt6/translations/*_sv.qm "$prefix/translations/"
    mark_done qtbase
}

# SQLite: the amalgamation is made on the host from Debian's source, then compiled into
# sqlite3.dll with the same options Debian's own library has.
build_sqlite() {
    done_stamp sqlite && return
    fetch_source sqlite3 libsqlite3-dev
    local src dir=$work/sqlite
    src=$(source_dir sqlite3)
    rm -rf "$dir"
    mkdir -p "$dir" "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include"
    log "building sqlite"
    (cd "$dir" && "$src/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
    local version
    version=$(sed -n 's/^#define SQLITE_VERSION[[:space:]]*"\(.*\)"/\1/p' "$dir/sqlite3.h")
    # Debian's own options (debian/rules), less the one that needs a regenerated parser.
    local flags=(-O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
                 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1
                 -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1
                 -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ALLOW_ROWID_IN_VIEW
                 -DSQLITE_ENABLE_LOAD_EXTENSION -DSQLITE_ENABLE_JSON1
                 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=1
                 -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25
                 -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB
                 -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ENABLE_MATH_FUNCTIONS
                 "-DSQLITE_API=__declspec(dllexport)")
    $triplet-gcc-posix "${flags[@]}" -shared -o "$prefix/bin/sqlite3.dll" "$dir/sqlite3.c" \
        -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
    cp "$dir/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
        cp "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
    mark_done sqlite
}

# mdbtools' library (libmdb) without glib: it carries a small stand-in for the glib calls it uses.
build_mdbtools() {
    done_stamp mdbtools && return
    fetch_source mdbtools mdbtools-dev
    local src dir=$work/mdbtools
    src=$(source_dir mdbtools)
    rm -rf "$dir"
    cp -a "$src" "$dir"
    log "building mdbtools"
    (
        cd "$dir"
        [ -x configure ] || autoreconf -fi >/dev/null 2>&1
        ./configure --host=$triplet --prefix="$prefix" --disable-glib --disable-man \
            --disable-static --enable-shared \
            CC=$triplet-gcc-posix CFLAGS="-O2" >"$work/mdbtools-configure.log" 2>&1 ||
            { tail -n 40 "$work/mdbtools-configure.log"; exit 1; }
        make -j"$jobs" -C src/libmdb
        make -C src/libmdb install
        make -C include install
        mkdir -p "$prefix/lib/pkgconfig"
        # libmdb.pc is made by configure at the top level
        cp libmdb.pc "$prefix/lib/pkgconfig/" 2>/dev/null || cp src/libmdb/libmdb.pc "$prefix/lib/pkgconfig/"
    ) || die "mdbtools did not build"
    mark_done mdbtools
}

# optional_part <name> <command...>: a part whose failure leaves the tool chain usable.
optional_part() {
    local name=$1
    shift
    done_stamp "$name" && return
    if ! ("$@"); then
        log "$name could not be built (see above): the Windows build goes without it"
        mkdir -p "$stamps"
        date -u >"$stamps/$name.missing"
    fi
}

toolchain() {
    local started=$SECONDS
    install_packages
    install_toolchain_file
    mkdir -p "$sources" "$work" "$prefix"
    case "${1:-all}" in
    all)
        build_qtbase
        build_sqlite
        # Parts the program can go without on Windows: when the archive here does not hand out
        # their source, the build leaves them out (see optional_part) and says so.
        optional_part mdbtools build_mdbtools
        ;;
    qtbase) build_qtbase ;;
    sqlite) build_sqlite ;;
    mdbtools) build_mdbtools ;;
    *) die "unknown tool-chain part: $1" ;;
    esac
    local took=$((SECONDS - started))
    log "tool chain ready in $cache (this run took $((took / 60)) min $((took % 60)) s)"
}

require_toolchain() {
    [ -e "$prefix/translations/qt_sv.qm" ] || {
        mkdir -p "$prefix/translations"
        cp /usr/share/qt6/translations/*_sv.qm "$prefix/translations/"
    }
    for part in qtbase sqlite; do
        done_stamp "$part" || die "the Windows tool chain is not built in $cache: run scripts/windows.sh toolchain"
    done
    install_toolchain_file
}

configure_build() {
    require_toolchain
    local options=()
    # A part the tool chain could not build is left out of the program (and said so).
    done_stamp mdbtools || options+=(-DVIZA_JET=OFF)
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR= PKG_CONFIG_PATH= \
        cmake -S "$checkout" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" -DVIZA_PRECOMPILE=ON \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$checkout/scripts/wine-run.sh" \
        "${options[@]}" >"$build_dir.configure.log" 2>&1 ||
        { tail -n 40 "$build_dir.configure.log"; die "the Windows build did not configure"; }
    [ ${#options[@]} -eq 0 ] || log "left out for want of their tool-chain part: ${options[*]}"
}

build() {
    install_packages
    configure_build
    log "building viza.exe and the tests in $build_dir"
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake --build "$build_dir" -j"$jobs" "$@"
}

# One Xvfb and one Wine server for the whole run; both stopped by their process ids.
xvfb_pid=""
wineserver_started=""
stop_test_services() {
    if [ -n "$wineserver_started" ]; then
        WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
wineprefix=${VIZA_WINEPREFIX:-$cache/wineprefix}
start_test_services() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
    xvfb_pid=$!
    trap stop_test_services EXIT
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
    export WINEPREFIX=$wineprefix WINEDEBUG=-all
    [ -e "$WINEPREFIX/system.reg" ] || log "making the Wine prefix $WINEPREFIX"
    "$checkout/scripts/wine-run.sh" --prepare
    if /usr/lib/wine/wineserver -p 2>/dev/null; then wineserver_started=1; fi
}

took_since() { local t=$((SECONDS - $1)); printf '%d min %d s' $((t / 60)) $((t % 60)); }

run_tests() {
    local started=$SECONDS
    build
    log "the build took $(took_since $started)"
    started=$SECONDS
    start_test_services
    local runtime
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    log "running the tests under Wine (not the linux-only or soak ones)"
    local status=0
    (cd "$build_dir" && XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
        ctest --output-on-failure -j"$jobs" -LE 'linux-only|soak' "$@") || status=$?

    # Linux and Windows over one folder: the Linux build's side of it drives this build's.
    local linux_build=${VIZA_BUILD_DIR:-$checkout/build}
    if [ -e "$linux_build/CMakeCache.txt" ]; then
        log "Linux and Windows over one folder (Linux build $linux_build)"
        cmake --build "$linux_build" -j"$jobs" --target tst_crossplatform viza_crosspeer >/dev/null
        (cd "$linux_build" && XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
            VIZA_WINDOWS_BUILD_DIR=$build_dir ctest --output-on-failure -R '^tst_crossplatform$') ||
            status=1
    else
        log "no Linux build in $linux_build: the Linux/Windows exchange test is NOT run"
    fi
    log "the tests under Wine took $(took_since $started)"
    return $status
}

case "${1:-}" in
toolchain) toolchain "${2:-all}" ;;
build) build "${@:2}" ;;
test) run_tests "${@:2}" ;;
package)
    build --target viza
    "$checkout/packaging/windows/make-package.sh" "$build_dir" "$build_dir/package"
    ;;
*)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
