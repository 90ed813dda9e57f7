#!/usr/bin/env bash
# Screenshots of the main window under Xvfb, in a fresh program folder and settings folder.
#   scripts/screenshot.sh [build-dir] [out-dir]
# For each screen size: main-<size>.png (the window at its first-start size), filled-<size>.png
# (the window filling the screen), debug-<size>.png (the debug window opened with Ctrl+D),
# info-<size>.png (the competition settings dialog) and card-<size>.png (the start-card preview
# of a shooter registered at the desk).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
mkdir -p "$out_dir"
for size in 1024x768 1920x1080; do
    work=$(mktemp -d)
    mkdir -m 700 "$work/runtime"
    (
        export VIZA_PROGRAM_DIR="$work/program" XDG_CONFIG_HOME="$work/config"
        export XDG_RUNTIME_DIR="$work/runtime" COMPUTERNAME=SKYTTE1 QT_QPA_PLATFORM=xcb
        xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" bash -c "
            '$build_dir/viza' & pid=\$!
            sleep 7
            import -window root '$out_dir/main-$size.png'
            win=\$(xdotool search --onlyvisible --name 'Vovize Vodorave' | head -1)
            xdotool windowmove \$win 0 0 windowsize \$win 100% 100%; sleep 2
            import -window root '$out_dir/filled-$size.png'
            xdotool windowfocus --sync \$win key alt+v; sleep 1; xdotool key v; sleep 2
            dlg=\$(xdotool search --onlyvisible --name 'Vodorave Inställningar' | head -1)
            import -window \$dlg '$out_dir/info-$size.png'
            xdotool key Escape; sleep 1
            xdotool windowfocus --sync \$win; sleep 1
            xdotool type --delay 80 'anna öberg'; xdotool key Return
            xdotool type --delay 80 'storgatan 1'; xdotool key Return
            xdotool type --delay 80 '901 87 umeå'; xdotool key Return Return
            xdotool type --delay 80 'umeå jvk'; xdotool key Return; sleep 1
            xdotool key Down Return; sleep 2; xdotool key Return; sleep 2
            xdotool windowfocus --sync \$win key alt+a; sleep 1; xdotool key f; sleep 3
            prv=\$(xdotool search --onlyvisible --name 'Förhandsgranska startkort' | head -1)
            import -window \$prv '$out_dir/card-$size.png'
            xdotool key Escape; sleep 1
            xdotool windowfocus --sync \$win key ctrl+d; sleep 2
            import -window root '$out_dir/debug-$size.png'
            kill \$pid"
    )
    rm -rf "$work"
done
ls -1 "$out_dir"
