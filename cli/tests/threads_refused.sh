#!/bin/sh
# No second thread to be had (a user allowed one process, so every thread start fails): work
# meant for two threads is done on the calling thread, and the answers are those of a run with
# threads, byte for byte. Run as root, which drops to the user nobody: root is never limited.
#   threads_refused.sh PROGRAM WORK_DIR
set -eu
program=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
cd "$work"
awk 'BEGIN { print "name,ra,dec"; for (i = 0; i < 400000; i++) printf "t%d,%.6f,%.6f\n", i, (i * 137.50776) % 360, (i * 0.0123457) % 180 - 90 }' > targets.csv
awk 'BEGIN { for (i = 0; i < 400000; i++) printf "TYC %d-%d-1\n", 1 + i % 9000, 1 + i % 700 }' > identifiers.txt
chmod 644 targets.csv identifiers.txt

as_nobody_alone() {
  setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --nproc=1 -- "$@"
}
# The limit holds: a shell of that user cannot start another process.
if as_nobody_alone sh -c '/bin/true; /bin/true' 2>/dev/null; then
  echo "a limit of one process does not stop a new one here" >&2
  exit 1
fi
for command in "xmatch targets.csv" "xmatch --all targets.csv" "id --batch identifiers.txt"; do
  # shellcheck disable=SC2086
  "$program" $command > expected
  status=0
  # shellcheck disable=SC2086
  as_nobody_alone "$program" $command > got 2> stderr || status=$?
  if [ "$status" != 0 ] || ! cmp -s expected got; then
    echo "$command without threads: exit $status, stderr: $(head -c 300 stderr)" >&2
    exit 1
  fi
done
