#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, 1600x1200) with a window manager (openbox),
# and ends both when it ends. For tests that click with the real pointer: on the display that
# the other tests share, the click would land on whatever window is on top at that spot.
# Exits with 77 when it cannot start them.
set -u
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

folder="$(mktemp -d)"
# The server picks a free display itself and writes its number once it is ready: no race
# with other servers starting at the same moment.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$folder/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 200); do [[ -s "$folder/display" ]] && break; sleep 0.05; done

if [[ ! -s "$folder/display" ]]; then
    echo "Xvfb did not start"
    kill "$server" 2>/dev/null
    rm -rf "$folder"
    exit 77
fi

export DISPLAY=":$(head -n 1 "$folder/display")"
export AMPLORA_OWN_DISPLAY="$DISPLAY"
openbox >/dev/null 2>&1 &
manager=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done

"$@"
status=$?
kill "$manager" "$server" 2>/dev/null
wait 2>/dev/null
rm -rf "$folder"
exit "$status"
