# shellcheck shell=bash
#   Q  two robots, each with a message of the day, which the client shows
#      in a box as it connects; "box" Robot > Quit while that box is up,
#      the check "none" the same once the box is answered: whether the
#      process ended (15 s at most) and in how many seconds, the client's
#      windows on screen 1 s after the Quit (a palette left there), and
#      whether its log has the main window's saveState
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# Q: a client of its own for each run and case.
message_quits="$out/message-quits.txt"
: >"$message_quits"
message_quit_cases=${MESSAGE_QUIT_CASES:-"box none"}
if [[ $scenarios == *Q* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for case_name in $message_quit_cases; do
      name="msgquit-$case_name-$run"
      start_servers "$name" --count 2 --map --full --motd "Welcome: the lift is out of order until noon"
      # The client's own log, its debug lines too (the main window's
      # saveState as it closes).
      mkdir -p "$work/$name/config/tolvane.org"
      printf '[Logging]\ntype=StdOut\nlevel=Verbose\n' >>"$work/$name/config/tolvane.org/Tolvane.conf"
      open_answered "$name"
      box=no
      wait_shown "$name" 0 . 'Message of the Day' 10 && box=yes
      sleep 0.8
      if [ "$case_name" = none ]; then
        for _ in 1 2; do ask "$name" 'answer|Message of the Day|OK' >/dev/null || true; sleep 0.5; done
      fi
      up=$(open_boxes "$name" 0 .)
      t_quit=$(now)
      ask "$name" 'trigger|&Quit' >/dev/null || true
      sleep 1
      on_screen=$(client_windows "$client_pid" | cut -d' ' -f2- | paste -sd/ -)
      took=$(seconds_to_exit "$t_quit" 15)
      saved=no
      grep -q 'saveState' "$out/$name-client.log" && saved=yes
      echo "Q $case_name run $run: the robot's box shown: $box (boxes up at the Quit: $up); time from the Quit to the process's end: $took; on screen 1 s after it: ${on_screen:-nothing}; saveState logged: $saved" >>"$message_quits"
      stop_servers
    done
  done
  stop_load
fi

summary_Q() {
  sum_up "$message_quits" '
      { ++n[$2]; if ($0 ~ /still running/) ++running[$2]; if ($0 ~ /saveState logged: no/) ++unsaved[$2]; if ($0 !~ /on screen 1 s after it: nothing;/) ++left[$2]; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END {
        printf "Q: Robot > Quit"
        for (i = 1; i <= k; ++i) printf "%s with the robot'"'"'s box %s: the process ran on in %d of %d runs, a window stayed on screen in %d, no saveState in %d", (i > 1 ? ";" : ""), (order[i] == "box" ? "up" : "answered"), running[order[i]], n[order[i]], left[order[i]], unsaved[order[i]]
        printf "\n"
      }'
}
