#!/usr/bin/env bash
# Held keys under a real X server, checked by hand: runs the client on a
# virtual X display (Xvfb; a window manager with --wm) against scripted robot servers
# that log every command they receive with its time, and sends real key and
# mouse events through XTest (xdotool), the X server repeating a held key
# itself (xset r rate 500 25: a repeat after 500 ms, then one every 40 ms).
# For each hold it reports, from the servers' command logs, the stops and
# zero drives the driven robot received between the key's press and its
# release, the longest time the drive was not renewed, whether the release
# stopped it, and the drives that went to a robot the key was not pressed
# for. The scenarios:
#
#   a  Control+Up held in the robot list
#   b  Control+Up held on the map
#   c  Up held on the drive palette
#   d  Control+Up+Left held in the robot list (also: drives whose turn
#      dropped out)
#   e  Control+Up held in the robot list, another robot's row clicked 1 s
#      into the hold (stops before the click count; the robot clicked must
#      get no drive)
#   f  Escape held 0.8 s and 1.5 s at the splash while three robots connect,
#      each answering its login 3 s late: whether the program quit (it
#      must stay at the splash's prompt)
#   g  Control+Up held in the robot list, Control let go 1 s into the hold
#      and Up held 1.5 s more: whether a robot kept driving (a non-zero
#      drive to any robot later than one send interval and 100 ms after
#      Control's release) and how long after Control's release the driven
#      robot's stop came
#   h  Control+Up held in the robot list while the driven robot's link
#      breaks (its server drops the connection 1 s into the hold): the
#      lost-connection box opens under the held keys, which stay down 1.5 s
#      more; then Return, as the operator answers the box: what it answered
#      (Re-Connect offers the robot back: a Robot Login box names it, as
#      the operator logged in with a password, or it connects by itself; OK
#      leaves it lost; Quit ends the program), where the box's focus was
#      before Return and the way it went there, and a picture of the screen
#      mid-hold (lost-<run>-box.xwd, xwud -in FILE shows it; a PNG beside it
#      when netpbm is there)
#   i  the drive palette's forward arrow held down with the mouse, then
#      Robot > Quit from the keyboard (Alt+R, Q) or, in runs of their own,
#      the main window closed as a window manager closes it
#      (WM_DELETE_WINDOW), the mouse button let go 0.3 s after: whether
#      the driven robot's last drive or stop before the program let it go
#      was a stop, and the ASSERT lines the client printed
#   j  two robots whose servers have a user table (the Robot Login box
#      waits for the operator's password) lost at once with "Always attempt
#      to reconnect" ticked (in the client's settings before it starts);
#      the operator answers each Robot Login box that shows with the
#      password and Return: the robots never offered back (no box named
#      them when the operator answered it) and those not back (no login to
#      their server after the loss; the robot list's rows at the end too)
#   k  the robot list's lower row clicked (its robot current), Control+Up
#      held 1 s, then a slip of Control while Up stays down 1.5 s more:
#      Control let go ("release"), let go for 0.15, 0.3 or 0.6 s and
#      pressed again ("gap0.15" ...), or Shift pressed as well ("shift");
#      then Up let go, and Control+Up pressed anew and held 1 s: whether
#      the new press drove another robot than the one driven before the
#      slip (the servers' command logs) and how often the current robot
#      changed in the slip (the client's log: "new current robot is ..."
#      lines), and whether it changed in the second after the new press
#      with no key down (when it does, the robots flip by themselves and
#      the counts are not the slip's). Then, once a run, a bare Up pressed
#      anew in the lower row: whether it moved the selection, as it must
#   l  Tab, then Shift+Tab, pressed 14 times in the robot list (the first
#      row clicked): how many presses changed the current robot (the
#      client's log; one change a press at most, and whether it changed
#      with no key down after them, as in k) and whether the focus left
#      the list (the operator's focus lines); then Tab from the list until Stop All has the focus
#      (60 presses at most) and Space there: whether Tab reached it and
#      its question showed (answered No with Escape); the same from the
#      map with Shift+Tab as the check that the way is seen
#   m  three robots, the third serving its pose and map only (no link
#      monitoring); its row clicked, then each other row: the colour of the
#      status bar's link icon, read from a picture of the screen (xwd) in
#      the area the operator names, beside the colour of the current
#      robot's own icon in its row: a check is grey for a healthy robot
#      when the status bar's icon is grey while the robot's row shows
#      green (the pictures stay as link-<run>-<step>.png)
#   n  the splash as it opens, without the scripted operator: with one,
#      three and five servers on the command line, and with the list of
#      three and of five that the session before saved (it connected to
#      that many scripted robots): pictures splash-<case>.png to look at
#   o  two, then three robots (and one that stays) lost at once without
#      "Always attempt to reconnect" set: each gets its lost-connection
#      box; in the top box the operator ticks the check box by the
#      keyboard (Shift+Tab to it, Space), goes back to Re-Connect and
#      answers Return, then Return in each box below, typing the password
#      into each Robot Login box that shows: the setting in the client's
#      settings file after each box and at the end (the tick undone when
#      it is not false then), and whether another loss shows a box again
#      or the robot comes back without one
#
# p-x and C run under a window manager (openbox; --wm gives it to a-o too) and
# read what the operator sets from the scripted operator's report ("state:"
# lines: the speed slider, the goals and pickup lists' choices, the command
# chosen), which also gives the focus and sets it, chooses and clicks on
# request (its ".do" file):
#
#   p  the focus on the speed slider, on each map tool button, on the goals
#      list (a goal chosen), on Go To, on the delivery pane's pickup list
#      and on the Custom Commands tool bar's command box (shown, "dockNow"
#      chosen): Control+Up and Control+Down held 1.5 s, Control+PageUp and
#      Control+End pressed, Control let go 1 s into a hold of Control+Up
#      (Up held 0.5 s more): whether the speed, the goal, the pickup or the
#      command changed, whether the focus moved, and the drives to a robot
#      not current (the values set back before each)
#   q  Control+Shift pressed and let go in the robot list and on the map,
#      Shift added to a held Control+Up in the list, Control+Shift+Tab in
#      the list: whether the focus left the main window (the X server's
#      focus and the client's active window), whether a window the mode
#      opened was still up a second later, and whether the next Control+Up
#      (no click first) drove the current robot
#   r  the Custom Commands tool bar shown with "wander" chosen: Control+S
#      held 1.3 s on the map, and pressed in the robot list: the custom
#      commands sent
#   s  three robots with a password from a list typed into the splash; one
#      lost, its box answered Re-Connect, the password typed into the Robot
#      Login box; the window closed, then the next start (the same
#      settings, Connect pressed with the splash as it is): whether its
#      splash held the whole list, and the robots it connected
#   t  four robots; robot 0 lost while the splash still connects the
#      others (after it initialized, the others holding their data back;
#      or during its own data wait): whether the splash's texts, the status
#      bar or a box named it, the window's rows, the ASSERT lines
#   D  four robots, each answering its login 5 s late; robot 0's link
#      breaks 2 s after its login arrived (the splash still connecting),
#      with "Always attempt to reconnect" ticked ("always", in the client's
#      settings before it starts) and without ("ask"): whether anything
#      names it (as t), whether a Robot Login box offered it again (the
#      operator logged in with a password; the box is answered with it and
#      Return), the logins its server got after the loss (the reconnect's:
#      one with the tick, none without), the window's rows 20 s after it
#      opened (or once they are four), the ASSERT lines
#   u  Send Robot on for the current robot, that robot lost, its box
#      answered OK, Re-Connect, Escape or Return, then a click on the map;
#      and Send Robot on, Escape on the map, then a click ("stopkey"): the
#      gotoPose commands the click sent; the check ("check"): Send Robot
#      on, then a click, which must send it
#   v  two robots serving a configuration; the current robot's Port edited
#      in Robot Configuration: "save", OK and the link broken under the box
#      "... when it is idle", every box answered Return: setConfig to the
#      robot not edited; "quit", Robot > Quit (Alt+R, Q), Cancel at the
#      question "... save the changes ...": whether the program ended
#   w  the Custom Commands dialog, "wander" chosen, the focus on Send:
#      Return, Space and Control+S each held 2.5 s: the commands sent
#   x  two robots with a pan-tilt-zoom camera each (--camera; the camera
#      pane shows the current robot's video): the lower row clicked, wheel
#      notches turned over the video while the list keeps the focus, then
#      a click into the video and one notch forward: "unfocused" 8 notches
#      forward, "switch" 5 notches forward and the other row clicked before
#      the video, "turn" 3 notches back: the zooms each robot received
#      (ptz_setCameraRel, hundredths: 120 a notch); and the ASSERT lines the
#      client printed from its start through every switch between the two
#      camera robots
#   y  two robots, the station at "Kitchen" (in the client's settings):
#      robot 0's row clicked, the delivery pane's first destination chosen
#      and Call clicked; robot 1's row clicked, its first destination
#      chosen and Call clicked; robot 0's row clicked again and its Call
#      clicked (its call still waits for an answer, which the scripted
#      robot never gives): the calls ("simpleCall") each robot received
#      after each click. A client for each run
#   z  two robots serving a configuration; the current robot's Port
#      edited in Robot Configuration, the other robot lost, Quit clicked
#      in its lost-connection box, Cancel at the question "... save the
#      changes ...": whether the program stayed, whether the editor was
#      hidden, the client's windows on screen (the X server's) before the
#      loss and after the Cancel; then Robot Configuration from the menu
#      again, OK (its idle box answered OK):
#      the setConfig commands to the robot edited; then the window closed
#      as a window manager closes it: whether it asked about edits and
#      whether the program ended
#   C  the Robot Tools bar (its speed slider) and the Custom Commands bar
#      ("wander" chosen) dragged off the window by their handles and let
#      go over the map, windows of their own; Control+Up held 1 s on the
#      map (the speed of its drives), then the focus on the floated speed
#      slider and on the floated command box: Control+Up held 2 s, then
#      Control+PageUp pressed: the drives to the current robot and to
#      others, whether the speed or the command changed, and the speed of
#      the next Control+Up held on the map against the one before
#
#   scripts/real-x-holds.sh [--runs N] [--hold SECONDS] [--robots N]
#                           [--load [WORKERS]] [--scenarios abcdefghijklmno]
#                           [--escape "SECONDS..."] [--wm | --no-wm]
#
#   --runs N        holds per scenario (4); f runs each of its two lengths N
#                   times, i each of its two ways N times; h and j start a
#                   client (and its robots) for each run; k runs its slips
#                   and bare Up N times, l its presses N times, each in one
#                   client; m starts a client for each run, o one for each
#                   run of each of its two losses; n takes each picture once
#   --hold SECONDS  how long a-e hold the key (2.0; between 1.5 and 3 as an
#                   operator does)
#   --robots N      robots for a-e, g-i, k and l (3)
#   --load [W]      W busy loops (one per processor by default) load the
#                   machine while the keys are held, as an operator's busy
#                   desktop does; the fault shows most under load
#   --scenarios S   the scenarios to run (abcdefghijklmno)
#   --escape "S..." how long f holds Escape ("0.8 1.5"; 0.1 is a tap,
#                   which cancels the connecting and must not quit either)
#   --wm, --no-wm   openbox on the display, or not (the default: with
#                   any of p-x and C)
#
# SLIP_VARIANTS ("release gap0.15 gap0.3 gap0.6 shift"), TAB_PRESSES (14),
# SPLASH_CASES ("command-line-1 command-line-3 command-line-5 saved-3
# saved-5") and TICK_LOSSES ("2 3") narrow k, l, n and o; CONTROL_PLACES
# and CONTROL_CHORDS (their names in p's lines), SEND_ANSWERS ("check
# ok reconnect escape return stopkey") and DIALOG_KEYS ("Return space
# ctrl+s") narrow p, u and w; WHEEL_CASES ("unfocused switch turn")
# narrows x. p, q, r, w and x run N rounds in one client; s, t (each of
# its two moments), D (each choice), u (each answer) and v (each way)
# start a client for each run.
#
# The command logs, the client's output and the operator's reports stay in
# BUILD_DIR/real-x-holds/ (build by default; BUILD_DIR is taken from the
# checkout's top unless absolute, e.g. BUILD_DIR=/work/main/build); the
# summary is printed and kept there as summary.txt. Builds what is missing
# first (JOBS jobs, one per processor by default). Installs xdotool, xset,
# xwd and netpbm (the pictures' PNGs, m's colours) when they are missing;
# i's window close needs python3.
# Everything it starts ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=4
hold=2.0
robot_count=3
load=0
scenarios=abcdefghijklmno
escape_holds="0.8 1.5"
wm=""
while [ $# -gt 0 ]; do
  case $1 in
  --runs) runs=$2; shift 2 ;;
  --hold) hold=$2; shift 2 ;;
  --robots) robot_count=$2; shift 2 ;;
  --load)
    if [ $# -gt 1 ] && [[ $2 =~ ^[0-9]+$ ]]; then load=$2; shift 2; else load=$(nproc); shift; fi ;;
  --scenarios) scenarios=$2; shift 2 ;;
  --escape) escape_holds=$2; shift 2 ;;
  --wm) wm=yes; shift ;;
  --no-wm) wm=no; shift ;;
  *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done

./scripts/bootstrap.sh
. scripts/xvfb-display.sh
# The harness's own tools, not the project's.
missing=()
command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
command -v xset >/dev/null 2>&1 || missing+=(x11-xserver-utils)
command -v xwd >/dev/null 2>&1 || missing+=(x11-apps)
command -v xwdtopnm >/dev/null 2>&1 && command -v pamcut >/dev/null 2>&1 || missing+=(netpbm)
# A window manager for p-w (and --wm).
[ -z "$wm" ] && [[ $scenarios =~ [p-xzC] ]] && wm=yes
[ "$wm" = yes ] && ! command -v openbox >/dev/null 2>&1 && missing+=(openbox)
[ "$wm" = yes ] && ! command -v xprop >/dev/null 2>&1 && missing+=(x11-utils)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "real-x-holds: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc 2>/dev/null || echo 2)}" \
  --target Tolvane scripted_robot_server tolvane_startup_driver
build=$(cd "$build" && pwd)
out="$build/real-x-holds"
rm -rf "$out"
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
client_pid=""
load_pids=()
server_pids=()
server_fds=()
cleanup() {
  set +e
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
  fi
  # A server ends when its standard input closes.
  for fd in "${server_fds[@]}"; do eval "exec $fd>&-"; done
  for pid in "${server_pids[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
fail() { echo "real-x-holds: $*" >&2; exit 1; }

# A display of its own, whose number Xvfb picks.
start_xvfb "$work" "$out/xvfb.log" 1600x1000x24 || fail "$xvfb_error"
export DISPLAY=":$display"
# The X server's own repeat of a held key.
xset r on
xset r rate 500 25
if [ "$wm" = yes ]; then
  # Its own settings: none of the machine's, no session manager.
  mkdir -p "$work/openbox"
  XDG_CONFIG_HOME="$work/openbox" openbox --sm-disable >"$out/openbox.log" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
  wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

# without_inputs <command...>: runs the command (exec) holding none of the
# servers' inputs, so that a server's input closes when this script closes
# it. For the children started in the background.
without_inputs() {
  local fd
  for fd in "${server_fds[@]}"; do eval "exec $fd>&-"; done
  exec "$@"
}

# start_servers <name> <options...>: a scripted robot server process whose
# robots log their commands to <name>-commands.log; it runs until its input
# (the fd kept in server_fd; a line "lose <n>" there drops robot n's link)
# closes. Its robots' list goes to server_list.
server_list=""
server_fd=""
server_pid=""
start_servers() {
  local name=$1 fd
  shift
  mkfifo "$work/$name-in"
  without_inputs "$build/tests/support/scripted_robot_server" --log-commands "$out/$name-commands.log" "$@" \
    <"$work/$name-in" >"$out/$name-server.txt" 2>&1 &
  server_pids+=($!)
  local pid=$!
  exec {fd}>"$work/$name-in"
  server_fds+=("$fd")
  server_fd=$fd
  server_pid=$pid
  for _ in $(seq 200); do
    grep -q '^ready' "$out/$name-server.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the robot server ($name) did not start"
    sleep 0.1
  done
  server_list=$(sed -n 's/^port /127.0.0.1:/p' "$out/$name-server.txt" | paste -sd, -)
  [ -n "$server_list" ] || fail "the robot server ($name) named no port"
}

# stop_servers: the servers started last end, their client gone first.
stop_servers() {
  eval "exec $server_fd>&-"
  for _ in $(seq 50); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
}

# start_client <name> <servers> [<user> <password>]: the client on the
# display, logged in by the tests' scripted operator (as "operator" with any
# password by default), which then leaves it to the events sent here. Its
# settings are in $work/<name>/config, made before it starts.
# client_env (more VAR=value for the client), client_script (the scripted
# operator's script, "stay" by default) and client_settings (the client
# whose settings folder it uses, <name> by default) apply when set.
client_env=()
client_script=stay
client_settings=""
start_client() {
  local name=$1 servers=$2 user=${3:-operator} password=${4:-any} home
  home=$work/${client_settings:-$name}
  mkdir -p "$home/config" "$home/home" "$home/runtime"
  chmod 700 "$home/runtime"
  without_inputs env XDG_CONFIG_HOME="$home/config" HOME="$home/home" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb TOLVANE_DRIVER_SCRIPT="$client_script:$user:$password" TOLVANE_DRIVER_REPORT="$out/$name-report.txt" \
    TOLVANE_DRIVER_SERVERS="$servers" LD_PRELOAD="$build/tests/libtolvane_startup_driver.so" "${client_env[@]}" \
    "$build/app/Tolvane" >"$out/$name-client.log" 2>&1 &
  client_pid=$!
}

# open_client <name> [<user> <password>]: the client <name> on the servers
# started last (start_client), its main window up.
open_client() {
  start_client "$1" "$server_list" "${@:2}"
  wait_report "$1" '^ready' 60 || fail "the main window did not come up ($1); the client's last lines: $(tail -n 5 "$out/$1-client.log")"
}

# wait_report <name> <pattern> <seconds>: true once the report has a line
# matching the pattern; false when the time is up or the client has gone.
wait_report() {
  local name=$1 pattern=$2 tenths=$(($3 * 10))
  for _ in $(seq "$tenths"); do
    grep -q "$pattern" "$out/$name-report.txt" 2>/dev/null && return 0
    kill -0 "$client_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# stop_client <name>: the window closes as the operator's close does.
stop_client() {
  local name=$1
  touch "$out/$name-report.txt.close"
  for _ in $(seq 100); do
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  client_pid=""
}

target() { sed -n "s/^target: $2 //p" "$out/$1-report.txt" | head -n 1; }

# always_reconnect <name>: the client <name> starts with "Always attempt to
# reconnect" ticked, as the lost-connection box's check box leaves it in
# the settings (the box no longer shows; each lost robot is reconnected).
always_reconnect() {
  mkdir -p "$work/$1/config/tolvane.org"
  printf '[Messages]\nlostRobotConn=false\n' >>"$work/$1/config/tolvane.org/Tolvane.conf"
}

# boxes_since <name> <time> shown|hidden <class pattern>: the report's
# lines on the dialogs and boxes of that class shown (or hidden) since the
# time.
boxes_since() {
  awk -v t="$2" -v what="$3:" -v c="$4" '$1 == what && $2 + 0 >= t && $3 ~ c' "$out/$1-report.txt"
}

# end_client: the client is killed, if it still runs.
end_client() {
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
  fi
  client_pid=""
}

# wait_gone <seconds>: true once the client has ended by itself (its exit
# status then in client_status), false when it still runs at the end.
client_status=""
wait_gone() {
  local tenths=$(($1 * 10))
  for _ in $(seq "$tenths"); do
    if ! kill -0 "$client_pid" 2>/dev/null; then
      client_status=0
      wait "$client_pid" 2>/dev/null || client_status=$?
      client_pid=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The key drive's send interval (the client's default), in seconds.
send_interval=${SEND_INTERVAL:-0.1}

# A drive is "ratioDrive" or "driveJoystick"; a zero drive has neither
# translation, rotation nor lateral motion; "stop" is a stop.
awk_drives='
  function isDrive(n) { return n == "ratioDrive" || n == "driveJoystick" }
  function isNonZero() { return isDrive($3) && ($4 + 0 != 0 || $5 + 0 != 0 || ($3 == "ratioDrive" && $7 + 0 != 0)) }
  function isHalt() { return $3 == "stop" || (isDrive($3) && !isNonZero()) }'

# driven_server <commands log> <time>: the robot (server number) that got
# the last non-zero drive after the time; empty when none did.
driven_server() {
  awk -v t0="$2" "$awk_drives"'
    $1 + 0 >= t0 && isNonZero() { s = $2 } END { print s }' "$1"
}

# close_window <pid>: the client's main window (its largest shown window)
# is asked to close as a window manager asks it: a WM_DELETE_WINDOW message
# of the WM_PROTOCOLS kind.
close_window() {
  local best="" area=0 id geometry w h
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
    w=${geometry%x*}
    h=${geometry#*x}
    if [ -n "$w" ] && [ $((w * h)) -gt "$area" ]; then
      area=$((w * h))
      best=$id
    fi
  done
  [ -n "$best" ] || return 1
  python3 - "$best" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.display = display
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.xclient.data[1] = 0  # CurrentTime
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
}

start_load() {
  [ "$load" -gt 0 ] || return 0
  for _ in $(seq "$load"); do
    without_inputs sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
}
stop_load() {
  for pid in "${load_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  load_pids=()
}

# stop_run <name>: the load, the client and its servers stop, as a run of
# one client ends.
stop_run() {
  stop_load
  stop_client "$1"
  stop_servers
}

# The holds: one line each in holds.txt, "<scenario> <press time> <release
# time> <time the keys were up> <click time or ->", read back by the
# analysis.
holds="$out/holds.txt"
: >"$holds"

# hold <scenario> <focus point> <click point or -> <keys...>: clicks the
# point that gives the place the keyboard focus, presses the keys in order,
# holds them, then lets them go in reverse order; with a click point, that
# point is clicked 1 s into the hold.
hold() {
  local scenario=$1 focus=$2 click=$3
  shift 3
  local keys=("$@") t_press t_release t_click=-
  # shellcheck disable=SC2086
  xdotool mousemove $focus click 1
  sleep 0.6
  t_press=$(now)
  xdotool keydown "${keys[@]}"
  if [ "$click" != - ]; then
    sleep 1
    t_click=$(now)
    # shellcheck disable=SC2086
    xdotool mousemove $click click 1
    sleep "$(awk -v h="$hold" 'BEGIN { r = h - 1; print (r > 0.2 ? r : 0.2) }')"
  else
    sleep "$hold"
  fi
  local up=()
  for ((i = ${#keys[@]} - 1; i >= 0; --i)); do up+=("${keys[i]}"); done
  t_release=$(now)
  xdotool keyup "${up[@]}"
  echo "$scenario $t_press $t_release $(now) $t_click" >>"$holds"
  # The release's stop, and a pause before the next hold.
  sleep 1.2
}

# g's holds: one line each in chords.txt, "g <press time> <Control's
# release> <Up's release> <time the keys were up>".
chords="$out/chords.txt"
: >"$chords"

# hold_chord <focus point>: clicks the point, presses Control and Up, lets
# Control go 1 s later and Up 1.5 s after that.
hold_chord() {
  local focus=$1 t_press t_ctrl t_release
  # shellcheck disable=SC2086
  xdotool mousemove $focus click 1
  sleep 0.6
  t_press=$(now)
  xdotool keydown ctrl Up
  sleep 1
  xdotool keyup ctrl
  # The release is sent once xdotool is back: the time after it.
  t_ctrl=$(now)
  sleep 1.5
  t_release=$(now)
  xdotool keyup Up
  echo "g $t_press $t_ctrl $t_release $(now)" >>"$chords"
  sleep 1.2
}

if [[ $scenarios =~ [a-eg] ]]; then
  start_servers fleet --count "$robot_count" --map --full
  open_client fleet
  row0=$(target fleet 'row 0')
  row1=$(target fleet 'row 1')
  map=$(target fleet map)
  palette=$(target fleet palette)
  [ -n "$row0" ] && [ -n "$row1" ] && [ -n "$map" ] || fail "the operator named no robot list rows or map"
  start_load
  for ((run = 0; run < runs; ++run)); do
    [[ $scenarios == *a* ]] && hold a "$row0" - ctrl Up
    [[ $scenarios == *b* ]] && hold b "$map" - ctrl Up
    if [[ $scenarios == *c* ]]; then
      [ -n "$palette" ] || fail "the operator named no drive palette"
      hold c "$palette" - Up
    fi
    [[ $scenarios == *d* ]] && hold d "$row0" - ctrl Up Left
    [[ $scenarios == *e* ]] && hold e "$row0" "$row1" ctrl Up
    [[ $scenarios == *g* ]] && hold_chord "$row0"
  done
  stop_run fleet
fi

# f: a client of its own for each hold, three slow robots each time.
quits="$out/quits.txt"
: >"$quits"
if [[ $scenarios == *f* ]]; then
  start_load
  for length in $escape_holds; do
    for ((run = 0; run < runs; ++run)); do
      name="escape-$length-$run"
      start_servers "$name" --count 3 --login-delay 3000
      start_client "$name" "$server_list"
      wait_report "$name" '^connect:' 60 || fail "the splash did not connect ($name)"
      sleep 0.3
      xdotool keydown Escape
      sleep "$length"
      xdotool keyup Escape
      # Sound: the connecting is cancelled and the splash waits at its
      # prompt; the program must not quit.
      if wait_report "$name" '^window:' 8; then
        result="the main window opened"
        stop_client "$name"
      elif ! kill -0 "$client_pid" 2>/dev/null; then
        result=quit
        wait "$client_pid" 2>/dev/null || true
        client_pid=""
      else
        result="stayed at the splash"
        kill "$client_pid" 2>/dev/null || true
        wait "$client_pid" 2>/dev/null || true
        client_pid=""
      fi
      echo "f escape ${length}s: $result" >>"$quits"
    done
  done
  stop_load
fi

# h: a client of its own for each run, as Quit may end it.
returns="$out/returns.txt"
: >"$returns"
if [[ $scenarios == *h* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="lost-$run"
    start_servers "$name" --count "$robot_count" --map --full
    open_client "$name"
    row0=$(target "$name" 'row 0')
    [ -n "$row0" ] || fail "the operator named no robot list row ($name)"
    # shellcheck disable=SC2086
    xdotool mousemove $row0 click 1
    sleep 0.6
    t_press=$(now)
    xdotool keydown ctrl Up
    sleep 1
    lost=$(driven_server "$out/$name-commands.log" "$t_press")
    note=""
    [ -n "$lost" ] || { lost=0; note=" (no drive before the loss: robot 0 lost)"; }
    t_lose=$(now)
    echo "lose $lost" >&"$server_fd"
    # The box opens under the held keys, whose repeats go on 1.5 s more.
    box=no
    for _ in $(seq 30); do
      if boxes_since "$name" "$t_lose" shown MessageBox | grep -q .; then box=yes; break; fi
      sleep 0.1
    done
    sleep 0.75
    # The window with the keyboard focus (the box, Qt having given it the
    # focus): a picture of the screen leaves a box of another depth black.
    box_window=$(xdotool getwindowfocus 2>/dev/null) || box_window=""
    if [[ $box_window =~ ^[0-9]+$ ]] && [ "$box_window" -gt 1 ]; then
      xwd -id "$box_window" -silent -out "$out/$name-box.xwd" 2>/dev/null || true
    else
      xwd -root -silent -out "$out/$name-box.xwd" 2>/dev/null || true
    fi
    sleep 0.75
    t_release=$(now)
    xdotool keyup Up ctrl
    sleep 0.5
    # Where the keys left the focus, and the way it went from the loss on.
    focus_path=$(awk -v t="$t_lose" '$1 == "focus:" && $2 + 0 >= t { $1 = ""; $2 = ""; sub(/^ +/, ""); printf "%s%s", sep, $0; sep = " > " }' "$out/$name-report.txt")
    focus=$(sed -n 's/^focus: [0-9.]* //p' "$out/$name-report.txt" | tail -n 1)
    t_return=$(now)
    xdotool key Return
    # Re-Connect offers the robot back: the Robot Login box names its
    # server (and waits for the password the operator logged in with), or
    # the robot connects by itself. OK leaves it lost; Quit ends the
    # program.
    lost_server=$(echo "$server_list" | tr , '\n' | sed -n "$((lost + 1))p")
    answer=""
    for _ in $(seq 100); do
      if ! kill -0 "$client_pid" 2>/dev/null; then answer="quit (the program ended)"; break; fi
      if boxes_since "$name" "$t_return" shown CorvanRobotLoginDialog | grep -qF "| $lost_server |" ||
        awk -v t="$t_return" -v s="$lost" '$1 + 0 > t && $2 == s { found = 1 } END { exit !found }' "$out/$name-commands.log"; then
        answer="re-connect (the robot offered back)"
        break
      fi
      sleep 0.1
    done
    if [ -z "$answer" ]; then
      if [ "$(boxes_since "$name" "$t_lose" shown MessageBox | wc -l)" -gt "$(boxes_since "$name" "$t_lose" hidden MessageBox | wc -l)" ]; then
        answer="none (the box is still open)"
      else
        answer="other (the robot stayed lost, the program runs)"
      fi
    fi
    if command -v xwdtopnm >/dev/null 2>&1 && command -v pnmtopng >/dev/null 2>&1; then
      xwdtopnm "$out/$name-box.xwd" 2>/dev/null | pnmtopng >"$out/$name-box.png" 2>/dev/null || true
    fi
    echo "h run $run: robot $lost lost$note, box shown: $box, focus at Return: ${focus:-none}, answered: $answer; focus from the loss on: ${focus_path:-none}" >>"$returns"
    end_client
    stop_servers
  done
  stop_load
fi

# i: a client of its own for each run; each way (Quit from the menu, the
# window manager's close) runs N times.
drive_quits="$out/drive-quits.txt"
: >"$drive_quits"
if [[ $scenarios == *i* ]]; then
  start_load
  for way in quit close; do
    for ((run = 0; run < runs; ++run)); do
      name="$way-$run"
      start_servers "$name" --count "$robot_count" --map --full
      open_client "$name"
      arrow=$(target "$name" paletteup)
      [ -n "$arrow" ] || fail "the operator named no drive palette arrow ($name)"
      t_press=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $arrow mousedown 1
      sleep 1.5
      t_quit=$(now)
      if [ "$way" = quit ]; then
        xdotool key alt+r
        sleep 0.4
        xdotool key q
      else
        close_window "$client_pid" || echo "i: no window to close ($name)" >&2
      fi
      # The operator lets the button go right after: the program may still
      # be on its way out.
      sleep 0.3
      at_release=gone
      kill -0 "$client_pid" 2>/dev/null && at_release=running
      xdotool mouseup 1
      if wait_gone 15; then
        ended="ended (exit $client_status)"
      else
        ended="still running"
        end_client
      fi
      driven=$(driven_server "$out/$name-commands.log" "$t_press")
      if [ -z "$driven" ]; then
        last="none"
        stopped="no drive"
      else
        # The driven robot's last drive or stop, the program gone.
        last=$(awk -v s="$driven" "$awk_drives"'
          $2 == s && (isDrive($3) || $3 == "stop") { line = $0; halt = isHalt() }
          END { $0 = line; $1 = ""; $2 = ""; sub(/^ +/, ""); print $0 (halt ? " (a stop)" : " (no stop)") }' "$out/$name-commands.log")
        case $last in *"(a stop)") stopped=yes ;; *) stopped=no ;; esac
      fi
      asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
      assert_lines=$(grep -o 'ASSERT.*' "$out/$name-client.log" | sort | uniq -c | sed 's/^ *//' | paste -sd';' - || true)
      echo "i $way run $run: the program $ended ($at_release at the button's release), robot ${driven:--} last got: $last; stopped: $stopped; ASSERT lines: $asserts${assert_lines:+ ($assert_lines)}" >>"$drive_quits"
      stop_servers
    done
  done
  stop_load
fi

# j: a client of its own for each run, two robots asking for a password.
reconnects="$out/reconnects.txt"
: >"$reconnects"
j_user=${J_USER:-keeper}
j_password=${J_PASSWORD:-secret7}
if [[ $scenarios == *j* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="password-$run"
    start_servers "$name" --count 2 --map --full --user "$j_user" --password "$j_password"
    always_reconnect "$name"
    open_client "$name" "$j_user" "$j_password"
    sleep 1
    rows_before=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
    t_lose=$(now)
    printf 'lose 0\nlose 1\n' >&"$server_fd"
    # The operator answers each Robot Login box as it shows, until none has
    # shown for 12 s (40 s at most).
    answered=0
    : >"$work/$name-answers"
    last_action=$(now)
    while awk -v a="$last_action" -v b="$t_lose" -v t="$(now)" 'BEGIN { exit !(t - a < 12 && t - b < 40) }'; do
      kill -0 "$client_pid" 2>/dev/null || break
      boxes=$(boxes_since "$name" "$t_lose" shown CorvanRobotLoginDialog | wc -l)
      if [ "$boxes" -gt "$answered" ]; then
        sleep 0.6
        xdotool type --delay 40 "$j_password"
        echo "$(now)" >>"$work/$name-answers"
        xdotool key Return
        answered=$((answered + 1))
        last_action=$(now)
      fi
      sleep 0.2
    done
    rows_after=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
    servers_line=""
    index=0
    for server in ${server_list//,/ }; do
      # Offered: a box named it when the operator answered (a box may be
      # given another server while it waits).
      offered=$(awk -v t="$t_lose" -v s="$server" -v answers="$work/$name-answers" '
        BEGIN { while ((getline a < answers) > 0) at[++n] = a + 0 }
        ($1 == "shown:" || $1 == "server:") && $2 + 0 >= t && $3 == "CorvanRobotLoginDialog" {
          named = ($1 == "shown:") ? $0 : $4
          if ($1 == "shown:") { sub(/^[^|]*\| /, "", named); sub(/ \|.*/, "", named) }
          change[++m] = $2 + 0; text[m] = named
        }
        END {
          for (i = 1; i <= n; ++i) {
            current = ""
            for (j = 1; j <= m && change[j] <= at[i]; ++j) current = text[j]
            if (current == s) found = 1
          }
          print found ? "yes" : "no"
        }' "$out/$name-report.txt")
      named=no
      boxes_since "$name" "$t_lose" shown CorvanRobotLoginDialog | grep -qF "| $server |" && named=yes
      back=$(awk -v t="$t_lose" -v s="$index" '$1 + 0 > t && $2 == s { found = 1 } END { print found ? "yes" : "no" }' "$out/$name-commands.log")
      servers_line+=" robot $index ($server) offered: $offered (a box shown naming it: $named), back: $back;"
      index=$((index + 1))
    done
    alive=yes
    kill -0 "$client_pid" 2>/dev/null || alive=no
    echo "j run $run: login boxes answered: $answered;$servers_line robot list rows before the loss: ${rows_before:--}, at the end: ${rows_after:--}; program running: $alive" >>"$reconnects"
    end_client
    stop_servers
  done
  stop_load
fi

# The robot list's current robot, as the client logs it: the clients of k,
# l and m log to their output ("Output Log Settings", set before they
# start), which holds a line for each change of the current robot ("...
# new current robot is <name> (id = <n>) ...").
log_current_robot() {
  mkdir -p "$work/$1/config/tolvane.org"
  printf '[Logging]\ntype=StdOut\nlevel=Normal\n' >>"$work/$1/config/tolvane.org/Tolvane.conf"
}

# current_changes <name>: the changes of the current robot logged so far.
current_changes() { grep -c 'new current robot is' "$out/$1-client.log" || true; }

# current_robot <name>: the robot current last, "<name> (id = <n>)".
current_robot() {
  sed -n 's/.*new current robot is \(.* (id = [-0-9]*)\).*/\1/p' "$out/$1-client.log" | tail -n 1
}

# first_drive <commands log> <from> <to>: the robot (server number) of the
# first non-zero drive between the times; empty when none came.
first_drive() {
  awk -v t0="$2" -v t1="$3" "$awk_drives"'
    $1 + 0 >= t0 && $1 + 0 <= t1 && isNonZero() { print $2; exit }' "$1"
}

# drive_servers <commands log> <from> <to>: the robots that got a non-zero
# drive between the times, comma-separated, in the order of their first.
drive_servers() {
  awk -v t0="$2" -v t1="$3" "$awk_drives"'
    $1 + 0 >= t0 && $1 + 0 <= t1 && isNonZero() && !seen[$2]++ { printf "%s%s", sep, $2; sep = "," }' "$1"
}

# focus_now <name>: where the keyboard focus is ("<class> [<button text>]").
focus_now() { sed -n 's/^focus: [0-9.]* //p' "$out/$1-report.txt" | tail -n 1; }

# focus_path <name> <time>: the focus's way since the time, "a > b > c".
focus_path() {
  awk -v t="$2" '$1 == "focus:" && $2 + 0 >= t { $1 = ""; $2 = ""; sub(/^ +/, ""); printf "%s%s", sep, $0; sep = " > " }' \
    "$out/$1-report.txt"
}

# wait_focus <name> <time> <pattern> <seconds>: true once the focus has
# gone, since the time, to a widget matching the (extended) pattern and is
# there still.
wait_focus() {
  local tenths=$(($4 * 10))
  for _ in $(seq "$tenths"); do
    if awk -v t="$2" '$1 == "focus:" && $2 + 0 >= t { seen = 1 } END { exit !seen }' "$out/$1-report.txt" &&
      focus_now "$1" | grep -Eq "$3"; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# area <name> <what>: the last screen area reported for it ("<x> <y> <w>
# <h>", or "none").
area() { sed -n "s/^area: $2 //p" "$out/$1-report.txt" | tail -n 1; }

# colour_of <xwd file> <x> <y> <width> <height>: the colour of an icon in
# that area of the picture: "green", "yellow" or "red" for the pixels of a
# clear hue (four at least, the most of them), "grey" when there are none,
# the count of each after it ("green (57 green, 0 yellow, 0 red)").
colour_of() {
  xwdtopnm "$1" 2>/dev/null | pamcut -left "$2" -top "$3" -width "$4" -height "$5" 2>/dev/null |
    pnmtoplainpnm 2>/dev/null | awk '
      { for (i = 1; i <= NF; ++i) v[++n] = $i + 0 }
      END {
        if (n < 7) { print "unknown (no picture)"; exit }
        for (i = 5; i + 2 <= n; i += 3) {
          r = v[i]; g = v[i + 1]; b = v[i + 2]
          if (g > r + 40 && g > b + 40) ++green
          else if (r > g + 80 && r > b + 80) ++red
          else if (r > b + 80 && g > b + 80) ++yellow
        }
        colour = "grey"; most = 3
        if (green > most) { colour = "green"; most = green }
        if (yellow > most) { colour = "yellow"; most = yellow }
        if (red > most) { colour = "red"; most = red }
        printf "%s (%d green, %d yellow, %d red)\n", colour, green, yellow, red
      }'
}

# to_png <xwd file>: a PNG beside the picture (the .xwd goes).
to_png() {
  xwdtopnm "$1" 2>/dev/null | pnmtopng >"${1%.xwd}.png" 2>/dev/null && rm -f "$1"
}

# top_window <pid>: the largest window of the process that shows, as
# "<id> <width>x<height>"; nothing when none shows.
top_window() {
  local best="" area=0 id geometry w h
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
    w=${geometry%x*}
    h=${geometry#*x}
    if [ -n "$w" ] && [ $((w * h)) -gt "$area" ]; then
      area=$((w * h))
      best="$id $geometry"
    fi
  done
  [ -n "$best" ] && echo "$best"
}

# setting <name> <group> <key>: the value of the key in the client's
# settings file, as the client left it there ("unset" without one).
setting() {
  awk -v g="[$2]" -v k="$3" '
    /^\[/ { in_group = ($0 == g) }
    in_group && index($0, k "=") == 1 { value = substr($0, length(k) + 2) }
    END { print (value == "" ? "unset" : value) }' "$work/$1/config/tolvane.org/Tolvane.conf" 2>/dev/null || echo unset
}

# k: a client of its own; each slip of Control in turn, N times, from the
# list's lower row.
slips="$out/slips.txt"
: >"$slips"
slip_variants=${SLIP_VARIANTS:-"release gap0.15 gap0.3 gap0.6 shift"}
if [[ $scenarios == *k* ]]; then
  name=slip
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  open_client "$name"
  lower=$(target "$name" "row $((robot_count - 1))")
  [ -n "$lower" ] || fail "the operator named no lower row of the robot list ($name)"
  start_load
  for ((run = 0; run < runs; ++run)); do
    for variant in $slip_variants; do
      # shellcheck disable=SC2086
      xdotool mousemove $lower click 1
      sleep 0.6
      before=$(current_robot "$name")
      changes=$(current_changes "$name")
      t_press=$(now)
      xdotool keydown ctrl Up
      sleep 1
      case $variant in
      shift)
        xdotool keydown shift
        t_slip=$(now)
        sleep 1.5
        xdotool keyup Up
        xdotool keyup shift ctrl
        ;;
      gap*)
        gap=${variant#gap}
        xdotool keyup ctrl
        t_slip=$(now)
        sleep "$gap"
        xdotool keydown ctrl
        sleep "$(awk -v g="$gap" 'BEGIN { print 1.5 - g }')"
        xdotool keyup Up
        xdotool keyup ctrl
        ;;
      *)
        xdotool keyup ctrl
        t_slip=$(now)
        sleep 1.5
        xdotool keyup Up
        ;;
      esac
      # The list settles; then Control and Up pressed anew, held 1 s.
      sleep 1
      after=$(current_robot "$name")
      moves=$(($(current_changes "$name") - changes))
      driven=$(first_drive "$out/$name-commands.log" "$t_press" "$t_slip")
      t_again=$(now)
      xdotool keydown ctrl Up
      sleep 1
      xdotool keyup Up ctrl
      t_again_up=$(now)
      # No key is down now: the current robot must stay as it is.
      sleep 0.4
      quiet=$(current_changes "$name")
      sleep 0.6
      quiet=$(($(current_changes "$name") - quiet))
      again=$(drive_servers "$out/$name-commands.log" "$t_again" "$t_again_up")
      if [ -z "$driven" ]; then
        verdict="unknown (no drive before the slip)"
      elif [ -z "$again" ]; then
        verdict="none (no robot drove)"
      elif [ "$again" = "$driven" ]; then
        verdict="the same robot"
      else
        verdict="another robot"
      fi
      [ "$before" = "$after" ] && kept=kept || kept=changed
      echo "k $variant run $run: robot ${driven:--} driven before the slip, current: ${before:--}; changes of the current robot in the slip: $moves, current after: ${after:--} ($kept); with no key down after the new press: $quiet; the new Control+Up drove robot ${again:--}: $verdict" >>"$slips"
    done
    # A bare Up, pressed anew, moves the selection.
    # shellcheck disable=SC2086
    xdotool mousemove $lower click 1
    sleep 0.6
    before=$(current_robot "$name")
    changes=$(current_changes "$name")
    xdotool key Up
    sleep 1
    after=$(current_robot "$name")
    echo "k bare-up run $run: changes of the current robot: $(($(current_changes "$name") - changes)) (${before:--} -> ${after:--})" >>"$slips"
  done
  stop_run "$name"
fi

# l: a client of its own; Tab and Shift+Tab pressed in the robot list, and
# Tab on from the list to Stop All, N times each.
tabs="$out/tabs.txt"
: >"$tabs"
tab_presses=${TAB_PRESSES:-14}

# reach_stop_all <name> <point> <key> <what>: clicks the point and presses
# the key until Stop All has had the focus (60 times at most); Space there
# asks Stop All's question, which Escape answers No. A line in tabs.txt.
reach_stop_all() {
  local name=$1 point=$2 key=$3 what=$4 t_first reached="" question="-" t_space i
  # shellcheck disable=SC2086
  xdotool mousemove $point click 1
  sleep 0.6
  t_first=$(now)
  for ((i = 1; i <= 60; ++i)); do
    xdotool key "$key"
    sleep 0.5
    if focus_path "$name" "$t_first" | grep -q 'Stop All'; then
      reached=$i
      break
    fi
  done
  if [ -n "$reached" ]; then
    sleep 0.3
    if focus_now "$name" | grep -q 'Stop All$'; then
      t_space=$(now)
      xdotool key space
      question=no
      for _ in $(seq 50); do
        if boxes_since "$name" "$t_space" shown MessageBox | grep -q 'robots?'; then question=yes; break; fi
        sleep 0.1
      done
      [ "$question" = yes ] && xdotool key Escape
      sleep 0.8
    else
      question="not asked (the focus went on past Stop All to $(focus_now "$name"))"
    fi
  fi
  local result="no (60 presses)"
  [ -n "$reached" ] && result="yes, at press $reached"
  echo "l $what reached Stop All: $result; Space there asked Stop All's question: $question; the focus's way: $(focus_path "$name" "$t_first" | cut -c1-400)" >>"$tabs"
}
if [[ $scenarios == *l* ]]; then
  name=tab
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  open_client "$name"
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  [ -n "$row0" ] && [ -n "$map" ] || fail "the operator named no robot list row or map ($name)"
  start_load
  for ((run = 0; run < runs; ++run)); do
    for key in Tab shift+Tab; do
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 0.6
      before=$(current_robot "$name")
      changes=$(current_changes "$name")
      t_first=$(now)
      for ((i = 0; i < tab_presses; ++i)); do
        xdotool key "$key"
        sleep 0.4
      done
      sleep 1
      after=$(current_robot "$name")
      moves=$(($(current_changes "$name") - changes))
      # No key is down now: the current robot must stay as it is.
      quiet=$(current_changes "$name")
      sleep 0.6
      quiet=$(($(current_changes "$name") - quiet))
      left=$(awk -v t="$t_first" '$1 == "focus:" && $2 + 0 >= t && $3 != "CorvanRobotList" { found = 1 } END { print found ? "yes" : "no" }' "$out/$name-report.txt")
      echo "l $key run $run: $tab_presses presses, changes of the current robot: $moves (${before:--} -> ${after:--}), with no key down after them: $quiet; the focus left the list: $left, at the end on: $(focus_now "$name"); its way: $(focus_path "$name" "$t_first" | cut -c1-400)" >>"$tabs"
    done
    reach_stop_all "$name" "$row0" Tab "stop-all run $run: Tab from the list"
    # The check itself: Shift+Tab from the map comes to Stop All.
    reach_stop_all "$name" "$map" shift+Tab "stop-all control run $run: Shift+Tab from the map"
  done
  stop_run "$name"
fi

# m: a client of its own for each run, its third robot serving its pose and
# map only (no link monitoring).
links="$out/links.txt"
: >"$links"
if [[ $scenarios == *m* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="link-$run"
    start_servers "$name" --count 3 --map --full --plain-from 2
    log_current_robot "$name"
    open_client "$name"
    plain=$(echo "$server_list" | cut -d, -f3)
    # The rows' robots, by name (a robot is named after its server).
    read -r -a names <<<"$(sed -n 's/^list: [0-9.]* [0-9]* //p' "$out/$name-report.txt" | tail -n 1)"
    plain_row=-1
    for i in "${!names[@]}"; do [ "${names[i]}" = "$plain" ] && plain_row=$i; done
    [ "$plain_row" -ge 0 ] || fail "the map-only robot $plain is in no row of the list ($name)"
    # The links' heartbeats settle; then the rows in turn: the map-only
    # robot's first, then each other one.
    sleep 3
    order=(-)
    order+=("$plain_row")
    for i in "${!names[@]}"; do [ "$i" -ne "$plain_row" ] && order+=("$i"); done
    step=0
    for row in "${order[@]}"; do
      if [ "$row" != - ]; then
        point=$(target "$name" "row $row")
        # shellcheck disable=SC2086
        xdotool mousemove $point click 1
      fi
      sleep 2
      picture="$out/$name-$step.xwd"
      xwd -root -silent -out "$picture"
      current=$(current_robot "$name")
      bar=$(area "$name" link)
      bar_colour="hidden"
      # shellcheck disable=SC2086
      if [ -n "$bar" ] && [ "$bar" != none ]; then bar_colour=$(colour_of "$picture" $bar); fi
      current_name=${current% (id*}
      current_row=-1
      for i in "${!names[@]}"; do [ "${names[i]}" = "$current_name" ] && current_row=$i; done
      row_colour="-"
      if [ "$current_row" -ge 0 ]; then
        row_area=$(area "$name" "rowlink $current_row")
        # shellcheck disable=SC2086
        if [ -n "$row_area" ] && [ "$row_area" != none ]; then row_colour=$(colour_of "$picture" $row_area); fi
      fi
      kind="with link monitoring"
      [ "$current_name" = "$plain" ] && kind="map-only"
      case $row in
      -) when="at the start" ;;
      "$plain_row") when="the map-only robot's row clicked" ;;
      *) when="after the map-only robot" ;;
      esac
      to_png "$picture"
      echo "m run $run step $step ($when): current robot ${current:--} ($kind, row $current_row); the status bar's link icon: $bar_colour; its row's link icon: $row_colour; picture: $(basename "${picture%.xwd}.png")" >>"$links"
      step=$((step + 1))
    done
    stop_client "$name"
    stop_servers
  done
  stop_load
fi

# n: the splash as it opens, without the scripted operator, given a list of
# servers on the command line or holding the list saved by the session
# before.
splashes="$out/splashes.txt"
: >"$splashes"
splash_cases=${SPLASH_CASES:-"command-line-1 command-line-3 command-line-5 saved-3 saved-5"}
if [[ $scenarios == *n* ]]; then
  for case_name in $splash_cases; do
    count=${case_name##*-}
    name="splash-$case_name"
    args=()
    if [[ $case_name == saved-* ]]; then
      # A session with that many robots, the list typed into the splash,
      # leaves it in the settings when its window closes.
      start_servers "$name" --count "$count" --map --full
      open_client "$name"
      stop_client "$name"
      stop_servers
      mv "$out/$name-client.log" "$out/$name-session-client.log"
    else
      list=""
      for ((i = 0; i < count; ++i)); do list+="${list:+,}127.0.0.1:$((39097 + 11 * i))"; done
      args=("$list")
    fi
    mkdir -p "$work/$name/config" "$work/$name/home" "$work/$name/runtime"
    chmod 700 "$work/$name/runtime"
    without_inputs env XDG_CONFIG_HOME="$work/$name/config" HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/runtime" \
      QT_QPA_PLATFORM=xcb "$build/app/Tolvane" "${args[@]}" >"$out/$name-client.log" 2>&1 &
    client_pid=$!
    window=""
    for _ in $(seq 300); do
      window=$(top_window "$client_pid") && break
      kill -0 "$client_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$window" ]; then
      echo "n $case_name: no splash showed; the client's last lines: $(tail -n 3 "$out/$name-client.log" | paste -sd' ' -)" >>"$splashes"
      end_client
      continue
    fi
    # Painted, then taken.
    sleep 1.5
    window=$(top_window "$client_pid") || true
    picture="$out/$name.xwd"
    xwd -id "${window%% *}" -silent -out "$picture" 2>/dev/null || xwd -root -silent -out "$picture"
    to_png "$picture"
    end_client
    echo "n $case_name: the splash $(echo "$window" | cut -d' ' -f2) with ${args[*]:-the saved list}; picture: $(basename "${picture%.xwd}.png")" >>"$splashes"
  done
fi

# open_boxes <name> <time> <class pattern>: how many of the dialogs of that
# class shown since the time are still up.
open_boxes() {
  echo $(($(boxes_since "$1" "$2" shown "$3" | wc -l) - $(boxes_since "$1" "$2" hidden "$3" | wc -l)))
}

# answer_login <name> <time>: when a Robot Login box shown since the time
# is up with the focus in a field, the operator types the password ("any",
# as start_client logs in) and Return, and it goes; false when none is up.
answer_login() {
  [ "$(open_boxes "$1" "$2" CorvanRobotLoginDialog)" -gt 0 ] && focus_now "$1" | grep -q 'LineEdit' || return 1
  local hidden
  hidden=$(boxes_since "$1" "$2" hidden CorvanRobotLoginDialog | wc -l)
  sleep 0.3
  xdotool type --delay 40 any
  xdotool key Return
  for _ in $(seq 50); do
    [ "$(boxes_since "$1" "$2" hidden CorvanRobotLoginDialog | wc -l)" -gt "$hidden" ] && break
    sleep 0.1
  done
  return 0
}

# o: a client of its own for each run, two or three robots (and one more
# that stays) lost at once with "Always attempt to reconnect" not set.
ticks="$out/ticks.txt"
: >"$ticks"
tick_losses=${TICK_LOSSES:-"2 3"}
if [[ $scenarios == *o* ]]; then
  start_load
  for lost in $tick_losses; do
    for ((run = 0; run < runs; ++run)); do
      name="tick-$lost-$run"
      start_servers "$name" --count "$((lost + 1))" --map --full
      open_client "$name"
      sleep 1
      t_lose=$(now)
      for ((i = 0; i < lost; ++i)); do echo "lose $i"; done >&"$server_fd"
      # Every box up, the last shown on top.
      boxes=0
      for _ in $(seq 200); do
        boxes=$(boxes_since "$name" "$t_lose" shown OptionalMessageBox | grep -c 'disconnected' || true)
        [ "$boxes" -ge "$lost" ] && break
        sleep 0.1
      done
      sleep 0.5
      # The tick, in the top box by the keyboard: Shift+Tab from its
      # Re-Connect to the check box, Space; then Tab back and Return.
      ticked=no
      if wait_focus "$name" "$t_lose" 'Re-&Connect$' 5; then
        for _ in 1 2 3 4; do
          t_key=$(now)
          xdotool key shift+Tab
          wait_focus "$name" "$t_key" '.' 3 || true
          if focus_now "$name" | grep -q 'Always attempt to reconnect$'; then
            xdotool key space
            ticked=yes
            break
          fi
        done
      fi
      answered=0
      values=""
      if [ "$ticked" = yes ]; then
        sleep 0.3
        for _ in 1 2 3 4; do
          t_key=$(now)
          xdotool key Tab
          wait_focus "$name" "$t_key" '.' 3 || true
          focus_now "$name" | grep -q 'Re-&Connect$' && break
        done
      fi
      # Each box answered Re-Connect with Return, the top one first; a
      # Robot Login box that shows meanwhile gets the operator's password.
      t_answer=$(now)
      last_action=$t_answer
      logins=0
      while :; do
        if [ "$answered" -ge "$lost" ] && [ "$(open_boxes "$name" "$t_lose" CorvanRobotLoginDialog)" -eq 0 ] &&
          awk -v a="$last_action" -v t="$(now)" 'BEGIN { exit !(t - a > 2) }'; then
          break
        fi
        if awk -v a="$last_action" -v t="$(now)" 'BEGIN { exit !(t - a > 12) }'; then
          values+=" stuck with the focus on $(focus_now "$name");"
          break
        fi
        if answer_login "$name" "$t_lose"; then
          logins=$((logins + 1))
          last_action=$(now)
        elif [ "$(open_boxes "$name" "$t_lose" OptionalMessageBox)" -gt 0 ] && focus_now "$name" | grep -q 'Re-&Connect$'; then
          hidden=$(boxes_since "$name" "$t_lose" hidden OptionalMessageBox | wc -l)
          xdotool key Return
          for _ in $(seq 50); do
            [ "$(boxes_since "$name" "$t_lose" hidden OptionalMessageBox | wc -l)" -gt "$hidden" ] && break
            sleep 0.1
          done
          sleep 0.3
          answered=$((answered + 1))
          values+=" after box $answered: $(setting "$name" Messages lostRobotConn);"
          last_action=$(now)
        else
          sleep 0.2
        fi
      done
      final=$(setting "$name" Messages lostRobotConn)
      # The lost robots back, then another loss: a box again, or the robot
      # reconnected without one.
      for _ in $(seq 100); do
        [ "$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)" = "$((lost + 1))" ] && break
        sleep 0.1
      done
      back=$(awk -v t="$t_answer" -v lost="$lost" '$1 + 0 > t && $2 < lost { seen[$2] = 1 } END { n = 0; for (s in seen) ++n; print n }' "$out/$name-commands.log")
      sleep 1
      t_again=$(now)
      echo "lose 0" >&"$server_fd"
      again_box=no
      for _ in $(seq 40); do
        if boxes_since "$name" "$t_again" shown OptionalMessageBox | grep -q 'disconnected'; then again_box=yes; break; fi
        answer_login "$name" "$t_again" && logins=$((logins + 1))
        sleep 0.2
      done
      again_back=$(awk -v t="$t_again" '$1 + 0 > t + 0.5 && $2 == 0 { found = 1 } END { print found ? "yes" : "no" }' "$out/$name-commands.log")
      case $final in false) undone=no ;; *) undone=yes ;; esac
      echo "o $lost lost run $run: boxes shown: $boxes; ticked in the top box: $ticked; answered Re-Connect: $answered (login boxes answered: $logins);$values at the end: lostRobotConn=$final (tick undone: $undone); lost robots back: $back of $lost; the next loss showed a box: $again_box, robot 0 back without one: $again_back" >>"$ticks"
      end_client
      stop_servers
    done
  done
  stop_load
fi

# ---- p-w: the window's controls, the map's modes, boxes and settings ----

# ask <name> <request>: the scripted operator does the request (a line of
# its ".do" file; see the driver's doRequests) and its reply is printed;
# false when the reply is "missing: ..." or none came within 5 s.
ask() {
  local name=$1 request=$2 before reply
  local replies='^(focused|target|edited|chosen|selected|clicked|triggered|marked|restored|state now|missing):'
  before=$(grep -cE "$replies" "$out/$name-report.txt" 2>/dev/null || true)
  echo "$request" >>"$out/$name-report.txt.do"
  for _ in $(seq 50); do
    reply=$(grep -E "$replies" "$out/$name-report.txt" | sed -n "$((before + 1))p")
    if [ -n "$reply" ]; then
      echo "$reply"
      case $reply in missing:*) return 1 ;; esac
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# open_answered <name> [<user> <password>]: open_client, then the box that
# asks for this installation's goal name (it opens over the map with the
# window) answered OK, as the operator does first.
open_answered() {
  open_client "$@"
  if wait_shown "$1" 0 OptionalMessageBox 'In order to request pickups' 3; then
    ask "$1" 'answer|In order to request pickups|OK' >/dev/null || true
    sleep 0.5
  fi
}

# last_state <name>: the operator's values as the client reported them last.
last_state() { sed -n 's/^state: [0-9.]* //p' "$out/$1-report.txt" | tail -n 1; }

# state_diff <before> <after> <key pattern>: the values of the keys
# matching the pattern that differ, "key before->after, ...".
state_diff() {
  awk -v a="$1" -v b="$2" -v keys="$3" '
    function parse(text, into,   n, i, part, k) {
      n = split(text, part, "; ")
      for (i = 1; i <= n; ++i) { k = part[i]; sub(/=.*/, "", k); into[k] = substr(part[i], length(k) + 2) }
    }
    BEGIN {
      parse(a, A); parse(b, B)
      for (k in B) if (k ~ keys && (!(k in A) || A[k] != B[k])) { printf "%s%s %s->%s", sep, k, A[k], B[k]; sep = ", " }
      for (k in A) if (k ~ keys && !(k in B)) { printf "%s%s %s->(gone)", sep, k, A[k]; sep = ", " }
    }'
}

# server_index <robot name>: the server (its number from 0 in server_list)
# of the robot, named after its server; empty when none is.
server_index() {
  local i=0 server
  for server in ${server_list//,/ }; do
    [ "$server" = "$1" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
}

# current_index <name>: the server of the robot current last.
current_index() {
  local robot
  robot=$(current_robot "$1")
  server_index "${robot% (id*}"
}

# drives_to <commands log> <from> <to> <server>: "<n to it> <n to others>",
# the non-zero drives between the times.
drives_to() {
  awk -v t0="$2" -v t1="$3" -v s="$4" "$awk_drives"'
    $1 + 0 >= t0 && $1 + 0 <= t1 && isNonZero() { if ($2 == s) ++own; else ++other }
    END { printf "%d %d\n", own, other }' "$1"
}

# commands_since <commands log> <from> <to> <command>: how many came.
commands_since() {
  awk -v t0="$2" -v t1="$3" -v c="$4" '$1 + 0 >= t0 && $1 + 0 <= t1 && $3 == c { ++n } END { print n + 0 }' "$1"
}

# wait_shown <name> <time> <class pattern> <text pattern> <seconds>: true
# once such a box has shown since the time.
wait_shown() {
  local tenths=$(($5 * 10))
  for _ in $(seq "$tenths"); do
    boxes_since "$1" "$2" shown "$3" | grep -Eq "$4" && return 0
    sleep 0.1
  done
  return 1
}

# p: a client of its own; the focus on each control the issue names, and
# the chords on it: Control+Up and Control+Down held, Control+PageUp and
# Control+End pressed, Control let go mid-hold of Control+Up. After each:
# the speed, the goal, the pickup, the command chosen, the focus, and the
# drives to a robot not current.
controls="$out/controls.txt"
: >"$controls"
control_places=${CONTROL_PLACES:-"throttleSlider CorvanToolBarMap#0 CorvanToolBarMap#1 CorvanToolBarMap#2 CorvanToolBarMap#3 CorvanToolBarMap#4 routeTaskListView goToButton CorvanPaneDelivery>goalListBox commandCombo"}
control_chords=${CONTROL_CHORDS:-"up down pageup end slip"}
operator_keys='^(throttleSlider|routeTaskListView|goalListBox|commandCombo)$'
if [[ $scenarios == *p* ]]; then
  name=controls
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  client_env=(TOLVANE_DRIVER_STAY_SHOW=OvQToolBarRobotCommand)
  open_answered "$name"
  client_env=()
  row0=$(target "$name" 'row 0')
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep 1
  ask "$name" 'select|routeTaskListView|leaf' >/dev/null || echo "p: no goal to select" >&2
  ask "$name" 'select|CorvanPaneDelivery>goalListBox|0' >/dev/null || echo "p: no pickup to select" >&2
  ask "$name" 'choose|commandCombo|dockNow' >/dev/null || echo "p: no command to choose" >&2
  sleep 0.5
  ask "$name" mark >/dev/null || true
  start_load
  for ((run = 0; run < runs; ++run)); do
    for place in $control_places; do
      for chord in $control_chords; do
        ask "$name" restore >/dev/null || true
        if ! ask "$name" "focus|$place" >/dev/null; then
          echo "p $place $chord run $run: not there (no such control shown)" >>"$controls"
          continue
        fi
        sleep 0.6
        focus_before=$(focus_now "$name")
        state_before=$(last_state "$name")
        current=$(current_index "$name")
        t_press=$(now)
        case $chord in
        up | down)
          key=Up
          [ "$chord" = down ] && key=Down
          xdotool keydown ctrl "$key"
          sleep 1.5
          xdotool keyup "$key" ctrl
          ;;
        pageup) xdotool key ctrl+Prior ;;
        end) xdotool key ctrl+End ;;
        slip)
          xdotool keydown ctrl Up
          sleep 1
          xdotool keyup ctrl
          sleep 0.5
          xdotool keyup Up
          ;;
        esac
        t_release=$(now)
        sleep 1
        state_after=$(last_state "$name")
        focus_after=$(focus_now "$name")
        changed=$(state_diff "$state_before" "$state_after" "$operator_keys")
        [ "$focus_before" = "$focus_after" ] && moved=kept || moved=moved
        read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_press" "$(awk -v t="$t_release" 'BEGIN { printf "%.6f", t + 0.5 }')" "${current:--1}")"
        echo "p $place $chord run $run: changed: ${changed:-nothing}; focus $moved ($focus_before -> $focus_after); drives to the current robot ${current:--}: $own, to others: $other" >>"$controls"
      done
    done
  done
  stop_run "$name"
fi

# q: a client of its own; Control+Shift pressed and let go in the list and
# on the map, Shift added to a held Control+Up in the list, Control+Shift+
# Tab in the list: whether the focus left the main window (the X server's
# focus and the client's active window), whether a window the mode opened
# was still up a second after, and whether the next Control+Up drove the
# current robot.
localizes="$out/localizes.txt"
: >"$localizes"
if [[ $scenarios == *q* ]]; then
  name=localize
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  open_answered "$name"
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep 1
  main_window=$(xdotool getwindowfocus)
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in list map slip tab; do
      point=$row0
      [ "$way" = map ] && point=$map
      # shellcheck disable=SC2086
      xdotool mousemove $point click 1
      sleep 0.8
      current=$(current_index "$name")
      focus_before=$(focus_now "$name")
      t_press=$(now)
      case $way in
      list | map) xdotool keydown ctrl shift; sleep 0.4; xdotool keyup shift ctrl ;;
      slip)
        xdotool keydown ctrl Up
        sleep 1
        xdotool keydown shift
        sleep 0.5
        xdotool keyup Up shift ctrl
        ;;
      tab) xdotool key ctrl+shift+Tab ;;
      esac
      sleep 1
      x_focus=$(xdotool getwindowfocus 2>/dev/null || echo none)
      active=$(sed -n 's/^active: [0-9.]* //p' "$out/$name-report.txt" | tail -n 1)
      taken=no
      { [ "$x_focus" != "$main_window" ] || [[ $active != CorvanMainWindow* ]]; } && taken=yes
      opened=$(boxes_since "$name" "$t_press" shown . | awk '{ print $3 }' | sort -u | paste -sd, -)
      left_open=$(open_boxes "$name" "$t_press" .)
      focus_after=$(focus_now "$name")
      # The next Control+Up, with no click first.
      t_next=$(now)
      xdotool keydown ctrl Up
      sleep 1
      xdotool keyup Up ctrl
      t_next_up=$(now)
      read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_next" "$t_next_up" "${current:--1}")"
      if [ "$own" -gt 0 ] && [ "$other" -eq 0 ]; then next="the current robot"; elif [ "$other" -gt 0 ]; then next="another robot"; else next="nothing"; fi
      echo "q $way run $run: the focus left the main window: $taken (X focus $x_focus, main $main_window; active: $active); opened: ${opened:-none}, still up: $left_open; focus $focus_before -> $focus_after; the next Control+Up drove: $next (robot ${current:--}: $own, others: $other)" >>"$localizes"
      # Whatever the mode opened goes, as the operator closes it.
      for _ in 1 2 3; do
        [ "$(open_boxes "$name" "$t_press" .)" -gt 0 ] || break
        ask "$name" 'click|CorvanRobotLostStatusDialog>Done' >/dev/null || xdotool key Escape
        sleep 0.5
      done
      sleep 0.5
    done
  done
  stop_run "$name"
fi

# r: a client of its own, the Custom Commands tool bar shown with "wander"
# chosen; Control+S held 1.3 s on the map, and pressed in the list: the
# custom commands each sent.
picks="$out/picks.txt"
: >"$picks"
if [[ $scenarios == *r* ]]; then
  name=pick
  start_servers "$name" --count "$robot_count" --map --full
  client_env=(TOLVANE_DRIVER_STAY_SHOW=OvQToolBarRobotCommand)
  open_answered "$name"
  client_env=()
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  ask "$name" 'choose|commandCombo|wander' >/dev/null || echo "r: no command wander to choose" >&2
  # The check: the tool bar's Send clicked sends the command.
  t_check=$(now)
  ask "$name" 'click|OvQToolBarRobotCommand>sendButton' >/dev/null || true
  sleep 1.5
  echo "r check: Send clicked once sent $(commands_since "$out/$name-commands.log" "$t_check" "$(now)" wander) (wander)" >>"$picks"
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in map list; do
      point=$row0
      [ "$way" = map ] && point=$map
      # shellcheck disable=SC2086
      xdotool mousemove $point click 1
      sleep 0.8
      t_press=$(now)
      if [ "$way" = map ]; then
        xdotool keydown ctrl s
        sleep 1.3
        xdotool keyup s ctrl
      else
        xdotool key ctrl+s
      fi
      sleep 1.5
      sent=$(commands_since "$out/$name-commands.log" "$t_press" "$(now)" wander)
      echo "r $way run $run: custom commands sent (wander): $sent; focus then: $(focus_now "$name")" >>"$picks"
      # A box the command left (none is expected) goes.
      [ "$(open_boxes "$name" "$t_press" .)" -gt 0 ] && xdotool key Escape
      sleep 0.5
    done
  done
  stop_run "$name"
fi

# s: a client of its own for each run, three robots with a password from a
# list typed into the splash; one lost, Re-Connect answered, the password
# typed into the Robot Login box. Then the window closes, and the next
# start's splash shows the servers it saved (Connect pressed as it is):
# whether that is the whole list, and how many robots it connected.
relogins="$out/relogins.txt"
: >"$relogins"
if [[ $scenarios == *s* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="relogin-$run"
    start_servers "$name" --count 3 --map --full --user "$j_user" --password "$j_password"
    full_list=$server_list
    open_answered "$name" "$j_user" "$j_password"
    sleep 1
    lost=$((run % 3))
    t_lose=$(now)
    echo "lose $lost" >&"$server_fd"
    box=no
    wait_shown "$name" "$t_lose" . 'disconnected' 10 && box=yes
    sleep 0.5
    ask "$name" 'answer|disconnected|Re-Connect' >/dev/null || true
    login=no
    if wait_shown "$name" "$t_lose" CorvanRobotLoginDialog . 10; then
      login=yes
      sleep 0.8
      xdotool type --delay 40 "$j_password"
      xdotool key Return
    fi
    back=no
    for _ in $(seq 100); do
      awk -v t="$t_lose" -v s="$lost" '$1 + 0 > t + 0.3 && $2 == s { found = 1 } END { exit !found }' "$out/$name-commands.log" && { back=yes; break; }
      sleep 0.1
    done
    sleep 1
    stop_client "$name"
    # The next start, the splash as it is, Connect pressed.
    client_settings=$name
    t_next=$(now)
    start_client "$name-next" "" "$j_user" "$j_password"
    client_settings=""
    wait_report "$name-next" '^ready' 40 && sleep 2
    next_rows=$(awk -v t="$t_next" '$1 + 0 > t && !seen[$2]++ { ++n } END { print n + 0 }' "$out/$name-commands.log")
    shown_list=$(sed -n 's/^connect: //p' "$out/$name-next-report.txt" | head -n 1)
    end_client
    same=no
    [ "$(echo "$shown_list" | tr -d ' ' | tr , '\n' | sort | paste -sd, -)" = "$(echo "$full_list" | tr , '\n' | sort | paste -sd, -)" ] && same=yes
    echo "s run $run: robot $lost lost (box: $box, login box: $login, back: $back); the next start's splash: ${shown_list:-(empty)}; the whole list: $same; robots it connected: ${next_rows:--} of 3" >>"$relogins"
    stop_servers
  done
  stop_load
fi

# t: a client of its own for each run, four robots; robot 0 lost while the
# splash still connects the others: after it initialized (the others hold
# their data back 8 s) or during its own data wait (all hold it back).
# Whether anything names it (the splash's status texts, the status bar's
# messages, a box), the rows of the window, the ASSERT lines.
startup_losses="$out/startup-losses.txt"
: >"$startup_losses"
if [[ $scenarios == *t* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for when in initialized data-wait; do
      name="startloss-$when-$run"
      from=1
      [ "$when" = data-wait ] && from=0
      start_servers "$name" --count 4 --map --full --data-delay 8000 --delay-from "$from"
      lost_server=$(echo "$server_list" | cut -d, -f1)
      port=${lost_server##*:}
      start_client "$name" "$server_list"
      wait_report "$name" '^connect:' 60 || fail "the splash did not connect ($name)"
      # Robot 0 at work: its first requests in.
      for _ in $(seq 100); do
        awk '$2 == 0 { found = 1 } END { exit !found }' "$out/$name-commands.log" 2>/dev/null && break
        sleep 0.1
      done
      sleep 2
      t_lose=$(now)
      splash_up=no
      grep -q '^window:' "$out/$name-report.txt" || splash_up=yes
      echo "lose 0" >&"$server_fd"
      window=no
      wait_report "$name" '^ready' 60 && window=yes
      sleep 3
      # Named: a splash text that stayed 1.5 s at least (how long each
      # stayed: until the next text or the splash's close), a status bar
      # message or a box.
      named=$(awk -v t="$t_lose" -v p=":$port" '
          $1 == "splash" && $2 == "status:" { if (open) { print text " (" sprintf("%.1f", $3 - since) " s)"; open = 0 }
            if ($3 + 0 >= t && index($0, p) > 0) { open = 1; since = $3; text = $0 } }
          $1 == "hidden:" && $3 == "CorvanSplashDialog" && open { print text " (" sprintf("%.1f", $2 - since) " s)"; open = 0 }
          $1 == "status" && $2 == "bar:" && $3 + 0 >= t && index($0, p) > 0 { print $0 " (status bar)" }
          $1 == "shown:" && $2 + 0 >= t && index($0, p) > 0 { print $0 " (box)" }' "$out/$name-report.txt" | cut -c1-200)
      read_long=$(echo "$named" | awk '/\((status bar|box)\)$/ { ok = 1 } match($0, /\(([0-9.]+) s\)$/) { d = substr($0, RSTART + 1, RLENGTH - 4) + 0; if (d >= 1.5) ok = 1 } END { print ok ? "yes" : "no" }')
      named=$(echo "$named" | head -n 4 | paste -sd'|' -)
      texts=$(awk -v t="$t_lose" '$1 == "splash" && $3 + 0 >= t { $1 = $2 = $3 = ""; sub(/^ +/, ""); printf "%s%s", sep, $0; sep = " / " }' "$out/$name-report.txt" | cut -c1-300)
      rows=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
      asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
      [ "$read_long" = yes ] && verdict=named || verdict=unnamed
      echo "t $when run $run: lost with the splash up: $splash_up; $verdict (texts naming it: ${named:-none}); splash texts after the loss: ${texts:-none}; window: $window with ${rows:--} rows; ASSERT lines: $asserts" >>"$startup_losses"
      end_client
      stop_servers
    done
  done
  stop_load
fi

# D: a client of its own for each run and choice, four robots each
# answering its login 5 s late; robot 0 lost 2 s into its login while the
# splash connects the others, "Always attempt to reconnect" ticked or not.
# Whether anything names it, the logins its server got after the loss (the
# command "2"), the window's rows, the ASSERT lines.
login_losses="$out/login-losses.txt"
: >"$login_losses"
if [[ $scenarios == *D* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for choice in always ask; do
      name="loginloss-$choice-$run"
      start_servers "$name" --count 4 --map --full --login-delay 5000
      lost_server=$(echo "$server_list" | cut -d, -f1)
      port=${lost_server##*:}
      [ "$choice" = always ] && always_reconnect "$name"
      start_client "$name" "$server_list"
      wait_report "$name" '^connect:' 60 || fail "the splash did not connect ($name)"
      # Robot 0's login in (logged as it arrives; its answer held back).
      for _ in $(seq 100); do
        awk '$2 == 0 && $3 == "2" { found = 1 } END { exit !found }' "$out/$name-commands.log" 2>/dev/null && break
        sleep 0.1
      done
      sleep 2
      t_lose=$(now)
      echo "lose 0" >&"$server_fd"
      window=no
      wait_report "$name" '^ready' 60 && window=yes
      # The robot is offered again as one lost later is: the operator logged
      # in with a password, so a Robot Login box naming it asks for it, and
      # the operator types it and Return. A reconnect's login is answered 5 s
      # late too.
      offered=no
      rows=""
      for _ in $(seq 200); do
        if [ "$offered" = no ] && boxes_since "$name" "$t_lose" shown CorvanRobotLoginDialog | grep -qF "| $lost_server |"; then
          offered=yes
          sleep 0.6
          xdotool type --delay 40 any
          xdotool key Return
        fi
        rows=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
        [ "${rows:-0}" -ge 4 ] && break
        kill -0 "$client_pid" 2>/dev/null || break
        sleep 0.1
      done
      logins=$(awk -v t="$t_lose" '$1 + 0 > t && $2 == 0 && $3 == "2"' "$out/$name-commands.log" | wc -l)
      named=$(awk -v t="$t_lose" -v p=":$port" '
          ($1 == "splash" && $2 == "status:") || ($1 == "status" && $2 == "bar:") || $1 == "shown:" {
            at = ($1 == "shown:") ? $2 : $3
            if (at + 0 >= t && index($0, p) > 0) print $0 }' "$out/$name-report.txt" | head -n 3 | cut -c1-160 | paste -sd'|' -)
      asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
      echo "D $choice run $run: window: $window; named: ${named:-none}; offered again (a Robot Login box naming it): $offered; logins to robot 0 after the loss: $logins; rows: ${rows:--}; ASSERT lines: $asserts" >>"$login_losses"
      end_client
      stop_servers
    done
  done
  stop_load
fi

# u: a client of its own for each run: Send Robot turned on for the current
# robot, that robot lost, its box answered (OK, Re-Connect, Escape or
# Return), then a click on the map: the gotoPose commands it sent. And
# Send Robot on, Escape on the map, then a click.
sends="$out/sends.txt"
: >"$sends"
send_answers=${SEND_ANSWERS:-"check ok reconnect escape return stopkey"}
if [[ $scenarios == *u* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for answer in $send_answers; do
      name="send-$answer-$run"
      start_servers "$name" --count "$robot_count" --map --full
      log_current_robot "$name"
      open_answered "$name"
      row0=$(target "$name" 'row 0')
      map=$(target "$name" map)
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 1
      current=$(current_index "$name")
      # Send Robot clicked with the mouse.
      send_button=$(ask "$name" 'target|CorvanToolBarMap>Send Robot' | awk '{ print $(NF - 1), $NF }') || true
      [ -n "$send_button" ] || echo "u: no Send Robot button ($name)" >&2
      # shellcheck disable=SC2086
      xdotool mousemove $send_button click 1
      sleep 0.5
      xwd -root -silent -out "$out/$name-armed.xwd" 2>/dev/null && to_png "$out/$name-armed.xwd"
      detail=""
      if [ "$answer" = check ]; then
        detail="the check: nothing between (the click must send gotoPose to robot ${current:--})"
      elif [ "$answer" = stopkey ]; then
        ask "$name" 'focus|OvQMapView' >/dev/null || true
        sleep 0.4
        t_key=$(now)
        xdotool key Escape
        sleep 0.8
        stops=$(commands_since "$out/$name-commands.log" "$t_key" "$(now)" stop)
        detail="Escape sent $stops stop"
      else
        t_lose=$(now)
        echo "lose ${current:-0}" >&"$server_fd"
        if wait_shown "$name" "$t_lose" . 'disconnected' 10; then
          sleep 0.6
          case $answer in
          ok) ask "$name" 'answer|disconnected|OK' >/dev/null || true ;;
          reconnect) ask "$name" 'answer|disconnected|Re-Connect' >/dev/null || true ;;
          escape) xdotool key Escape ;;
          return) xdotool key Return ;;
          esac
          detail="robot ${current:-0} lost, its box answered $answer"
        else
          detail="robot ${current:-0} lost, no box showed"
        fi
        sleep 2
        # Re-Connect asks for the password in the Robot Login box: the
        # operator gives it, and the robot comes back.
        if answer_login "$name" "$t_lose"; then
          detail+=", the password given in the Robot Login box"
          sleep 2
        fi
        sleep 1
      fi
      now_current=$(current_index "$name")
      t_click=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $map click 1
      sleep 1.5
      sent=$(awk -v t="$t_click" '$1 + 0 >= t && $3 == "gotoPose" { printf "%s%s", sep, $2; sep = "," }' "$out/$name-commands.log")
      echo "u $answer run $run: $detail; current then: ${now_current:--}; the click sent gotoPose to: ${sent:-none}" >>"$sends"
      end_client
      stop_servers
    done
  done
  stop_load
fi

# v: a client of its own for each run, two robots serving a configuration.
# "save": the current robot's Port edited in Robot Configuration, OK, and
# its link broken while the box "... when it is idle" is up; every box
# answered: the setConfig commands to the robot not edited. "quit": the
# same edit, then Robot > Quit (Alt+R, Q): a question while the program
# still runs, Cancel on it: whether the program ended (the edits lost).
configs="$out/configs.txt"
: >"$configs"

# edit_port <name>: the configuration editor opened and its Port edited.
edit_port() {
  local t
  t=$(now)
  ask "$1" 'trigger|Robot &Configuration' >/dev/null || return 1
  wait_shown "$1" "$t" OvQConfigDialog . 10 || return 1
  sleep 1.5
  # Every priority shown, Port among them.
  ask "$1" 'choose|OvQConfigDialog>priorityBox>QComboBox|#last' >/dev/null || true
  sleep 0.5
  ask "$1" 'edit|OvQConfigDialog>OvQArgTable|3|Port|4' >/dev/null || return 1
  sleep 0.6
  xdotool key ctrl+a
  xdotool type --delay 40 8123
  xdotool key Tab
  sleep 0.6
  local window
  window=$(xdotool getwindowfocus 2>/dev/null) || window=""
  [ -n "$window" ] && xwd -id "$window" -silent -out "$out/$1-edited.xwd" 2>/dev/null && to_png "$out/$1-edited.xwd"
  return 0
}

if [[ $scenarios == *v* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in ${CONFIG_WAYS:-save quit}; do
      name="config-$way-$run"
      start_servers "$name" --count 2 --map --full --config 2
      log_current_robot "$name"
      open_answered "$name"
      row0=$(target "$name" 'row 0')
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 1
      edited=$(current_index "$name")
      t_start=$(now)
      if ! edit_port "$name"; then
        echo "v $way run $run: the editor or its Port did not show" >>"$configs"
        end_client
        stop_servers
        continue
      fi
      if [ "$way" = save ]; then
        t_ok=$(now)
        ask "$name" 'click|OvQConfigDialog>OK' >/dev/null || true
        idle_box=no
        wait_shown "$name" "$t_ok" . 'when it is idle' 8 && idle_box=yes
        sleep 0.5
        t_lose=$(now)
        echo "lose ${edited:-0}" >&"$server_fd"
        sleep 2
        # Every box answered, the top one first, as the operator does.
        for _ in $(seq 8); do
          [ "$(open_boxes "$name" "$t_start" MessageBox)" -gt 0 ] || break
          xdotool key Return
          sleep 1
        done
        sleep 2
        to_other=$(awk -v t="$t_start" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 != s { ++n } END { print n + 0 }' "$out/$name-commands.log")
        to_edited=$(awk -v t="$t_start" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
        echo "v save run $run: robot ${edited:--} edited; the idle box showed: $idle_box; setConfig to the robot not edited: $to_other, to the edited one: $to_edited" >>"$configs"
        end_client
      else
        # The main window's menu, from its robot list.
        ask "$name" 'focus|CorvanRobotList' >/dev/null || true
        sleep 0.5
        t_quit=$(now)
        xdotool key alt+r
        sleep 0.5
        xdotool key q
        asked=no
        wait_shown "$name" "$t_quit" . 'save the changes' 10 && asked=yes
        window_then=$(boxes_since "$name" "$t_quit" shown . | head -n 1 | cut -c1-120)
        running_at_question=yes
        kill -0 "$client_pid" 2>/dev/null || running_at_question=no
        # Was the robot let go before the question? Its last command.
        sleep 0.6
        ask "$name" 'answer|save the changes|Cancel' >/dev/null || true
        if wait_gone 6; then kept="no: the program ended (exit $client_status)"; else kept="yes: the program runs"; end_client; fi
        echo "v quit run $run: robot ${edited:--} edited; the question asked: $asked (program running then: $running_at_question; first box: ${window_then:-none}); Cancel kept the program and the edits: $kept" >>"$configs"
      fi
      stop_servers
    done
  done
  stop_load
fi

# z: a client of its own for each run; two robots serving a
# configuration, the current one's Port edited, the other lost, Quit in its
# box and Cancel at the editor's question; then the editor from the menu
# again and its OK, then the window closed.
quit_cancels="$out/quit-cancels.txt"
: >"$quit_cancels"
if [[ $scenarios == *z* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="quit-cancel-$run"
    start_servers "$name" --count 2 --map --full --config 2
    log_current_robot "$name"
    open_answered "$name"
    row0=$(target "$name" 'row 0')
    # shellcheck disable=SC2086
    xdotool mousemove $row0 click 1
    sleep 1
    edited=$(current_index "$name")
    other=$((1 - ${edited:-0}))
    t_start=$(now)
    if ! edit_port "$name"; then
      echo "z run $run: the editor or its Port did not show" >>"$quit_cancels"
      end_client
      stop_servers
      continue
    fi
    # The client's windows on screen (the main window, the editor) as the
    # X server has them.
    windows_before=$(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null | wc -l)
    t_lose=$(now)
    echo "lose $other" >&"$server_fd"
    lost_box=no
    wait_shown "$name" "$t_lose" . 'disconnected' 10 && lost_box=yes
    sleep 0.5
    t_quit=$(now)
    ask "$name" 'answer|disconnected|Quit' >/dev/null || true
    asked=no
    wait_shown "$name" "$t_quit" . 'save the changes' 10 && asked=yes
    sleep 0.6
    ask "$name" 'answer|save the changes|Cancel' >/dev/null || true
    sleep 1.5
    if ! kill -0 "$client_pid" 2>/dev/null; then
      echo "z run $run: robot ${edited:--} edited, robot $other lost; its box: $lost_box; the question: $asked; Cancel kept the program: no" >>"$quit_cancels"
      end_client
      stop_servers
      continue
    fi
    editor_hidden=$(boxes_since "$name" "$t_quit" hidden OvQConfigDialog | wc -l)
    windows_after=$(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null | wc -l)
    titles_after=$(for id in $(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null); do xdotool getwindowname "$id" 2>/dev/null; done | paste -sd/ -)
    # The editor from the menu again, and its OK.
    t_again=$(now)
    ask "$name" 'trigger|Robot &Configuration' >/dev/null || true
    sleep 1
    t_ok=$(now)
    ask "$name" 'click|OvQConfigDialog>OK' >/dev/null || true
    if wait_shown "$name" "$t_ok" . 'when it is idle' 5; then
      sleep 0.5
      ask "$name" 'answer|when it is idle|OK' >/dev/null || true
    fi
    sleep 2
    ok_sent=$(awk -v t="$t_again" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
    # The window closed as a window manager closes it.
    t_close=$(now)
    close_window "$client_pid" || true
    close_asked=no
    if wait_shown "$name" "$t_close" . 'save the changes' 4; then
      close_asked=yes
      ask "$name" 'answer|save the changes|No' >/dev/null || true
    fi
    ended=no
    wait_gone 10 && ended=yes
    to_edited=$(awk -v t="$t_start" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
    to_other=$(awk -v t="$t_start" -v s="$other" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
    echo "z run $run: robot ${edited:--} edited, robot $other lost; its box: $lost_box; the question: $asked; Cancel kept the program: yes; hidden by the cancelled quit: editor $editor_hidden, windows on screen before the loss $windows_before, after the Cancel $windows_after ($titles_after); the editor's OK again sent setConfig to the robot edited: $ok_sent; the window close asked: $close_asked, the program ended: $ended; setConfig in all to the robot edited: $to_edited, to the lost robot: $to_other" >>"$quit_cancels"
    end_client
    stop_servers
  done
  stop_load
fi

# w: a client of its own; Custom Commands (the dialog) with "wander"
# chosen, the focus on its Send; Return, Space, then Control+S held 2.5 s:
# the commands sent each time.
dialog_sends="$out/dialog-sends.txt"
: >"$dialog_sends"
dialog_keys=${DIALOG_KEYS:-"Return space ctrl+s"}
if [[ $scenarios == *w* ]]; then
  name=command-dialog
  start_servers "$name" --count "$robot_count" --map --full
  open_answered "$name"
  t=$(now)
  ask "$name" 'trigger|C&ustom Commands' >/dev/null || echo "w: no Custom Commands action" >&2
  wait_shown "$name" "$t" OvQRobotCommandDialog . 10 || echo "w: the command dialog did not show" >&2
  sleep 1
  ask "$name" 'choose|OvQRobotCommandDialog>commandCombo|wander' >/dev/null || echo "w: no command wander to choose" >&2
  start_load
  for ((run = 0; run < runs; ++run)); do
    for key in $dialog_keys; do
      ask "$name" 'focus|OvQRobotCommandDialog>Send' >/dev/null || echo "w: no Send button" >&2
      sleep 0.6
      t_press=$(now)
      if [ "$key" = ctrl+s ]; then
        xdotool keydown ctrl s
        sleep 2.5
        xdotool keyup s ctrl
      else
        xdotool keydown "$key"
        sleep 2.5
        xdotool keyup "$key"
      fi
      sleep 1.5
      sent=$(commands_since "$out/$name-commands.log" "$t_press" "$(now)" wander)
      echo "w $key run $run: commands sent (wander) by one held press: $sent" >>"$dialog_sends"
      # A box that a send left goes.
      for _ in 1 2 3; do
        [ "$(open_boxes "$name" "$t_press" MessageBox)" -gt 0 ] || break
        xdotool key Escape
        sleep 0.5
      done
    done
  done
  stop_run "$name"
fi

# y: a client of its own for each run, two robots, the station at
# "Kitchen": Call clicked on robot 0, on robot 1 after a click on its row,
# then on robot 0 again; the calls each robot received after each click.
deliveries="$out/deliveries.txt"
: >"$deliveries"
if [[ $scenarios == *y* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name=delivery-$run
    start_servers "$name" --count 2 --map --full
    mkdir -p "$work/$name/config/tolvane.org"
    printf '[MainWindow]\nlocation=Kitchen\n' >>"$work/$name/config/tolvane.org/Tolvane.conf"
    log_current_robot "$name"
    open_answered "$name"
    row0=$(target "$name" 'row 0')
    row1=$(target "$name" 'row 1')
    counts=""
    for row in "$row0" "$row1" "$row0"; do
      # shellcheck disable=SC2086
      xdotool mousemove $row click 1
      sleep 1.5
      current=$(current_index "$name")
      ask "$name" 'select|CorvanPaneDelivery>goalListBox|0' >/dev/null || echo "y: no destination to choose" >&2
      call=$(ask "$name" 'target|CorvanPaneDelivery#0' | awk '{ print $3, $4 }')
      t_click=$(now)
      # shellcheck disable=SC2086
      [ -n "$call" ] && xdotool mousemove $call click 1
      sleep 1.5
      # The calls to the robot whose row was clicked, and to the other.
      counts+=$(awk -v t="$t_click" -v s="${current:--1}" '$1 + 0 >= t && $3 == "simpleCall" { if ($2 == s) ++own; else ++other }
        END { printf " %d %d", own, other }' "$out/$name-commands.log")
    done
    read -r a0 a1 b0 b1 c0 c1 <<<"$counts"
    echo "y run $run: calls to the robot clicked and to the other after the first robot's Call: $a0 $a1; after the second robot's Call, its row clicked: $b0 $b1; after the first robot's Call again: $c0 $c1; counts:$counts" >>"$deliveries"
    stop_load
    stop_client "$name"
    stop_servers
    start_load
  done
  stop_load
fi

# C: a client of its own; the Robot Tools and Custom Commands bars dragged
# off the window by their handles and let go over the map (no dock area
# there), so that each floats as a window of its own. Each run: Control+Up
# held on the map (the speed of its drives), then on each floated control
# Control+Up held 2 s and Control+PageUp pressed, then Control+Up held on
# the map again.
floats="$out/floats.txt"
: >"$floats"
if [[ $scenarios == *C* ]]; then
  name=floated
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  client_env=(TOLVANE_DRIVER_STAY_SHOW=OvQToolBarRobotCommand)
  open_answered "$name"
  client_env=()
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep 1
  ask "$name" 'choose|commandCombo|wander' >/dev/null || echo "C: no command wander to choose" >&2
  read -r map_x map_y <<<"$map"
  drop_y=$((map_y + 60))
  for bar in CorvanToolBarRobot OvQToolBarRobotCommand; do
    handle=$(ask "$name" "handle|$bar" | sed -n 's/^target: handle //p')
    if [ -z "$handle" ]; then
      echo "C: no handle of $bar" >&2
      continue
    fi
    read -r handle_x handle_y <<<"$handle"
    # Grabbed, moved off in steps as a hand does, let go below the map's
    # middle.
    xdotool mousemove "$handle_x" "$handle_y" mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6; do
      xdotool mousemove $((handle_x + (map_x - 200 - handle_x) * step / 6)) $((handle_y + (drop_y - handle_y) * step / 6))
      sleep 0.1
    done
    xdotool mouseup 1
    drop_y=$((drop_y + 60))
    sleep 1
  done
  floated_bars() {
    local title shown=""
    for title in 'Robot Tools' 'Custom Commands'; do
      xdotool search --onlyvisible --pid "$client_pid" --name "^$title\$" >/dev/null 2>&1 && shown="$shown${shown:+, }$title"
    done
    echo "${shown:-none}"
  }
  # map_speed <from> <to> <server>: the speeds of the non-zero drives to the
  # server between the times, each once.
  map_speed() {
    awk -v t0="$1" -v t1="$2" -v s="$3" "$awk_drives"'
      $1 + 0 >= t0 && $1 + 0 <= t1 && $2 == s && $3 == "ratioDrive" && isNonZero() && !seen[$6]++ { printf "%s%s", sep, $6; sep = "/" }
      END { if (sep == "") printf "-"; printf "\n" }' "$out/$name-commands.log"
  }
  map_drive() {
    # shellcheck disable=SC2086
    xdotool mousemove $map click 1
    sleep 0.8
    local t0
    t0=$(now)
    xdotool keydown ctrl Up
    sleep 1
    xdotool keyup Up ctrl
    sleep 0.5
    map_speed "$t0" "$(now)" "$(current_index "$name")"
  }
  ask "$name" mark >/dev/null || true
  start_load
  for ((run = 0; run < runs; ++run)); do
    for place in throttleSlider commandCombo; do
      ask "$name" restore >/dev/null || true
      speed_before=$(map_drive)
      if ! ask "$name" "focus|$place" >/dev/null; then
        echo "C $place run $run: not there (no such control shown)" >>"$floats"
        continue
      fi
      sleep 0.6
      state_before=$(last_state "$name")
      current=$(current_index "$name")
      t_press=$(now)
      xdotool keydown ctrl Up
      sleep 2
      xdotool keyup Up ctrl
      sleep 0.3
      xdotool key ctrl+Prior
      t_release=$(now)
      sleep 1
      state_after=$(last_state "$name")
      changed=$(state_diff "$state_before" "$state_after" "$operator_keys")
      # In full: awk prints a number this large in six digits.
      t_end=$(awk -v t="$t_release" 'BEGIN { printf "%.6f", t + 0.5 }')
      read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_press" "$t_end" "${current:--1}")"
      speed_after=$(map_drive)
      echo "C $place run $run: floated: $(floated_bars); drives to the current robot ${current:--}: $own, to others: $other; changed: ${changed:-nothing}; map drive speed before: $speed_before, after: $speed_after" >>"$floats"
    done
  done
  stop_run "$name"
fi

# x: a client of its own with two camera robots; per run and case, the
# lower row clicked (its robot current, the list focused), the notches
# turned over the video, for "switch" the upper row clicked, then a click
# into the video and one notch forward: the zooms each robot got since the
# first notch. The client's ASSERT lines at the end, by place.
wheels="$out/wheels.txt"
: >"$wheels"
wheel_cases=${WHEEL_CASES:-"unfocused switch turn"}
# camera_zooms <commands log> <from> <to> <server>: the zoom values of the
# relative moves (setCameraRel) the server received between the times,
# joined by commas; "none" without one.
camera_zooms() {
  awk -v t0="$2" -v t1="$3" -v s="$4" '
    $1 + 0 >= t0 && $1 + 0 <= t1 && $2 == s && $3 ~ /_setCameraRel$/ { z = z (z == "" ? "" : ",") $6 }
    END { print (z == "" ? "none" : z) }' "$1"
}
if [[ $scenarios == *x* ]]; then
  name=camera
  start_servers "$name" --count 2 --map --camera
  log_current_robot "$name"
  open_answered "$name"
  row0=$(target "$name" 'row 0')
  row1=$(target "$name" 'row 1')
  start_load
  for ((run = 0; run < runs; ++run)); do
    for wheel_case in $wheel_cases; do
      # shellcheck disable=SC2086
      xdotool mousemove $row1 click 1
      sleep 1
      turned=$(current_index "$name")
      video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
      if [ -z "$video" ]; then
        echo "x $wheel_case run $run: no video shown" >>"$wheels"
        continue
      fi
      notches=8
      button=4
      [ "$wheel_case" = switch ] && notches=5
      [ "$wheel_case" = turn ] && notches=3 && button=5
      t_first=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $video
      for ((notch = 0; notch < notches; ++notch)); do
        xdotool click "$button"
        sleep 0.1
      done
      sleep 0.5
      clicked=$turned
      if [ "$wheel_case" = switch ]; then
        # shellcheck disable=SC2086
        xdotool mousemove $row0 click 1
        sleep 1
        clicked=$(current_index "$name")
      fi
      # shellcheck disable=SC2086
      xdotool mousemove $video click 1
      sleep 0.5
      xdotool click 4
      sleep 1
      t_end=$(now)
      line="x $wheel_case run $run: zooms to the robot the notches were turned over (${turned:--}): $(camera_zooms "$out/$name-commands.log" "$t_first" "$t_end" "${turned:--1}")"
      if [ "$wheel_case" = switch ]; then
        line="$line; to the robot clicked (${clicked:--}): $(camera_zooms "$out/$name-commands.log" "$t_first" "$t_end" "${clicked:--1}")"
      fi
      echo "$line" >>"$wheels"
    done
  done
  # Switches between the two camera robots, then the ASSERT lines since the
  # start.
  for row in "$row0" "$row1" "$row0" "$row1"; do
    # shellcheck disable=SC2086
    xdotool mousemove $row click 1
    sleep 1
  done
  asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
  assert_places=$(grep -o 'ASSERT.*' "$out/$name-client.log" | sed 's/.* in //' | sort | uniq -c | sed 's/^ *//' | paste -sd';' - || true)
  echo "x asserts: ASSERT lines: $asserts${assert_places:+ ($assert_places)}" >>"$wheels"
  stop_run "$name"
fi

# The analysis: each hold against the command log of its client's robots.
# A drive is "ratioDrive" or "driveJoystick"; a zero drive has neither
# translation, rotation nor lateral motion; "stop" is a stop.
analyse() {
  awk -v holds="$holds" '
    function isDrive(n) { return n == "ratioDrive" || n == "driveJoystick" }
    function isZero(i) { return rot[i] == 0 && trans[i] == 0 && lat[i] == 0 }
    {
      t[NR] = $1 + 0; srv[NR] = $2; name[NR] = $3
      trans[NR] = $4 + 0; rot[NR] = $5 + 0; lat[NR] = (name[NR] == "ratioDrive" ? $7 + 0 : 0)
      n = NR
    }
    END {
      while ((getline line < holds) > 0) {
        split(line, h, " ")
        sc = h[1]; t0 = h[2] + 0; t1 = h[3] + 0; tu = h[4] + 0; tc = (h[5] == "-" ? 0 : h[5] + 0)
        driven = -1; first = 0; stops = 0; others = 0; drives = 0; drops = 0; turning = 0
        lastDrive = 0; gap = 0; released = "no"
        for (i = 1; i <= n; ++i) {
          if (t[i] < t0 || t[i] > t1 + 1.0) continue
          drive = isDrive(name[i]) && !isZero(i)
          halt = name[i] == "stop" || (isDrive(name[i]) && isZero(i))
          if (driven < 0 && drive && t[i] < t1) { driven = srv[i]; first = t[i] }
          if (driven < 0) continue
          if (srv[i] != driven) { if (drive) ++others; continue }
          if (t[i] < t1) {
            if (drive && (tc == 0 || t[i] < tc)) {
              ++drives
              if (lastDrive > 0 && t[i] - lastDrive > gap) gap = t[i] - lastDrive
              lastDrive = t[i]
              if (rot[i] != 0) turning = 1
              else if (turning && sc == "d") ++drops
            }
            if (halt && (tc == 0 || t[i] < tc)) ++stops
          } else if (halt && t[i] < tu + 0.5) {
            released = "yes"
          }
        }
        end = tc > 0 ? tc : t1
        if (lastDrive > 0 && end - lastDrive > gap) gap = end - lastDrive
        # The click stopped the robot driven; the release has none to stop.
        if (sc == "e") released = "-"
        printf "%s %d %d %.2f %d %s %d\n", sc, drives, stops, gap, others, released, drops
      }
    }' "$@"
}

# g's holds against the fleet's command log: per hold, the non-zero drives
# to any robot later than one send interval and 100 ms after Control's
# release (until 0.5 s after Up's release), the driven robot's first stop or
# zero drive after Control's release (ms after it), whether that came
# before Up's release, and how long before Up's release the last such
# non-zero drive came (ms; "-" without one).
analyse_chords() {
  awk -v chords="$chords" -v iv="$send_interval" "$awk_drives"'
    { t[NR] = $1 + 0; srv[NR] = $2; drive[NR] = isNonZero(); halt[NR] = isHalt(); n = NR }
    END {
      while ((getline line < chords) > 0) {
        split(line, h, " ")
        t0 = h[2] + 0; tc = h[3] + 0; tr = h[4] + 0; tu = h[5] + 0
        driven = -1; after = 0; stop = -1; last = -1
        for (i = 1; i <= n; ++i) {
          if (t[i] < t0 || t[i] > tu + 0.5) continue
          if (driven < 0 && drive[i] && t[i] < tc) driven = srv[i]
          if (drive[i] && t[i] > tc + iv + 0.1) { ++after; if (t[i] <= tr) last = t[i] }
          if (stop < 0 && driven >= 0 && srv[i] == driven && halt[i] && t[i] >= tc - 0.05) stop = t[i]
        }
        printf "g %d %s %s %s\n", after, (stop < 0 ? "-" : sprintf("%d", (stop - tc) * 1000)), \
          (stop < 0 ? "no" : (stop < tr ? "yes" : "no")), (last < 0 ? "-" : sprintf("%d", (tr - last) * 1000))
      }
    }' "$@"
}

# The scenario's lines, then what the awk program makes of them; nothing
# when the scenario wrote no line.
sum_up() {
  [ -s "$1" ] || return 0
  cat "$1"
  awk "$2" "$1"
}

summary="$out/summary.txt"
{
  echo "real X holds: $(date -u +%FT%TZ), load: $load busy loops, hold ${hold}s, $runs runs per scenario"
  if [ -s "$holds" ] && [ -f "$out/fleet-commands.log" ]; then
    echo "scenario drives-while-held stops-mid-hold longest-gap-s drives-to-other-robots stop-at-release turn-drops"
    analyse "$out/fleet-commands.log" | tee "$work/holds-result.txt"
    for sc in a b c d e; do
      awk -v s="$sc" '
        $1 == s { ++n; if ($3 > 0) ++stopped; if ($5 > 0) ++strayed; if ($7 > 0) ++dropped; if ($6 == "no") ++unstopped }
        END {
          if (n == 0) exit
          printf "%s: %d of %d holds with a stop or zero drive mid-hold, %d with drives to another robot, %d not stopped at release", s, stopped, n, strayed, unstopped
          if (s == "d") printf ", %d with the turn dropping out", dropped
          printf "\n"
        }' "$work/holds-result.txt"
    done
  fi
  sum_up "$quits" '{ ++n; if ($NF == "quit") ++q } END { printf "f: the program quit in %d of %d runs\n", q, n }'
  if [ -s "$chords" ] && [ -f "$out/fleet-commands.log" ]; then
    echo "scenario drives-after-control-release stop-after-control-release-ms stop-before-up-release last-drive-before-up-release-ms"
    analyse_chords "$out/fleet-commands.log" | tee "$work/chords-result.txt"
    awk '
      { ++n; if ($2 > 0) { ++kept; if ($5 != "-" && $5 + 0 < 250) ++untilUp } }
      $3 != "-" { d = $3 + 0; if (!seen || d < lo) lo = d; if (!seen || d > hi) hi = d; seen = 1 }
      END {
        if (n == 0) exit
        printf "g: a robot kept driving after Control was let go in %d of %d holds, %d of them until Up was let go", kept, n, untilUp
        if (seen) printf "; the stop came %d to %d ms after Control'"'"'s release", lo, hi
        printf "\n"
      }' "$work/chords-result.txt"
  fi
  sum_up "$returns" '{ ++n; if ($0 !~ /answered: re-connect/) ++other; if ($0 ~ /answered: quit/) ++quit }
      END { printf "h: Return answered something other than Re-Connect in %d of %d runs (the program quit in %d)\n", other, n, quit }'
  sum_up "$drive_quits" '{ ++n; if ($0 ~ /stopped: no;/) ++left; if ($0 !~ /ASSERT lines: 0$/) ++asserting; if ($0 ~ /still running/) ++running }
      END { printf "i: %d of %d quits left the driven robot without a stop before its disconnect; %d printed ASSERT lines; %d did not end the program\n", left, n, asserting, running }'
  sum_up "$reconnects" '{ robots += gsub(/offered: /, "&"); unoffered += gsub(/offered: no/, "&"); gone += gsub(/back: no/, "&") }
      END { printf "j: %d of %d robots not offered back (no login box named them when answered), %d of %d not back\n", unoffered, robots, gone, robots }'
  sum_up "$slips" '
      $2 == "bare-up" { ++bare; if ($0 !~ /current robot: 0 /) ++moved; if ($0 ~ /current robot: 1 /) ++once; next }
      {
        ++n; ++variants[$2]
        if ($0 ~ /: another robot$/) { ++other; ++strayed[$2] }
        if ($0 ~ /: none \(no robot drove\)$/) ++none
        if ($0 ~ /unknown \(no drive before the slip\)$/) ++unknown
        if ($0 ~ /\(changed\)/) ++changed
        if ($0 !~ /no key down after the new press: 0;/) ++unsettled
        if (!(($2) in order)) { order[$2] = ++kinds; kind[kinds] = $2 }
      }
      END {
        if (n > 0) {
          printf "k: %d of %d re-presses drove another robot than the one driven before the slip (", other, n
          for (i = 1; i <= kinds; ++i) printf "%s%s %d of %d", (i > 1 ? ", " : ""), kind[i], strayed[kind[i]], variants[kind[i]]
          printf "); %d drove none, %d had no drive before the slip; the current robot changed in %d of %d slips", none, unknown, changed, n
          printf "; it changed with no key down in %d of %d (then the counts above are not the slip'"'"'s)\n", unsettled, n
        }
        if (bare > 0) printf "k: a bare Up pressed anew moved the selection in %d of %d (by one row in %d)\n", moved, bare, once
      }'
  sum_up "$tabs" '
      function number(text, word) { sub(".*" word, "", text); return text + 0 }
      $2 == "Tab" || $2 == "shift+Tab" {
        # A press changes the current robot once at most.
        pressed = number($0, "run [0-9]+: "); changed = number($0, "current robot: ")
        ++runs[$2]; presses[$2] += pressed; changes[$2] += (changed < pressed ? changed : pressed)
        if ($0 ~ /the focus left the list: yes/) ++left[$2]
        if ($0 !~ /no key down after them: 0;/) ++unsettled[$2]
      }
      $2 == "stop-all" && $3 == "run" { ++stopRuns; if ($0 ~ /reached Stop All: yes/) ++reached; if ($0 ~ /question: yes/) ++asked }
      $2 == "stop-all" && $3 == "control" { ++controls; if ($0 ~ /question: yes/) ++controlAsked }
      END {
        for (k = 1; k <= 2; ++k) {
          key = (k == 1 ? "Tab" : "shift+Tab")
          if (runs[key] > 0)
            printf "l: %s: %d of %d presses changed the current robot; the focus left the list in %d of %d runs; the current robot changed with no key down after the presses in %d\n", key, changes[key], presses[key], left[key], runs[key], unsettled[key]
        }
        if (stopRuns > 0)
          printf "l: Tab from the list reached Stop All in %d of %d runs (its question asked in %d); the check, Shift+Tab from the map, asked it in %d of %d\n", reached, stopRuns, asked, controlAsked, controls
      }'
  sum_up "$links" '
      /\(at the start\)/ { ++starts; if ($0 ~ /status bar.s link icon: green/) ++startGreen }
      /\(the map-only robot.s row clicked\)/ { ++plains; if ($0 ~ /status bar.s link icon: grey/) ++plainGrey }
      /\(after the map-only robot\)/ {
        ++checks
        if ($0 ~ /its row.s link icon: green/) {
          ++healthy
          if ($0 ~ /status bar.s link icon: grey/) ++grey
          else if ($0 ~ /status bar.s link icon: green/) ++green
        }
      }
      END {
        printf "m: %d of %d indicator checks grey for a healthy robot (its row green) after the map-only robot was current, %d green; %d of %d checks with the robot'"'"'s row not green; at the start green in %d of %d runs; grey for the map-only robot in %d of %d\n", grey, healthy, green, checks - healthy, checks, startGreen, starts, plainGrey, plains
      }'
  if [ -s "$splashes" ]; then
    cat "$splashes"
    echo "n: the splash pictures are in $out (splash-*.png)"
  fi
  sum_up "$ticks" '
      { ++n; if ($0 ~ /tick undone: yes/) ++undone; if ($0 ~ /after box 1: false/) ++landed; if ($0 ~ /showed a box: yes/) ++again; if ($0 ~ /without one: yes/) ++back }
      END { printf "o: %d of %d ticks undone (the setting not false once every box was answered; the tick stood after the top box in %d); the next loss showed a box in %d of %d runs, the robot came back without one in %d\n", undone, n, landed, again, n, back }'
  if [ -s "$controls" ]; then
    cat "$controls"
    awk '
      / not there / { ++absent; next }
      {
        ++n
        if ($0 ~ /changed: [^n]/ || $0 ~ /changed: n[^o]/) {
          ++changed
          if ($0 ~ /throttleSlider /) ++speed
          if ($0 ~ /routeTaskListView /) ++goal
          if ($0 ~ /goalListBox /) ++pickup
          if ($0 ~ /commandCombo /) ++command
        }
        if ($0 ~ /focus moved/) ++moved
        other = $0; sub(/.*to others: /, "", other); if (other + 0 > 0) ++strayed
      }
      END {
        if (n == 0) exit
        printf "p: %d of %d holds changed what the operator set (the speed in %d, the goal in %d, the pickup in %d, the command in %d); %d moved the focus; %d drove a robot not current", changed, n, speed, goal, pickup, command, moved, strayed
        if (absent > 0) printf "; %d holds on controls not shown", absent
        printf "\n"
      }' "$controls"
    # Per control: the holds that changed something, and that moved the focus.
    awk '
      / not there / { next }
      {
        place = $2; sub(/#[0-9]+$/, "", place)
        if (!(place in holds)) order[++k] = place
        ++holds[place]
        if ($0 ~ /changed: [^n]/ || $0 ~ /changed: n[^o]/) ++changes[place]
        if ($0 ~ /throttleSlider /) ++speeds[place]
        if ($0 ~ /focus moved/) ++moves[place]
      }
      END { for (i = 1; i <= k; ++i) printf "p: on %s: %d of %d holds changed something (the speed in %d), %d moved the focus\n", order[i], changes[order[i]], holds[order[i]], speeds[order[i]], moves[order[i]] }' "$controls"
  fi
  sum_up "$localizes" '
      { ++n; if ($0 ~ /left the main window: yes/) ++taken; if ($0 !~ /still up: 0;/) ++open; if ($0 !~ /drove: the current robot/) ++missed }
      END { printf "q: %d of %d Control+Shift presses took the focus from the main window; %d left a window up; after %d the next Control+Up did not drive the current robot\n", taken, n, open, missed }'
  sum_up "$picks" '
      $2 == "check:" { print "r: " $0; next }
      { sent = $0; sub(/.*\(wander\): /, "", sent); sent += 0; total += sent; if ($2 == "map") { mapSent += sent; ++maps } else { listSent += sent; ++lists } }
      END { printf "r: Control+S sent %d custom commands: %d in %d holds on the map, %d in %d presses in the list\n", total, mapSent, maps, listSent, lists }'
  sum_up "$relogins" '{ ++n; if ($0 ~ /the whole list: no/) ++lost; if ($0 ~ /back: yes/) ++back }
      END { printf "s: %d of %d reconnects through the Robot Login box lost the saved list (the robot back in %d)\n", lost, n, back }'
  sum_up "$startup_losses" '{ ++n; if ($0 ~ /; unnamed/) ++unnamed; a = $0; sub(/.*ASSERT lines: /, "", a); if (a + 0 > 0) ++asserting }
      END { printf "t: %d of %d robots lost while the splash connected went unnamed (no splash text naming it for 1.5 s, no status bar message, no box); %d runs printed ASSERT lines\n", unnamed, n, asserting }'
  sum_up "$login_losses" '{ ++n[$2]; if ($0 ~ /box naming it\): yes/) ++offered[$2]; l = $0; sub(/.*after the loss: /, "", l); if (l + 0 > 0) ++back[$2]; r = $0; sub(/.*rows: /, "", r); if (r + 0 >= 4) ++listed[$2]; if ($0 ~ /named: none/) ++unnamed; a = $0; sub(/.*ASSERT lines: /, "", a); if (a + 0 > 0) ++asserting }
      END { printf "D: robots lost during their login at start-up offered again / logged in to again / listed again: %d / %d / %d of %d with \"Always attempt to reconnect\", %d / %d / %d of %d without; %d unnamed; %d runs printed ASSERT lines\n", offered["always"], back["always"], listed["always"], n["always"], offered["ask"], back["ask"], listed["ask"], n["ask"], unnamed, asserting }'
  sum_up "$sends" '
      $2 == "check" { ++checks; if ($0 !~ /gotoPose to: none$/) ++checked; next }
      { ++n; if ($0 !~ /gotoPose to: none$/) { ++sent; if ($2 == "stopkey") ++stopkey; else ++lost } if ($2 == "stopkey") ++stopkeys; else ++losses }
      END { printf "u: %d of %d clicks after a loss sent gotoPose; %d of %d clicks after Escape did; the check (no loss, no Escape) sent it in %d of %d\n", lost, losses, stopkey, stopkeys, checked, checks }'
  sum_up "$configs" '
      $2 == "save" { ++saves; o = $0; sub(/.*not edited: /, "", o); if (o + 0 > 0) ++wrong }
      $2 == "quit" { ++quits; if ($0 ~ /edits: no/) ++lostEdits }
      END { printf "v: %d of %d configuration saves went to a robot nobody edited; %d of %d quits lost the edits\n", wrong, saves, lostEdits, quits }'
  sum_up "$quit_cancels" '
      { ++n; if ($0 ~ /kept the program: no/) { ++ended; next } e = $0; sub(/.*hidden by the cancelled quit: editor /, "", e); if (e + 0 > 0) ++hidden
        k = $0; sub(/.*OK again sent setConfig to the robot edited: /, "", k); if (k + 0 == 0) ++unsent }
      END { printf "z: %d of %d quits cancelled from a lost box ended the program; the editor hidden in %d; its OK sent nothing in %d\n", ended, n, hidden, unsent }'
  sum_up "$dialog_sends" '{ s = $0; sub(/.*one held press: /, "", s); sum[$2] += s; ++n[$2]; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END { printf "w: commands sent by one held press:"; for (i = 1; i <= k; ++i) printf "%s %s %d in %d", (i > 1 ? "," : ""), order[i], sum[order[i]], n[order[i]]; printf "\n" }'
  sum_up "$deliveries" '{ ++n; if ($(NF - 5) > 0) ++first; if ($(NF - 3) > 0) ++second; if ($(NF - 4) + $(NF - 2) + $NF > 0) ++stray; if ($(NF - 1) > 0) ++again }
      END { printf "y: the second robot'"'"'s Call, clicked after its row, reached it in %d of %d runs; the first robot'"'"'s Call went out in %d; clicked again on the first robot, its call unanswered, in %d; calls to a robot not clicked in %d\n", second, n, first, again, stray }'
  sum_up "$floats" '
      / not there / { ++absent; next }
      {
        ++n
        if ($0 !~ /floated: Robot Tools, Custom Commands;/) ++docked
        own = $0; sub(/.*to the current robot [^:]*: /, "", own); if (own + 0 > 0) ++drove
        other = $0; sub(/.*to others: /, "", other); if (other + 0 > 0) ++strayed
        if ($0 ~ /changed: [^n]/ || $0 ~ /changed: n[^o]/) { ++changed; if ($0 ~ /throttleSlider/) ++speed; if ($0 ~ /commandCombo/) ++command }
        before = $0; sub(/.*speed before: /, "", before); sub(/,.*/, "", before)
        after = $0; sub(/.*after: /, "", after)
        if (before != after) ++faster
      }
      END {
        if (n == 0) exit
        printf "C: on a floated bar, %d of %d chords drove the current robot, %d changed what the operator set (the speed in %d, the command in %d), %d drove a robot not current; the next map drive went at another speed after %d", drove, n, changed, speed, command, strayed, faster
        if (docked > 0) printf "; %d with a bar not floated", docked
        if (absent > 0) printf "; %d on controls not shown", absent
        printf "\n"
      }'
  sum_up "$wheels" '
      $2 == "asserts:" { a = $0; sub(/.*ASSERT lines: /, "", a); printf "x: %s ASSERT lines in a client with two camera robots\n", a; next }
      / no video / { ++absent; next }
      {
        w = $2
        turned = $0; sub(/.*turned over \([^)]*\): /, "", turned); sub(/;.*/, "", turned)
        clicked = "-"
        if (w == "switch") { clicked = $0; sub(/.*robot clicked \([^)]*\): /, "", clicked) }
        # One zoom of one notch to the robot whose video had the focus, and
        # nothing else.
        if (w == "switch" ? (turned == "none" && clicked == "120") : turned == "120") ++right[w]
        outcome = (w == "switch") ? "turned over " turned ", clicked " clicked : turned
        if (!((w, outcome) in count)) outcomes[w] = outcomes[w] (outcomes[w] == "" ? "" : "|") outcome
        ++count[w, outcome]
        ++n[w]
        if (!(w in seen)) { seen[w] = 1; order[++k] = w }
      }
      END {
        for (i = 1; i <= k; ++i) {
          w = order[i]
          printf "x: %s: %d of %d runs zoomed one notch (120) on the focused video'"'"'s robot only; zooms seen:", w, right[w], n[w]
          m = split(outcomes[w], list, "|")
          for (j = 1; j <= m; ++j) printf "%s %s (%d)", (j > 1 ? ";" : ""), list[j], count[w, list[j]]
          printf "\n"
        }
        if (absent > 0) printf "x: %d runs without a video shown\n", absent
      }'
} | tee "$summary"
