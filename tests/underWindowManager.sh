#!/bin/sh
# Runs a command on a private X server of 1920 x 1080 (or VESK_SCREEN) where openbox frames
# the windows, as a desktop's window manager does. The window manager goes
# with the command.
exec xvfb-run -a -s "-screen 0 ${VESK_SCREEN:-1920x1080}x24" sh -c '
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
"$@"
rc=$?
kill "$manager" 2>/dev/null
exit "$rc"' sh "$@"
