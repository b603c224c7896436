# shellcheck shell=bash
#   L  two robots serving a configuration; the current robot's Port edited
#      in Robot Configuration (unsaved), the other robot lost, Quit clicked
#      in its lost box, Cancel at the question "... save the changes ...":
#      whether the program stayed, whether the lost robot is still listed
#      (the robot list's rows), whether its box is still up, and whether
#      anything offers it again within 5 s (a lost box or a Robot Login
#      box naming it)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# L: a client of its own for each run.
kept_robots="$out/kept-robots.txt"
: >"$kept_robots"
if [[ $scenarios == *L* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="keep-lost-$run"
    open_config_pair "$name"
    edited=$(current_index "$name")
    other=$((1 - ${edited:-0}))
    lost_server=$(echo "$server_list" | cut -d, -f$((other + 1)))
    edit_port_or_end "$name" "L run $run: the editor or its Port did not show" "$kept_robots" || continue
    rows_before=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
    t_lose=$(now)
    echo "lose $other" >&"$server_fd"
    wait_shown "$name" "$t_lose" . 'disconnected' 10 || true
    sleep 0.5
    t_quit=$(now)
    ask "$name" 'answer|disconnected|Quit' >/dev/null || true
    asked=no
    wait_shown "$name" "$t_quit" . 'save the changes' 10 && asked=yes
    sleep 0.6
    t_cancel=$(now)
    ask "$name" 'answer|save the changes|Cancel' >/dev/null || true
    sleep 5
    if ! kill -0 "$client_pid" 2>/dev/null; then
      echo "L run $run: robot $other lost, the question: $asked; Cancel kept the program: no" >>"$kept_robots"
      end_client
      stop_servers
      continue
    fi
    rows_after=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
    listed=no
    sed -n 's/^list: [0-9.]* [0-9]* //p' "$out/$name-report.txt" | tail -n 1 | grep -qF "$lost_server" && listed=yes
    box_up=$(open_boxes "$name" "$t_lose" OptionalMessageBox)
    offered=no
    { boxes_since "$name" "$t_cancel" shown . | grep -q 'disconnected' ||
      boxes_since "$name" "$t_cancel" shown CorvanRobotLoginDialog | grep -qF "$lost_server"; } && offered=yes
    echo "L run $run: robot $other ($lost_server) lost, the question: $asked; Cancel kept the program: yes; rows before the loss: ${rows_before:--}, after the Cancel: ${rows_after:--}; the lost robot listed: $listed; lost boxes up: $box_up; offered again: $offered" >>"$kept_robots"
    stop_client "$name"
    stop_servers
  done
  stop_load
fi

summary_L() {
  sum_up "$kept_robots" '
      { ++n; if ($0 ~ /kept the program: no/) { ++ended; next } if ($0 ~ /listed: no/) ++unlisted; if ($0 ~ /boxes up: 0;/ && $0 ~ /offered again: no/) ++dropped }
      END { printf "L: after Quit in a lost box and Cancel, the lost robot was unlisted in %d of %d runs, had no box and was not offered again in %d; the program ended in %d\n", unlisted, n, dropped, ended }'
}
