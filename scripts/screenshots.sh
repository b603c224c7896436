#!/usr/bin/env bash
# Pictures of the client for the eye: starts the tests' scripted robot server
# with its small map and a robot driving on it, runs the client on a virtual
# X display (Xvfb) against it, logged in by the tests' scripted operator, and
# saves the main window once the robot moves on the map:
#
#   scripts/screenshots.sh            -> build/screenshots/mainwindow.png
#
# BUILD_DIR names another build folder (build by default); the pictures go
# to its screenshots/ folder. Builds what is missing first. Everything it
# starts ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" \
  --target Tolvane scripted_robot_server tolvane_startup_driver
build=$(cd "$build" && pwd)
out="$build/screenshots"
mkdir -p "$out"

work=$(mktemp -d)
server_pid=""
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  # The server ends when its standard input closes: fd 3 is its only writer
  # (nothing started later inherits it).
  if [ -n "$server_pid" ]; then
    exec 3>&-
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server prints "port <n>", then "ready"; it runs until its input closes.
mkfifo "$work/server-in"
"$build/tests/support/scripted_robot_server" --map --move <"$work/server-in" >"$work/server-out" &
server_pid=$!
exec 3>"$work/server-in"
port=""
for _ in $(seq 200); do
  grep -q '^ready' "$work/server-out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "screenshots: the robot server did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(sed -n 's/^port //p' "$work/server-out" | head -n 1)
[ -n "$port" ] || { echo "screenshots: the robot server named no port" >&2; exit 1; }

# A display of its own: Xvfb picks a free number and names it on fd 4.
exec 4>"$work/display"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" 3>&- &
xvfb_pid=$!
exec 4>&-
display=""
for _ in $(seq 200); do
  display=$(head -n 1 "$work/display" 2>/dev/null || true)
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "screenshots: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$display" ] || { echo "screenshots: Xvfb named no display" >&2; exit 1; }

# The client, with settings and home of its own, played by the scripted
# operator: log in, wait for the map and a few poses of the robot, save the
# window, close it.
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
shot="$out/mainwindow.png"
rm -f "$shot"
# In a sanitized build the leak check passes over what libdbus keeps (Qt
# reaches the session bus through it on X). The driver is preloaded into the
# client alone.
printf 'leak:libdbus-1.so\n' >"$work/x11-leaks.supp"
timeout 120 env QT_QPA_PLATFORM=xcb DISPLAY=":$display" \
  XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/x11-leaks.supp" \
  TOLVANE_DRIVER_SCRIPT="watch:operator:any" TOLVANE_DRIVER_REPORT="$work/report.txt" \
  TOLVANE_DRIVER_SCREENSHOT="$shot" \
  LD_PRELOAD="$build/tests/libtolvane_startup_driver.so" \
  "$build/app/Tolvane" "127.0.0.1:$port" >"$work/client.log" 2>&1 3>&- || {
  echo "screenshots: the client failed; its last lines:" >&2
  tail -n 20 "$work/client.log" >&2
  exit 1
}

if [ ! -s "$shot" ]; then
  echo "screenshots: no picture of the main window; the operator saw:" >&2
  cat "$work/report.txt" >&2 || true
  exit 1
fi
grep '^robot: none' "$work/report.txt" >/dev/null && echo "screenshots: the robot never showed on the map" >&2
echo "$shot"
