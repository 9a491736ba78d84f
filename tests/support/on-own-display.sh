#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, 1600x1200) with a window manager (openbox),
# and ends both when it ends. For tests that click with the real pointer: on the display that
# the other tests share, the click would land on whatever window is on top at that spot.
# Exits with 77 when it cannot start them.
set -u
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

# A display number far from the usual ones, never :0, on which a program started without
# DISPLAY would land. A server started with SIGUSR1 ignored sends it to its parent once it is
# ready (and again whenever its last client leaves); one that finds its number taken exits
# instead, and another number is tried.
server=
trap 'ready=1' USR1
for _ in $(seq 20); do
    ready=
    number=$((1000 + RANDOM % 30000))
    (trap '' USR1; exec Xvfb ":$number" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1) &
    server=$!
    wait "$server"
    [[ -n $ready ]] && break
    server=
done

if [[ -z $server ]]; then
    echo "Xvfb did not start"
    exit 77
fi

export DISPLAY=":$number"
export AMPLORA_OWN_DISPLAY="$DISPLAY"
openbox >/dev/null 2>&1 &
manager=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done

# However the launcher ends, the server and the window manager end with it; a signal is
# passed on to the command first.
command=
trap 'kill "$manager" "$server" ${command:+"$command"} 2>/dev/null' EXIT
trap 'kill -TERM ${command:+"$command"} 2>/dev/null; exit 143' TERM
trap 'kill -HUP ${command:+"$command"} 2>/dev/null; exit 129' HUP
trap 'kill -INT ${command:+"$command"} 2>/dev/null; exit 130' INT

"$@" &
command=$!
wait "$command"
status=$?
command=
exit "$status"
