#!/usr/bin/env bash
# Checks how ./run answers a command line it must refuse: the exit status 2 and the words on
# its error output, before anything is installed or built.
#   RunCheck.sh RUN EXPECTED_TEXT ARG ...
set -u
run="$1"
expected="$2"
shift 2
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER bash "$run" "$@" 2>&1 >/dev/null)"
status=$?
if [[ $status != 2 ]]; then
    echo "./run $*: exit status $status, expected 2; it wrote:"
    echo "$out"
    exit 1
fi
if [[ "$out" != *"$expected"* ]]; then
    echo "./run $*: the error output lacks \"$expected\"; it wrote:"
    echo "$out"
    exit 1
fi
