# Sourced by the scripts that run the client on an X display of their own
# (scripts/screenshots.sh, scripts/real-x-holds.sh); not run by itself.
#
# start_xvfb <folder> <log> <screen>: starts Xvfb on a display number it
# picks itself (it names it on a file in <folder>), its messages in <log>,
# one screen of <screen> (e.g. 1280x1024x24), no TCP. Sets xvfb_pid (for the
# caller's clean-up, set as soon as Xvfb runs) and display (the number,
# without the colon). Xvfb keeps none of the caller's descriptors 3 to 9: a
# pipe it held open would keep its reader waiting. On failure it returns 1
# with the reason in xvfb_error.
start_xvfb() {
  local folder=$1 log=$2 screen=$3
  xvfb_error=""
  exec 4>"$folder/display"
  Xvfb -displayfd 4 -screen 0 "$screen" -nolisten tcp 2>"$log" 3>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
  xvfb_pid=$!
  exec 4>&-
  display=""
  for _ in $(seq 200); do
    display=$(head -n 1 "$folder/display" 2>/dev/null || true)
    [ -n "$display" ] && return 0
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      xvfb_error="Xvfb did not start: $(cat "$log")"
      return 1
    fi
    sleep 0.1
  done
  xvfb_error="Xvfb named no display"
  return 1
}
