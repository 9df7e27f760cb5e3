#!/usr/bin/env bash
# Runs one test program on an X server of its own. The keyboard focus and the pointer belong to a
# whole server: editor tests that take the focus or move the pointer, run in parallel on one
# display, take it from each other (and JUCE then asks the server about another client's window
# that may just be gone). A server refuses a display number that another one holds (its lock
# file), so parallel runs try numbers until one starts. The numbers stay clear of the low ones:
# a program run with no DISPLAY set (the sandboxed hosts of the integration tests) tries :0.
# OWN_DISPLAY_SCREEN sets the screen (default 1920x1200x24).
set -u

if ! command -v Xvfb > /dev/null; then
    exec "$@"
fi

screen=${OWN_DISPLAY_SCREEN:-1920x1200x24}
number=
for attempt in $(seq 1 50); do
    candidate=$((200 + RANDOM % 3800))
    [ -e "/tmp/.X$candidate-lock" ] && continue
    exec {display_fd}< <(exec Xvfb ":$candidate" -displayfd 1 -screen 0 "$screen" -nolisten tcp 2> /dev/null)
    server=$!
    if read -r -t 30 -u "$display_fd" number && [ -n "$number" ]; then
        break
    fi
    number=
    exec {display_fd}<&-
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
done

if [ -z "$number" ]; then
    echo "own-display.sh: no X server could be started" >&2
    exit 1
fi

export DISPLAY=":$number"
unset XAUTHORITY
"$@"
status=$?
kill "$server" 2> /dev/null
wait "$server" 2> /dev/null
exit $status
