#!/usr/bin/env bash
# Held keys, clicks, boxes and quits under a real X server, checked by hand:
# runs the client on a virtual X display (Xvfb; a window manager with --wm)
# against scripted robot servers that log every command they receive with
# its time, and sends real key and mouse events through XTest (xdotool), the
# X server repeating a held key itself (xset r rate 500 25: a repeat after
# 500 ms, then one every 40 ms). Each scenario counts, from the servers'
# command logs, the client's log and the scripted operator's report, what
# reached which robot and what the operator saw; the summary gives the
# counts.
#
# Each scenario lives in a file of its own, scripts/real-x/<letters>-<what>.sh,
# its description at its top (the usage below lists them all); the shared
# part (the display, the servers, the client, the counting) is
# scripts/real-x/lib.sh. A new scenario is a new file there, named in
# scenario_files below.
#
# The scenarios from p on and those of capital letters run under a window
# manager (openbox; --wm gives it to the others too) and read what the operator sets from the scripted
# operator's report ("state:" lines: the speed slider, the goals and pickup
# lists' choices, the command chosen), which also gives the focus and sets
# it, chooses and clicks on request (its ".do" file).
#
#   scripts/real-x-holds.sh [--runs N] [--hold SECONDS] [--robots N]
#                           [--load [WORKERS]] [--scenarios abcdefghijklmno]
#                           [--escape "SECONDS..."] [--wm | --no-wm]
#                           [--client PATH] [--server PATH]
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
#   --scenarios S   the scenarios to run (abcdefghijklmno); their letters
#                   are listed below
#   --escape "S..." how long f holds Escape ("0.8 1.5"; 0.1 is a tap,
#                   which cancels the connecting and must not quit either)
#   --wm, --no-wm   openbox on the display, or not (the default: with
#                   any of the scenarios that need it)
#   --client PATH   the client program to run (another checkout's, say:
#                   /work/other/build/app/Tolvane) in place of this
#                   checkout's, which is then not built; the scripted
#                   operator preloaded into it is this checkout's
#   --server PATH   the scripted robot server likewise
#
# SLIP_VARIANTS ("release gap0.15 gap0.3 gap0.6 shift"), TAB_PRESSES (14),
# SPLASH_CASES ("command-line-1 command-line-3 command-line-5 saved-3
# saved-5") and TICK_LOSSES ("2 3") narrow k, l, n and o; CONTROL_PLACES
# and CONTROL_CHORDS (their names in p's lines), SEND_ANSWERS ("check
# ok reconnect escape return stopkey") and DIALOG_KEYS ("Return space
# ctrl+s") narrow p, u and w; WHEEL_CASES ("unfocused switch turn")
# narrows x. p, q, r, w and x run N rounds in one client; s, t (each of
# its two moments), D (each choice), u (each answer) and v (each way)
# start a client for each run. The scenarios of capital letters (but C and
# D) start a client for each run and case; their case lists are narrowed
# likewise: JOYSTICK_WAYS ("always ok"), DRAG_CUTS ("loss other none"),
# POINT_CASES ("loss on"), CAMERA_KEY_WAYS ("click loss"), MOTD_WAYS
# ("close minimise quit closemain ok"), MESSAGE_QUIT_CASES ("box none"),
# CONNECT_QUIT_SERVERS ("slow silent"), CONNECT_QUIT_WAYS ("quit escape
# close"), STRAY_KEYS ("q ctrl+q c"); SWITCHES (4) sets E's switches in
# each client.
#
# The command logs, the client's output and the operator's reports stay in
# BUILD_DIR/real-x-holds/ (build by default; BUILD_DIR is taken from the
# checkout's top unless absolute, e.g. BUILD_DIR=/work/main/build), or in
# OUT_DIR when set (emptied first); the summary is printed and kept there
# as summary.txt. Builds what is missing
# first (JOBS jobs, one per processor by default). Installs xdotool, xset,
# xwd, xprop and netpbm (the pictures' PNGs, m's colours) when they are
# missing; the window manager's close needs python3.
# Everything it starts ends with it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The scenarios' files, in the order they run (and are summed up).
scenario_files=(
  abcdeg-held-keys f-escape-at-splash h-loss-under-held-keys i-quit-with-arrow-held j-password-reconnects
  k-control-slip l-tab-in-list m-link-icon n-splash-pictures o-tick-in-lost-box p-chords-on-controls
  q-control-shift r-control-s s-relogin-saved-list t-loss-at-startup D-loss-during-login
  u-send-robot-after-loss v-config-save-and-quit z-cancelled-quit w-dialog-send-keys y-delivery-calls
  C-floated-bars x-camera-wheel
  J-joystick-through-loss A-cut-camera-drag P-point-mode-through-loss H-held-camera-key
  M-message-of-the-day-editor Q-quit-with-robot-message-up S-quit-after-cancelled-connect
  L-cancelled-quit-keeps-lost-robot K-stray-key-at-lost-box N-pickup-notice-at-switch E-question-at-switch
)
# The summary's parts, in order: a function each, defined by its file.
summaries=(
  summary_held_keys summary_f summary_chords summary_h summary_i summary_j summary_k summary_l summary_m
  summary_n summary_o summary_p summary_q summary_r summary_s summary_t summary_D summary_u summary_v
  summary_z summary_w summary_y summary_C summary_x
  summary_J summary_A summary_P summary_H summary_M summary_Q summary_S summary_L summary_K summary_N summary_E
)
# The scenarios that need a window manager.
wm_scenarios='[p-xzCJAPHMQSLKNE]'

# usage: this header, then each scenario's description.
usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  echo
  echo "The scenarios:"
  echo
  local file
  for file in "${scenario_files[@]}"; do
    sed -n '2,/^# Sourced by/p' "scripts/real-x/$file.sh" | sed '$d' | sed '$d' | sed 's/^# \{0,1\}//'
  done
}

runs=4
hold=2.0
robot_count=3
load=0
scenarios=abcdefghijklmno
escape_holds="0.8 1.5"
wm=""
client_bin=""
server_bin=""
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
  --client) client_bin=$(realpath "$2"); shift 2 ;;
  --server) server_bin=$(realpath "$2"); shift 2 ;;
  *) usage >&2; exit 2 ;;
  esac
done

. scripts/real-x/lib.sh
prepare_programs
start_display

for file in "${scenario_files[@]}"; do
  # shellcheck source=/dev/null
  . "scripts/real-x/$file.sh"
done

summary="$out/summary.txt"
{
  echo "real X holds: $(date -u +%FT%TZ), load: $load busy loops, hold ${hold}s, $runs runs per scenario"
  for part in "${summaries[@]}"; do "$part"; done
} | tee "$summary"
