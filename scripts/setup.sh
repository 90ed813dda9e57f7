#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (Debian's packages only) and builds the program.
#   scripts/setup.sh          install, build
#   scripts/setup.sh run      install, build, start the program
#   scripts/setup.sh test     install, build, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libsqlite3-dev qt6-base-dev qt6-translations-l10n
          fonts-liberation fonts-dejavu-core xvfb xdotool imagemagick poppler-utils
          # window flows on a real X server with a window manager
          twm x11-utils libxcb1-dev
          # old competition files (.MDB) through mdbtools' library
          mdbtools mdbtools-dev libmdb3
          # real parts that the tests start themselves: a private cupsd with a PDF queue,
          # a headless browser, a spreadsheet converter, the desktop-entry check
          cups printer-driver-cups-pdf chromium libreoffice-calc-nogui desktop-file-utils
          # a real SMB share: smbd, its tools, and a FUSE client (no kernel client needed)
          samba smbclient smbnetfs fuse3
          # the fuzz targets (libFuzzer comes with clang's runtime)
          clang libclang-rt-14-dev
          # the static server bench_web compares the results page with
          nginx-light
          # systemd-analyze checks the headless server's unit in the package test
          systemd)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir=${VIZA_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

case "${1:-}" in
run)
    exec "$build_dir/viza" "${@:2}"
    ;;
test)
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    trap 'rm -rf "$runtime"' EXIT
    cd "$build_dir"
    # Every real part the tests start (cupsd, chromium, LibreOffice, Xvfb...) must be there: a
    # missing one fails its test. The soak run (label "soak") and the run over a real SMB share
    # (label "smb") take minutes: .ci/run starts them on their own. The Linux/Windows test
    # (label "windows") needs the Windows build: scripts/windows.sh test runs it.
    VIZA_REQUIRE_PARTS=1 XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
        ctest --output-on-failure -j"$(nproc)" -LE 'soak|smb|windows'
    ;;
esac
