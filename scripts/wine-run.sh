#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, as CTest's emulator and by hand:
#   scripts/wine-run.sh program.exe [arguments...]
#   scripts/wine-run.sh --prepare      only make the Wine prefix (QT_QPA_PLATFORM, default
#                                      offscreen, is the Qt platform of the programs in it)
# Its own Wine prefix (VIZA_WINEPREFIX, else beside the tool chain), no Wine debug output, the
# tool chain's DLLs and Qt plugins on the paths, and an X display: Wine needs one even for Qt's
# offscreen platform (Qt makes hidden windows). When DISPLAY is not set, a private Xvfb is started
# for this one run and stopped after it.
set -euo pipefail
cache=${VIZA_WINDOWS_CACHE:-/var/cache/vovize-viza/mingw-qt-6.4.2}
prefix=$cache/prefix
export WINEPREFIX=${VIZA_WINEPREFIX:-$cache/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml,winemenubuilder.exe="}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

# Windows paths (Wine's Z: drive is the Unix root).
win_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPATH="$(win_path "$prefix/bin");$(win_path "$gcc_dlls");$(win_path /usr/x86_64-w64-mingw32/lib)${WINEPATH:+;$WINEPATH}"

xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
if [ -z "${DISPLAY:-}" ]; then
    trap cleanup EXIT
    display_fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fd_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$display_fd_file" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$display_fd_file")"
    rm -f "$display_fd_file"
fi

# Wine hands no QT_* variable of the Unix environment to Windows programs (so a desktop's Qt
# settings cannot break them): the Qt platform is set in the prefix's own user environment,
# which every program started in it, and every program they start, gets. Without it Qt picks its
# "windows" platform, or shows its fatal message box on the hidden display and waits for ever.
set_qt_environment() {
    "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /t REG_SZ /d "${QT_QPA_PLATFORM:-offscreen}" /f >/dev/null 2>&1
    # Qt's own messages to standard error, not to the debugger channel.
    "$wine" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /t REG_SZ /d 1 /f >/dev/null 2>&1
    # The offscreen platform reads fonts from one folder: the Liberation fonts (Arial's metrics).
    "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ \
        /d 'Z:\usr\share\fonts\truetype\liberation' /f >/dev/null 2>&1
    # PCRE2's JIT crashes under Wine (in freeing its JIT stack): regular expressions interpreted.
    "$wine" reg add 'HKCU\Environment' /v QT_ENABLE_REGEXP_JIT /t REG_SZ /d 0 /f >/dev/null 2>&1
}
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1 || true
    set_qt_environment
elif [ "${1:-}" = "--prepare" ]; then
    set_qt_environment
fi
# The machine's administrative shares, as Windows has them: \\localhost\C$ is drive C and
# \\localhost\Z$ the Unix root, so a desk can reach a local folder as a share.
mkdir -p "$WINEPREFIX/dosdevices/unc/localhost"
[ -L "$WINEPREFIX/dosdevices/unc/localhost/C\$" ] || ln -sfn ../../../drive_c "$WINEPREFIX/dosdevices/unc/localhost/C\$"
[ -L "$WINEPREFIX/dosdevices/unc/localhost/Z\$" ] || ln -sfn / "$WINEPREFIX/dosdevices/unc/localhost/Z\$"
[ "${1:-}" = "--prepare" ] && exit 0

set +e
"$wine" "$@"
status=$?
set -e
exit $status
