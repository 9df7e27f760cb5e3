#!/usr/bin/env bash
# Runs one test program on an X server of its own. The keyboard focus and the pointer belong to a
# whole server: editor tests that take the focus or move the pointer, run in parallel on one
# display, take it from each other (and JUCE then asks the server about another client's window
# that may just be gone). The server picks a free display number itself (-displayfd), so parallel
# runs never race for one. OWN_DISPLAY_SCREEN sets the screen (default 1920x1200x24).
set -u

if ! command -v Xvfb > /dev/null; then
    exec "$@"
fi

exec {display_fd}< <(exec Xvfb -displayfd 1 -screen 0 "${OWN_DISPLAY_SCREEN:-1920x1200x24}" -nolisten tcp 2> /dev/null)
server=$!

if ! read -r -t 30 -u "$display_fd" number; then
    echo "own-display.sh: the X server did not start" >&2
    kill "$server" 2> /dev/null
    exit 1
fi

export DISPLAY=":$number"
unset XAUTHORITY
"$@"
status=$?
kill "$server" 2> /dev/null
wait "$server" 2> /dev/null
exit $status
