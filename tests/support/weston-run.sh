#!/usr/bin/env bash
# Runs a command on a headless Wayland compositor of its own, as xvfb-run does on X:
#   weston-run.sh COMMAND [ARG...]
# The compositor draws with pixman (weston's headless default draws nothing) and never
# lets its output sleep; it is stopped when the command ends, whatever its end.
set -u

runtime=$(mktemp -d "${TMPDIR:-/tmp}/weston-run.XXXXXX")
chmod 700 "$runtime"
socket=wl-test
log="$runtime/weston.log"

XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" \
  --use-pixman --idle-time=0 --width=1024 --height=768 --no-config >"$log" 2>&1 &
weston_pid=$!

finish() {
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap finish EXIT

for _ in $(seq 1 200); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "weston-run: the compositor did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
  echo "weston-run: the compositor's socket did not appear" >&2
  cat "$log" >&2
  exit 1
fi

XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  env -u DISPLAY "$@"
status=$?
exit "$status"
