# shellcheck shell=bash
#   f  Escape held 0.8 s and 1.5 s at the splash while three robots connect,
#      each answering its login 3 s late: whether the program quit (it
#      must stay at the splash's prompt)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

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

summary_f() {
  sum_up "$quits" '{ ++n; if ($NF == "quit") ++q } END { printf "f: the program quit in %d of %d runs\n", q, n }'
}
