#!/usr/bin/env bash
# Runs a command beside two private D-Bus buses of its own: one where a stand-in for logind
# (fake_logind.py) answers, given as MARLO_TEST_LOGIND_BUS, and one without it, given as
# MARLO_TEST_EMPTY_BUS. Both are stopped when the command ends, whatever its end.
#   logind-run.sh COMMAND [ARG...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/logind-run.XXXXXX")
pids=()

finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$dir"
}
trap finish EXIT

start_bus() { # NAME: a bus listening at $dir/NAME
  local pid
  pid=$(dbus-daemon --session --fork --nopidfile --address="unix:path=$dir/$1" --print-pid=1) || return 1
  pids+=("$pid")
}

start_bus logind || { echo "logind-run: cannot start dbus-daemon" >&2; exit 1; }
start_bus empty || { echo "logind-run: cannot start dbus-daemon" >&2; exit 1; }
logind_bus="unix:path=$dir/logind"

# /usr/bin/python3: the interpreter with Debian's D-Bus and GLib modules.
DBUS_SESSION_BUS_ADDRESS="$logind_bus" /usr/bin/python3 "$here/fake_logind.py" "$dir/ready" \
  >"$dir/fake.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  [ -s "$dir/ready" ] && break
  sleep 0.05
done
if [ ! -s "$dir/ready" ]; then
  echo "logind-run: the stand-in for logind did not come up:" >&2
  cat "$dir/fake.log" >&2
  exit 1
fi

MARLO_TEST_LOGIND_BUS="$logind_bus" MARLO_TEST_EMPTY_BUS="unix:path=$dir/empty" "$@"
status=$?
exit "$status"
