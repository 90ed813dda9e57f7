#!/usr/bin/env bash
# Screenshots of the main window under Xvfb, in a fresh program folder and settings folder.
#   scripts/screenshot.sh [build-dir] [out-dir]
# For each screen size: main-<size>.png (the window at its first-start size), filled-<size>.png
# (the window filling the screen), debug-<size>.png (the debug window opened with Ctrl+D),
# info-<size>.png (the competition settings dialog) and card-<size>.png (the start-card preview
# of a shooter registered at the desk).
# At 1024x768 also, over a competition with a few results: list-1024x768.png (the list window,
# F8), preview-1024x768.png (its print preview) and auto-1024x768.png (the unattended display
# started with /V).
# Then the results page: web-phone.png (a class page, phone-sized), web-index-phone.png and
# web-tv.png (the display page, TV-sized), from a program started with /WEB: on 127.0.0.1.
#
#   scripts/screenshot.sh --windows [windows-build-dir] [out-dir]
# The Windows build under Wine (Xvfb, a Wine prefix of its own): windows-main-1024x768.png and,
# over a few seeded shooters, windows-list-1024x768.png (F8).
set -euo pipefail
cd "$(dirname "$0")/.."

# Drops "new" transactions of a few shooters into a running server's RW folder; the server
# numbers and applies them within seconds.
seed() {
    local rw=$1 i=0 name klass total
    local names=("Andersson Anna" "Berg Bo" "Ceder Carl" "Dahl Dan" "Ek Eva" "Falk Fia"
        "Gran Gustav" "Hed Hanna" "Isaksson Ivar" "Jonsson Jenny" "Karlsson Kalle"
        "Lund Lisa" "Mattsson Mats" "Nord Nina" "Olsson Olle" "Persson Pia" "Ström Stina"
        "Åberg Åsa" "Öhman Örjan" "Nilsson Nils")
    for name in "${names[@]}"; do
        i=$((i + 1))
        klass=$((2 + i % 3))
        total=$((60 + (i * 37) % 40))
        local fields="new\tSELECT * FROM Viza WHERE StartNr=$i AND StigID=1\tStartNr\t$i"
        fields+="\tKlass\t$klass\tNamn\t$name\tPostnummer\t901 87 Umeå\tJaktklubb\tUmeå JVK"
        fields+="\tTidIn\t08:$((10 + i))\tStigID\t1"
        if [ $((i % 6)) -ne 0 ]; then
            fields+="\tPtotalt\t$total\tPskilje\t$((i % 9))\tPlista\t$((total * 1000 + i % 9))"
            fields+="\tTidUt\t10:$((10 + i))"
        fi
        fields+="\t*END"
        { printf '\xff\xfe'; printf "$fields" | iconv -f UTF-8 -t UTF-16LE; } \
            > "$rw/SEED$(printf %03d $i).trans"
    done
}

if [ "${1:-}" = "--windows" ]; then
    build_dir=$(cd "${2:-build-windows}" && pwd)
    out_dir=${3:-screenshots}
    mkdir -p "$out_dir"
    out_dir=$(cd "$out_dir" && pwd)
    size=1024x768
    work=$(mktemp -d)
    (
        export VIZA_WINEPREFIX="$work/prefix" VIZA_PROGRAM_DIR="Z:$work/program"
        export COMPUTERNAME=SKYTTE1 QT_QPA_PLATFORM=windows
        xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" bash -c "
            $(declare -f seed)
            scripts/wine-run.sh --prepare
            scripts/wine-run.sh '$build_dir/viza.exe' & pid=\$!
            for _ in \$(seq 60); do
                win=\$(xdotool search --onlyvisible --name 'Vovize Vodorave' | head -1)
                [ -n \"\$win\" ] && break
                sleep 1
            done
            sleep 3
            import -window root '$out_dir/windows-main-$size.png'
            seed '$work/program/JaktDB/RW'
            sleep 10
            xdotool windowfocus --sync \$win; sleep 1; xdotool key F8; sleep 4
            import -window root '$out_dir/windows-list-$size.png'
            kill \$pid; WINEPREFIX='$work/prefix' /usr/lib/wine/wineserver -k"
    )
    rm -rf "$work"
    ls -1 "$out_dir"/windows-*
    exit 0
fi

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

size=1024x768
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
(
    export VIZA_PROGRAM_DIR="$work/program" XDG_CONFIG_HOME="$work/config"
    export XDG_RUNTIME_DIR="$work/runtime" COMPUTERNAME=SKYTTE1 QT_QPA_PLATFORM=xcb
    xvfb-run -a -s "-screen 0 ${size}x24 -dpi 96" bash -c "
        $(declare -f seed)
        '$build_dir/viza' & pid=\$!
        sleep 7
        seed '$work/program/JaktDB/RW'
        sleep 8
        win=\$(xdotool search --onlyvisible --name 'Vovize Vodorave' | head -1)
        xdotool windowfocus --sync \$win key F8; sleep 3
        import -window root '$out_dir/list-$size.png'
        list=\$(xdotool search --onlyvisible --name 'Listor' | head -1)
        xdotool windowfocus --sync \$list key alt+a f; sleep 3
        import -window root '$out_dir/preview-$size.png'
        kill \$pid; wait \$pid 2>/dev/null
        '$build_dir/viza' /TID:3 /V & pid=\$!
        sleep 12
        import -window root '$out_dir/auto-$size.png'
        kill \$pid"
)
rm -rf "$work"

# The results page of a program serving with /WEB:, over the same seeded shooters.
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(
    export VIZA_PROGRAM_DIR="$work/program" XDG_CONFIG_HOME="$work/config"
    export XDG_RUNTIME_DIR="$work/runtime" COMPUTERNAME=SKYTTE1 QT_QPA_PLATFORM=offscreen
    "$build_dir/viza" "/WEB:$port" & pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
    for _ in $(seq 40); do
        curl -sf -o /dev/null "http://127.0.0.1:$port/" && break
        sleep 0.5
    done
    seed "$work/program/JaktDB/RW"
    for _ in $(seq 40); do
        curl -sf "http://127.0.0.1:$port/json/stig/1/klass/1" | grep -q "Ceder Carl" && break
        sleep 0.5
    done
    shot() { # size file path
        profile=$(mktemp -d)
        chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
            --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
            --user-data-dir="$profile" --window-size="$1" --virtual-time-budget=2000 \
            --screenshot="$out_dir/$2" "http://127.0.0.1:$port$3" 2>/dev/null
        rm -rf "$profile"
    }
    shot 390,844 web-phone.png /stig/1/klass/1
    shot 390,844 web-index-phone.png /
    shot 1920,1080 web-tv.png /stig/1/tavla
)
rm -rf "$work"
ls -1 "$out_dir"
