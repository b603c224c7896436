# shellcheck shell=bash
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
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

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

summary_h() {
  sum_up "$returns" '{ ++n; if ($0 !~ /answered: re-connect/) ++other; if ($0 ~ /answered: quit/) ++quit }
      END { printf "h: Return answered something other than Re-Connect in %d of %d runs (the program quit in %d)\n", other, n, quit }'
}
