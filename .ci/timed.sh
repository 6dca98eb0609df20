#!/bin/bash
# usage: bash .ci/timed.sh SCRIPT [ARG...]
# Runs a job's script, or a step that several jobs share, from the
# checkout's top folder under the time limit of JOB_LIMIT seconds, then
# says its time or how it failed; a failure adds its name to
# build-ci/failed, which .ci/run names on its last line.
set -u
cd "$(dirname "$0")/.." || exit 1
name=$(basename "$1" .sh)${2:+ ${*:2}} limit=${JOB_LIMIT:-1200} start=$SECONDS
# A job's own builds get no part of the make that runs the jobs.
unset MAKEFLAGS MFLAGS MAKELEVEL
# timeout stops the job's whole process group, and kills what outlives it.
timeout --kill-after=30 "$limit" bash "$@"
status=$?
case $status in
0) echo "== $name: $((SECONDS - start))s" && exit 0 ;;
124 | 137) echo "== $name: stopped at its time limit of ${limit}s" ;;
*) echo "== $name: failed with status $status" ;;
esac
mkdir -p build-ci && echo "$name" >>build-ci/failed
exit $status
