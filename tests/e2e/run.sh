#!/usr/bin/env bash
# Runs one end-to-end test file: a fresh HOME and XDG folders, a private Xvfb display and
# a WebKitWebDriver on a free loopback port, all stopped again when the test ends. With
# --window-manager, openbox manages the display (maximize, minimize, moves and resizes).
set -euo pipefail
test_file=$1
window_manager=${2:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/ardel-e2e-XXXXXX")
pids=()
# Waits up to a minute for a condition (a loaded machine can take that long to start a server).
wait_for() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$HOME/Documents"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
# The updater of a development build asks this address instead of the update service: a
# closed loopback port, so no test reaches another host. The update test sets its own.
closed_port='https://127.0.0.1:9/updates/{{target}}/{{arch}}/{{current_version}}'
export ARDEL_UPDATE_ENDPOINT=${ARDEL_UPDATE_ENDPOINT:-$closed_port}
# WebKit's own allocations at exit are not ours to report. Sanitizer reports of any
# process go to files in the work folder, so that a program that aborted after its test
# had finished with it still fails the run.
export SANITIZER_LOG_DIR=$work
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}:log_path=$work/sanitizer
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:log_path=$work/sanitizer
# For a test that puts the scripted AI stand-in beside a copy of the program.
export ARDEL_STANDIN_SCRIPT=$work/standin.json ARDEL_STANDIN_LOG=$work/standin.log

# -noreset: by default the server resets whenever its last client leaves, and a client that
# connects during the reset (openbox, right after the probes below) is turned away.
"$XVFB" -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
# The display is named once the server listens; wait until a client is let in, too.
display_answers() { xprop -root >/dev/null 2>&1; }
wait_for display_answers || { echo "Xvfb does not answer on $DISPLAY"; cat "$work/xvfb.log"; exit 1; }

if [ "$window_manager" = --window-manager ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for window_manager_runs || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
fi

port=$("$NODE" -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})")
"$WEBKIT_WEBDRIVER" --host=127.0.0.1 --port="$port" >"$work/webdriver.log" 2>&1 &
pids+=($!)
webdriver_listens() {
  "$NODE" -e "require('net').connect($port,'127.0.0.1').on('connect',()=>process.exit(0)).on('error',()=>process.exit(1))"
}
wait_for webdriver_listens || { echo "WebKitWebDriver did not start"; cat "$work/webdriver.log"; exit 1; }
export WEBDRIVER_URL=http://127.0.0.1:$port

mkdir -p "$ARDEL_ARTIFACTS"
status=0
"$NODE" --test "$test_file" || status=$?
for report in "$work"/sanitizer.*; do
  [ -e "$report" ] || continue
  echo "--- sanitizer report $report"; cat "$report"; status=1
done
if [ "$status" -ne 0 ]; then echo "--- WebKitWebDriver log"; tail -n 50 "$work/webdriver.log"; fi
exit "$status"
