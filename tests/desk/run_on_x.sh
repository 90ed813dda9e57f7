#!/bin/sh
# Runs a test program on an X server of its own with a window manager, so that message boxes
# take and give back the activation as on a desk computer. Xvfb and twm are started here and
# stopped by their process ids. Exit code 77 (skipped) where Xvfb cannot start.
set -u
program=$1
shift

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v twm >/dev/null 2>&1; then
    echo "SKIP: Xvfb or twm is not installed"
    exit 77
fi

work=$(mktemp -d)
xvfb_pid=
twm_pid=
cleanup() {
    [ -n "$twm_pid" ] && kill "$twm_pid" 2>/dev/null && wait "$twm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The first display number nobody uses.
display=
n=90
while [ $n -lt 200 ] && [ -z "$display" ]; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        i=0
        while [ $i -lt 100 ] && [ ! -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
            sleep 0.05
            i=$((i + 1))
        done
        if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
            display=":$n"
        else
            kill "$xvfb_pid" 2>/dev/null
            wait "$xvfb_pid" 2>/dev/null
            xvfb_pid=
        fi
    fi
    n=$((n + 1))
done
if [ -z "$display" ]; then
    echo "SKIP: Xvfb could not start"
    cat "$work/xvfb.log"
    exit 77
fi

# New windows are placed at once (no interactive placement); focus follows twm's default.
cat >"$work/twmrc" <<'TWMRC'
RandomPlacement
UsePPosition "on"
NoGrabServer
TWMRC
DISPLAY=$display twm -f "$work/twmrc" >"$work/twm.log" 2>&1 &
twm_pid=$!
sleep 1

echo "Running on display $display with twm"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" "$@"
status=$?
[ $status -ne 0 ] && cat "$work/twm.log"
exit $status
