#!/bin/sh
# Memory running out while two threads share the work (reading the table, filing, matching,
# writing) ends the command with a message and status 1, never with an abort: xmatch on 400000
# targets under address-space limits that run out at different steps.
#   out_of_memory_on_threads.sh PROGRAM WORK_DIR
program=$1 work=$2
mkdir -p "$work" && cd "$work" || exit 1
awk 'BEGIN { print "name,ra,dec"; for (i = 0; i < 400000; i++) printf "t%d,%.6f,%.6f\n", i, (i * 137.50776) % 360, (i * 0.0123457) % 180 - 90 }' >targets.csv
failures=0
for limit_kib in 150000 200000 250000 300000 320000 340000; do
    (ulimit -v "$limit_kib" && exec "$program" xmatch targets.csv) >/dev/null 2>stderr
    status=$?
    if [ "$status" != 1 ] || ! grep -qx "malvoran-cli: out of memory" stderr; then
        echo "FAIL: under ulimit -v $limit_kib: exit $status, stderr: $(head -c 300 stderr)"
        failures=$((failures + 1))
    fi
done
echo "$failures failures"
[ "$failures" = 0 ]
