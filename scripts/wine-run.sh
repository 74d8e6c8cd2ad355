#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest. Wine may start helper
# processes (services, the desktop) that live on after the program; they
# must not hold CTest's output pipe open, so the program writes to a file
# that is copied out when it ends.
out=$(mktemp)
wine "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
