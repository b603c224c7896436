#!/usr/bin/env bash
# Pictures of the client for the eye: starts the tests' scripted robot server
# with its small map and a robot driving on it, runs the client on a virtual
# X display (Xvfb) against it, logged in by the tests' scripted operator, and
# saves the main window once the robot moves on the map; then the same with
# a robot that offers every feature the scripted robot has, with every pane,
# tool bar and palette of the window shown; then the menus' dialogs, from
# the tests' dialog gallery:
#
#   scripts/screenshots.sh            -> build/screenshots/mainwindow.png
#                                        build/screenshots/mainwindow-full.png
#                                        build/screenshots/mainwindow-420x300.png
#                                        (and a picture of each palette;
#                                        what showed: mainwindow-full.txt)
#                                        build/screenshots/<dialog>.png
#                                        (config-robot-file.png: the robot's
#                                        configuration editor, a robot file
#                                        being edited;
#                                        config-no-configuration.png: the
#                                        editor switched to a robot without
#                                        configuration;
#                                        custom-command-not-offered.png: the
#                                        warning of a custom command the
#                                        robot lists but does not offer)
#
# BUILD_DIR names another build folder (build by default); the pictures go
# to its screenshots/ folder. Builds what is missing first. Everything it
# starts ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
. scripts/xvfb-display.sh

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" \
  --target Tolvane scripted_robot_server tolvane_startup_driver tolvane_dialog_gallery
build=$(cd "$build" && pwd)
out="$build/screenshots"
mkdir -p "$out"

work=$(mktemp -d)
server_pids=()
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  # A server ends when its standard input closes: fd 3 (the usual robot) and
  # fd 5 (the robot with every feature) are their only writers (nothing
  # started later inherits them).
  exec 3>&- 5>&-
  for pid in "${server_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# start_server <name> <options...>: a server that prints "port <n>", then
# "ready", and runs until its input closes; its (first) port goes to
# server_port, and all its robots, as the splash takes them, to server_list.
# The caller opens the input (exec 3> or 5>) at once.
server_port=""
server_list=""
start_server() {
  local name=$1
  shift
  mkfifo "$work/$name-in"
  "$build/tests/support/scripted_robot_server" "$@" <"$work/$name-in" >"$work/$name-out" 3>&- 5>&- &
  server_pids+=($!)
}
wait_server() {
  local name=$1 pid=${server_pids[-1]}
  server_port=""
  for _ in $(seq 200); do
    grep -q '^ready' "$work/$name-out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "screenshots: the robot server ($name) did not start" >&2; exit 1; }
    sleep 0.1
  done
  server_port=$(sed -n 's/^port //p' "$work/$name-out" | head -n 1)
  server_list=$(sed -n 's/^port /127.0.0.1:/p' "$work/$name-out" | paste -sd, -)
  [ -n "$server_port" ] || { echo "screenshots: the robot server ($name) named no port" >&2; exit 1; }
}
start_server server --map --move
exec 3>"$work/server-in"
wait_server server
port=$server_port
# Two robots: the window of one of several shows the robot list too.
start_server full --count 2 --map --move --full
exec 5>"$work/full-in"
wait_server full
full_port=$server_port
full_list=$server_list

# A display of its own, whose number Xvfb picks.
start_xvfb "$work" "$work/xvfb.log" 1280x1024x24 || { echo "screenshots: $xvfb_error" >&2; exit 1; }

# In a sanitized build the leak check passes over what libdbus keeps (Qt
# reaches the session bus through it on X).
printf 'leak:libdbus-1.so\n' >"$work/x11-leaks.supp"
x_env=(QT_QPA_PLATFORM=xcb DISPLAY=":$display"
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/x11-leaks.supp")

# run_client <name> <port> <picture> [env...]: the client, with settings and
# home of its own, played by the scripted operator: log in, wait for the map
# and a few poses of the robot, save the window, close it. The driver is
# preloaded into the client alone.
run_client() {
  local name=$1 client_port=$2 shot=$3
  shift 3
  mkdir -p "$work/$name/config" "$work/$name/home" "$work/$name/runtime"
  chmod 700 "$work/$name/runtime"
  rm -f "$shot"
  timeout 120 env "${x_env[@]}" "$@" \
    XDG_CONFIG_HOME="$work/$name/config" HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/runtime" \
    TOLVANE_DRIVER_SCRIPT="watch:operator:any" TOLVANE_DRIVER_REPORT="$work/$name/report.txt" \
    TOLVANE_DRIVER_SCREENSHOT="$shot" \
    LD_PRELOAD="$build/tests/libtolvane_startup_driver.so" \
    "$build/app/Tolvane" "127.0.0.1:$client_port" >"$work/$name/client.log" 2>&1 3>&- 5>&- || {
    echo "screenshots: the client failed; its last lines:" >&2
    tail -n 20 "$work/$name/client.log" >&2
    exit 1
  }
  if [ ! -s "$shot" ]; then
    echo "screenshots: no picture of the main window; the operator saw:" >&2
    cat "$work/$name/report.txt" >&2 || true
    exit 1
  fi
  grep '^robot: none' "$work/$name/report.txt" >/dev/null && echo "screenshots: the robot never showed on the map" >&2
  echo "$shot"
  # The palettes' pictures, as the operator saved them.
  sed -n 's/^palette picture: \(.*\) saved$/\1/p' "$work/$name/report.txt"
}

run_client usual "$port" "$out/mainwindow.png"
# Everything the window can show, for the robot that offers everything; what
# showed is in the operator's report (panes, tool bars, indicators).
run_client full "$full_port" "$out/mainwindow-full.png" TOLVANE_DRIVER_SHOW_ALL=1 \
  TOLVANE_DRIVER_SERVERS="$full_list"
cp "$work/full/report.txt" "$out/mainwindow-full.txt"
# The same in a small window of 420 x 300: the panes that do not fit scroll.
run_client small "$full_port" "$out/mainwindow-420x300.png" TOLVANE_DRIVER_SHOW_ALL=1 \
  TOLVANE_DRIVER_WINDOW_SIZE=420x300 TOLVANE_DRIVER_SERVERS="$full_list"

# The menus' dialogs, each in a state that shows what it is for.
timeout 120 env "${x_env[@]}" "$build/tests/tolvane_dialog_gallery" "$out" 3>&- 5>&- || {
  echo "screenshots: the dialog gallery is not complete" >&2
  exit 1
}
