# shellcheck shell=bash
# The shared part of scripts/real-x-holds.sh and its scenarios
# (scripts/real-x/*.sh): the tools and programs it needs, the X display and
# its window manager, the scripted robot servers, the client with its
# scripted operator, the machine's load, and the helpers that read what the
# servers, the client and the operator wrote. Sourced, not run; the entry
# script sets the options (runs, hold, robot_count, load, scenarios, wm,
# client_bin, server_bin) first.
#
# Everything started here ends with the script (cleanup, on EXIT).

# prepare_programs: the harness's own tools installed when missing, then the
# programs built when missing (JOBS jobs, one per processor by default):
# the client (unless --client names one), the scripted robot server (unless
# --server names one) and the scripted operator that is preloaded into the
# client. Sets build (absolute), out (its real-x-holds folder, emptied),
# client_bin, server_bin and driver_lib.
prepare_programs() {
  ./scripts/bootstrap.sh
  . scripts/xvfb-display.sh
  # The harness's own tools, not the project's.
  local missing=()
  command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
  command -v xset >/dev/null 2>&1 || missing+=(x11-xserver-utils)
  command -v xwd >/dev/null 2>&1 || missing+=(x11-apps)
  command -v xwdtopnm >/dev/null 2>&1 && command -v pamcut >/dev/null 2>&1 || missing+=(netpbm)
  # A window manager for the scenarios that need one (and --wm).
  [ -z "$wm" ] && [[ $scenarios =~ $wm_scenarios ]] && wm=yes
  [ "$wm" = yes ] && ! command -v openbox >/dev/null 2>&1 && missing+=(openbox)
  command -v xprop >/dev/null 2>&1 || missing+=(x11-utils)
  if [ ${#missing[@]} -gt 0 ]; then
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    echo "real-x-holds: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi

  build=${BUILD_DIR:-build}
  local targets=(tolvane_startup_driver)
  [ -n "$client_bin" ] || targets+=(Tolvane)
  [ -n "$server_bin" ] || targets+=(scripted_robot_server)
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --parallel "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target "${targets[@]}"
  build=$(cd "$build" && pwd)
  client_bin=${client_bin:-$build/app/Tolvane}
  server_bin=${server_bin:-$build/tests/support/scripted_robot_server}
  driver_lib=$build/tests/libtolvane_startup_driver.so
  [ -x "$client_bin" ] || fail "no client at $client_bin"
  [ -x "$server_bin" ] || fail "no scripted robot server at $server_bin"
  out=${OUT_DIR:-$build/real-x-holds}
  rm -rf "$out"
  mkdir -p "$out"
}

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

# start_display: a display of its own, whose number Xvfb picks, with the X
# server's own repeat of a held key; openbox on it when wm is "yes" (its
# own settings: none of the machine's, no session manager).
start_display() {
  start_xvfb "$work" "$out/xvfb.log" 1600x1000x24 || fail "$xvfb_error"
  export DISPLAY=":$display"
  xset r on
  xset r rate 500 25
  if [ "$wm" = yes ]; then
    mkdir -p "$work/openbox"
    XDG_CONFIG_HOME="$work/openbox" openbox --sm-disable >"$out/openbox.log" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
    wm_pid=$!
    for _ in $(seq 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
}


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
  without_inputs "$server_bin" --log-commands "$out/$name-commands.log" "$@" \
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
  local name=$1 servers=$2 user=${3-operator} password=${4-any} home
  home=$work/${client_settings:-$name}
  mkdir -p "$home/config" "$home/home" "$home/runtime"
  chmod 700 "$home/runtime"
  without_inputs env XDG_CONFIG_HOME="$home/config" HOME="$home/home" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb TOLVANE_DRIVER_SCRIPT="$client_script:$user:$password" TOLVANE_DRIVER_REPORT="$out/$name-report.txt" \
    TOLVANE_DRIVER_SERVERS="$servers" LD_PRELOAD="$driver_lib" "${client_env[@]}" \
    "$client_bin" >"$out/$name-client.log" 2>&1 &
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
# of the WM_PROTOCOLS kind (close_window_id).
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
  close_window_id "$best"
}

# close_window_id <window id>: that window is asked to close as a window
# manager asks it (WM_DELETE_WINDOW).
close_window_id() {
  python3 - "$1" <<'PY'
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

j_user=${J_USER:-keeper}
j_password=${J_PASSWORD:-secret7}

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

# edit_port_or_end <name> <note> <file>: edit_port; when the editor or its
# Port did not show, the note added to the file, the client ended and the
# servers stopped, and a failure returned (the run is skipped).
edit_port_or_end() {
  edit_port "$1" && return 0
  echo "$2" >>"$3"
  end_client
  stop_servers
  return 1
}

# click_first_row <name> <seconds>: a click on the robot list's first row,
# then the given time for the robot to become current.
click_first_row() {
  local row0
  row0=$(target "$1" 'row 0')
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep "$2"
}

# open_config_pair <name>: two robots serving a configuration, the client
# opened over them (its first box answered) and the first row's robot
# clicked current.
open_config_pair() {
  start_servers "$1" --count 2 --map --full --config 2
  log_current_robot "$1"
  open_answered "$1"
  click_first_row "$1" 1
}

# start_camera_servers <name> <count>: that many robots with a pan-tilt-zoom
# camera each, and the client's current robot logged. The scripted cameras
# send no pictures: the box that says so would take the mouse, so the
# client is set not to show it.
start_camera_servers() {
  start_servers "$1" --count "$2" --map --camera
  client_setting "$1" Messages videoDelayAlert false
  log_current_robot "$1"
}

# The scenario's lines, then what the awk program makes of them; nothing
# when the scenario wrote no line.
sum_up() {
  [ -s "$1" ] || return 0
  cat "$1"
  awk "$2" "$1"
}


# silent_listener: a TCP listener on a free loopback port that takes
# connections and never says a word, as a robot server that hangs; its
# address goes to silent_address. It ends with the script (its input, held
# in silent_fd, closes).
silent_address=""
silent_fd=""
silent_listener() {
  local fifo="$work/silent-$RANDOM" fd
  mkfifo "$fifo"
  without_inputs python3 -c '
import socket, sys, threading
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(64)
print(server.getsockname()[1], flush=True)
held = []
def take():
    while True:
        held.append(server.accept()[0])
threading.Thread(target=take, daemon=True).start()
sys.stdin.read()
' <"$fifo" >"$work/silent-port" 2>/dev/null &
  server_pids+=($!)
  exec {fd}>"$fifo"
  server_fds+=("$fd")
  silent_fd=$fd
  for _ in $(seq 50); do
    [ -s "$work/silent-port" ] && break
    sleep 0.1
  done
  silent_address="127.0.0.1:$(head -n 1 "$work/silent-port")"
}

# client_setting <name> <group> <key> <value>: a line of the client's
# settings, made before it starts.
client_setting() {
  mkdir -p "$work/$1/config/tolvane.org"
  printf '[%s]\n%s=%s\n' "$2" "$3" "$4" >>"$work/$1/config/tolvane.org/Tolvane.conf"
}

# client_windows <pid>: the client's windows the X server shows (mapped and
# viewable), one "<id> <title>" a line.
client_windows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# seconds_to_exit <from> <cap seconds>: waits for the client to end by
# itself; prints the seconds from the time given to its end, or "still
# running after <cap> s" (the client then killed).
seconds_to_exit() {
  if wait_gone "$2"; then
    awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s\n", b - a }'
  else
    echo "still running after $2 s"
    end_client
  fi
}

# set_camera_pct <commands log> <from> <server>: the camera points
# (setCameraPct) the server received since the time.
set_camera_pct() {
  awk -v t0="$2" -v s="$3" '$1 + 0 >= t0 && $2 == s && $3 ~ /_setCameraPct$/ { ++n } END { print n + 0 }' "$1"
}

# commands_to <commands log> <from> <server> <command>: how many of the
# command the server received since the time.
commands_to() {
  awk -v t0="$2" -v s="$3" -v c="$4" '$1 + 0 >= t0 && $2 == s && $3 == c { ++n } END { print n + 0 }' "$1"
}
