#!/usr/bin/env bash
# Held keys under a real X server, checked by hand: runs the client on a
# virtual X display (Xvfb, no window manager) against scripted robot servers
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
#
#   scripts/real-x-holds.sh [--runs N] [--hold SECONDS] [--robots N]
#                           [--load [WORKERS]] [--scenarios abcdef]
#                           [--escape "SECONDS..."]
#
#   --runs N        holds per scenario (4); f runs each of its two lengths N
#                   times
#   --hold SECONDS  how long a-e hold the key (2.0; between 1.5 and 3 as an
#                   operator does)
#   --robots N      robots for a-e (3)
#   --load [W]      W busy loops (one per processor by default) load the
#                   machine while the keys are held, as an operator's busy
#                   desktop does; the fault shows most under load
#   --scenarios S   the scenarios to run (abcdef)
#   --escape "S..." how long f holds Escape ("0.8 1.5"; 0.1 is a tap,
#                   which cancels the connecting and must not quit either)
#
# The command logs, the client's output and the operator's reports stay in
# BUILD_DIR/real-x-holds/ (build by default); the summary is printed and
# kept there as summary.txt. Builds what is missing first (JOBS jobs, one
# per processor by default). Installs xdotool and xset when they are
# missing. Everything it starts ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=4
hold=2.0
robot_count=3
load=0
scenarios=abcdef
escape_holds="0.8 1.5"
while [ $# -gt 0 ]; do
  case $1 in
  --runs) runs=$2; shift 2 ;;
  --hold) hold=$2; shift 2 ;;
  --robots) robot_count=$2; shift 2 ;;
  --load)
    if [ $# -gt 1 ] && [[ $2 =~ ^[0-9]+$ ]]; then load=$2; shift 2; else load=$(nproc); shift; fi ;;
  --scenarios) scenarios=$2; shift 2 ;;
  --escape) escape_holds=$2; shift 2 ;;
  *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done

./scripts/bootstrap.sh
. scripts/xvfb-display.sh
# The harness's own tools, not the project's.
missing=()
command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
command -v xset >/dev/null 2>&1 || missing+=(x11-xserver-utils)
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

# start_servers <name> <options...>: a scripted robot server process whose
# robots log their commands to <name>-commands.log; it runs until its input
# (the fd kept in server_fd) closes. Its robots' list goes to server_list.
server_list=""
start_servers() {
  local name=$1 fd
  shift
  mkfifo "$work/$name-in"
  "$build/tests/support/scripted_robot_server" --log-commands "$out/$name-commands.log" "$@" \
    <"$work/$name-in" >"$out/$name-server.txt" 2>&1 &
  server_pids+=($!)
  local pid=$!
  exec {fd}>"$work/$name-in"
  server_fds+=("$fd")
  for _ in $(seq 200); do
    grep -q '^ready' "$out/$name-server.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the robot server ($name) did not start"
    sleep 0.1
  done
  server_list=$(sed -n 's/^port /127.0.0.1:/p' "$out/$name-server.txt" | paste -sd, -)
  [ -n "$server_list" ] || fail "the robot server ($name) named no port"
}

# start_client <name> <servers>: the client on the display, logged in by the
# tests' scripted operator, which then leaves it to the events sent here.
start_client() {
  local name=$1 servers=$2
  mkdir -p "$work/$name/config" "$work/$name/home" "$work/$name/runtime"
  chmod 700 "$work/$name/runtime"
  env XDG_CONFIG_HOME="$work/$name/config" HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/runtime" \
    QT_QPA_PLATFORM=xcb TOLVANE_DRIVER_SCRIPT="stay:operator:any" TOLVANE_DRIVER_REPORT="$out/$name-report.txt" \
    TOLVANE_DRIVER_SERVERS="$servers" LD_PRELOAD="$build/tests/libtolvane_startup_driver.so" \
    "$build/app/Tolvane" >"$out/$name-client.log" 2>&1 &
  client_pid=$!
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

start_load() {
  [ "$load" -gt 0 ] || return 0
  for _ in $(seq "$load"); do
    sh -c 'while :; do :; done' &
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

if [[ $scenarios =~ [a-e] ]]; then
  start_servers fleet --count "$robot_count" --map --full
  start_client fleet "$server_list"
  wait_report fleet '^ready' 60 || fail "the main window did not come up; the client's last lines: $(tail -n 5 "$out/fleet-client.log")"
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
  done
  stop_load
  stop_client fleet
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
  if [ -s "$quits" ]; then
    cat "$quits"
    awk '{ ++n; if ($NF == "quit") ++q } END { printf "f: the program quit in %d of %d runs\n", q, n }' "$quits"
  fi
} | tee "$summary"
