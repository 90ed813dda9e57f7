#!/usr/bin/env bash
# Screenshots of the main window under Xvfb, in a fresh program folder and settings folder.
#   scripts/screenshot.sh [build-dir] [out-dir]
# For each screen size: main-<size>.png (the window at its first-start size), filled-<size>.png
# (the window filling the screen) and debug-<size>.png (the debug window opened with Ctrl+D).
# Then the results page: web-phone.png (a class page, phone-sized), web-index-phone.png and
# web-tv.png (the display page, TV-sized), from a program started with /WEB: on 127.0.0.1.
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
            xdotool windowfocus --sync \$win key ctrl+d; sleep 2
            import -window root '$out_dir/debug-$size.png'
            kill \$pid"
    )
    rm -rf "$work"
done

# The results page of a program serving with /WEB:, its shooters dropped into the database
# folder as transaction files (UTF-16 with its mark, fields joined by TAB) as a desk drops them.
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
    python3 - "$work/program/JaktDB/RW" <<'PY'
import sys
names = ["Lindqvist Anna", "Berg Olof", "Åström Karin", "Nyström Per", "Ek Sofia", "Holm Erik",
         "Sandberg Lars", "Öberg Maja", "Dahl Johan", "Falk Ingrid", "Wik Nils", "Lund Eva"]
clubs = ["Umeå JVK", "Vännäs JSK", "Holmsunds JVK", "Bygdeå JK"]
for i, name in enumerate(names):
    nr = i + 1
    fields = ["new", "SELECT * FROM Viza WHERE StartNr=%d AND StigID=1" % nr, "StartNr", str(nr),
              "Klass", str(2 + i % 2), "Namn", name, "Jaktklubb", clubs[i % 4], "StigID", "1",
              "TidIn", "08:%02d" % (10 + i)]
    if i < 10:
        total, skilje = 92 - (i * 7) % 23, 5 + i % 3
        fields += ["Ptotalt", str(total), "Pskilje", str(skilje),
                   "Plista", str(total * 1000 + skilje), "TidUt", "10:%02d" % (5 + i)]
    fields.append("*END")
    with open("%s/SKYTTE1.%d.trans" % (sys.argv[1], 900 + nr), "wb") as f:
        f.write("\t".join(fields).encode("utf-16"))
PY
    for _ in $(seq 40); do
        curl -sf "http://127.0.0.1:$port/json/stig/1/klass/1" | grep -q Lindqvist && break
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
