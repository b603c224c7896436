# shellcheck shell=bash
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
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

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

summary_o() {
  sum_up "$ticks" '
      { ++n; if ($0 ~ /tick undone: yes/) ++undone; if ($0 ~ /after box 1: false/) ++landed; if ($0 ~ /showed a box: yes/) ++again; if ($0 ~ /without one: yes/) ++back }
      END { printf "o: %d of %d ticks undone (the setting not false once every box was answered; the tick stood after the top box in %d); the next loss showed a box in %d of %d runs, the robot came back without one in %d\n", undone, n, landed, again, n, back }'
}
