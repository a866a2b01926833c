#!/usr/bin/env bash
# Runs a command inside a private D-Bus session on which no Secret Service runs or can be
# started, with ARDEL_BARE_BUS=1 so the tests that need it know. Without dbus-run-session
# the command runs as it is (and those tests skip, saying why).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v dbus-run-session >/dev/null; then
  exec "$@"
fi
exec dbus-run-session --config-file="$here/bare_bus.conf" -- env ARDEL_BARE_BUS=1 "$@"
