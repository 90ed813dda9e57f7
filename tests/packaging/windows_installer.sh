#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: a silent install (/S), the
# installed program started with /WEB: on 127.0.0.1 answering "/", a silent uninstall that takes
# the program's files and Start-menu entry and leaves the competition data in the user's folder.
#   tests/packaging/windows_installer.sh <build folder>
set -euo pipefail
checkout=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
xvfb_pid="" viza_pid=""
finish() {
    [ -n "$viza_pid" ] && kill "$viza_pid" 2>/dev/null
    "$wineserver" -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$checkout/packaging/windows/make-package.sh" "$build" "$work/package" >"$work/package.log" 2>&1 ||
    { cat "$work/package.log"; fail "the package was not made"; }
setup=$(ls "$work"/package/VovizeViza-*-setup.exe)
echo "installer $(basename "$setup"): $(du -k "$setup" | cut -f1) KiB"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
"$wine" wineboot -i >/dev/null 2>&1 || true

drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/Vovize Viza"
menu_entry="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vovize Viza/Vovize Viza.lnk"

"$wine" "$setup" /S
"$wineserver" -w
[ -f "$install_dir/viza.exe" ] || fail "viza.exe was not installed"
[ -f "$install_dir/viza-read-foreign.exe" ] || fail "the reader of files from outside was not installed"
[ -f "$install_dir/platforms/qwindows.dll" ] || fail "the platform plugin was not installed"
[ -f "$install_dir/Avinstallera.exe" ] || fail "no uninstaller"
[ -f "$menu_entry" ] || fail "no Start-menu entry"
ls "$install_dir"/translations/*_sv.qm >/dev/null || fail "no Swedish Qt translations"

# The installed program as an unattended results computer.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
COMPUTERNAME=RESULTAT QT_QPA_PLATFORM=offscreen "$wine" "C:\\Program Files\\Vovize Viza\\viza.exe" "/WEB:$port" \
    >"$work/viza.log" 2>&1 &
viza_pid=$!
page=""
for _ in $(seq 120); do
    if page=$(curl -sf --max-time 5 "http://127.0.0.1:$port/"); then break; fi
    kill -0 "$viza_pid" 2>/dev/null || { cat "$work/viza.log"; fail "the installed program ended"; }
    sleep 1
done
[ -n "$page" ] || { cat "$work/viza.log"; fail "no answer on http://127.0.0.1:$port/"; }
grep -qi "<html" <<<"$page" || fail "the answer to / is no page: ${page:0:200}"
echo "the installed program answered / on port $port (${#page} bytes)"
kill "$viza_pid"
wait "$viza_pid" 2>/dev/null || true
viza_pid=""
"$wineserver" -w

# The competition data the program made in the user's folder.
data=$(find "$drive_c/users" -type f -path '*AppData/Local/Vovize Viza/*' | head -n 20)
[ -n "$data" ] || fail "the program made no data in the user's AppData folder"

"$wine" "C:\\Program Files\\Vovize Viza\\Avinstallera.exe" /S
"$wineserver" -w
for _ in $(seq 30); do [ -e "$install_dir/viza.exe" ] || break; sleep 1; done
[ ! -e "$install_dir" ] || { find "$install_dir" | head; fail "program files left after uninstalling"; }
[ ! -e "$menu_entry" ] || fail "Start-menu entry left after uninstalling"
while IFS= read -r f; do [ -f "$f" ] || fail "user data removed: $f"; done <<<"$data"
echo "uninstalled: program files and menu entry gone, $(wc -l <<<"$data") user data files kept"
