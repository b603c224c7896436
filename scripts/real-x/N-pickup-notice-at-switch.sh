# shellcheck shell=bash
#   N  three robots, the installation's pickup location at "Kitchen" (in
#      the client's settings), the first robot's map holding that goal and
#      the others' map not (--other-map-from 1); the first robot's row
#      clicked, then the row of one of the others not current at the start:
#      the notice that the map lacks the goal pops up at the switch; 0.5 s after it showed (or 2 s
#      after the click when none did) Control+Up held 1 s as the operator
#      drives on: whether the notice showed, where the keyboard focus was,
#      and the drives the new current robot received
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# N: a client of its own for each run.
notices="$out/notices.txt"
: >"$notices"

# row_of <name> <server index>: the screen point of the robot list's row of
# that server's robot (rows as the list had them when the window showed).
row_of() {
  local server robots i=0 robot
  server=$(echo "$server_list" | cut -d, -f$(($2 + 1)))
  robots=$(sed -n 's/^list: [0-9.]* [0-9]* //p' "$out/$1-report.txt" | head -n 1)
  for robot in $robots; do
    [ "$robot" = "$server" ] && { target "$1" "row $i"; return; }
    i=$((i + 1))
  done
}

if [[ $scenarios == *N* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="notice-$run"
    start_servers "$name" --count 3 --map --full --other-map-from 1
    log_current_robot "$name"
    client_setting "$name" MainWindow location Kitchen
    open_client "$name"
    sleep 1
    for _ in 1 2 3; do
      [ "$(open_boxes "$name" 0 .)" -gt 0 ] || break
      ask "$name" 'answer|does not contain a goal|OK' >/dev/null || break
      sleep 0.8
    done
    # A robot of the other map that was not current at the start (whose
    # notice the operator has not had yet).
    first=$(current_index "$name")
    switched_to=1
    [ "$first" = 1 ] && switched_to=2
    home_row=$(row_of "$name" 0)
    other_row=$(row_of "$name" "$switched_to")
    # shellcheck disable=SC2086
    xdotool mousemove $home_row click 1
    sleep 1.5
    for _ in 1 2 3; do
      [ "$(open_boxes "$name" 0 .)" -gt 0 ] || break
      ask "$name" 'answer|does not contain a goal|OK' >/dev/null || break
      sleep 0.8
    done
    t_switch=$(now)
    # shellcheck disable=SC2086
    xdotool mousemove $other_row click 1
    notice=no
    if wait_shown "$name" "$t_switch" . 'does not contain a goal' 2; then notice=yes; sleep 0.5; fi
    sleep 0.5
    current=$(current_index "$name")
    focus=$(focus_now "$name")
    t_press=$(now)
    xdotool keydown ctrl Up
    sleep 1
    xdotool keyup Up ctrl
    t_release=$(now)
    sleep 0.5
    read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_press" "$t_release" "${current:--1}")"
    echo "N run $run: a notice at the switch: $notice; focus at the press: ${focus:--}; Control+Up drove the new current robot ${current:--}: $own, others: $other" >>"$notices"
    end_client
    stop_servers
  done
  stop_load
fi

summary_N() {
  sum_up "$notices" '
      { ++n; if ($0 ~ /notice at the switch: yes/) { ++shown; d = $0; sub(/.*new current robot [-0-9]+: /, "", d); if (d + 0 == 0) ++lost } }
      END { printf "N: a notice showed at the switch in %d of %d runs; with it up, the first Control+Up drove nothing in %d of %d\n", shown, n, lost, shown }'
}
