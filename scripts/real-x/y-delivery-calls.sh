# shellcheck shell=bash
#   y  two robots, the station at "Kitchen" (in the client's settings):
#      robot 0's row clicked, the delivery pane's first destination chosen
#      and Call clicked; robot 1's row clicked, its first destination
#      chosen and Call clicked; robot 0's row clicked again and its Call
#      clicked (its call still waits for an answer, which the scripted
#      robot never gives): the calls ("simpleCall") each robot received
#      after each click. A client for each run
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# y: a client of its own for each run, two robots, the station at
# "Kitchen": Call clicked on robot 0, on robot 1 after a click on its row,
# then on robot 0 again; the calls each robot received after each click.
deliveries="$out/deliveries.txt"
: >"$deliveries"
if [[ $scenarios == *y* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name=delivery-$run
    start_servers "$name" --count 2 --map --full
    mkdir -p "$work/$name/config/tolvane.org"
    printf '[MainWindow]\nlocation=Kitchen\n' >>"$work/$name/config/tolvane.org/Tolvane.conf"
    log_current_robot "$name"
    open_answered "$name"
    row0=$(target "$name" 'row 0')
    row1=$(target "$name" 'row 1')
    counts=""
    for row in "$row0" "$row1" "$row0"; do
      # shellcheck disable=SC2086
      xdotool mousemove $row click 1
      sleep 1.5
      current=$(current_index "$name")
      ask "$name" 'select|CorvanPaneDelivery>goalListBox|0' >/dev/null || echo "y: no destination to choose" >&2
      call=$(ask "$name" 'target|CorvanPaneDelivery#0' | awk '{ print $3, $4 }')
      t_click=$(now)
      # shellcheck disable=SC2086
      [ -n "$call" ] && xdotool mousemove $call click 1
      sleep 1.5
      # The calls to the robot whose row was clicked, and to the other.
      counts+=$(awk -v t="$t_click" -v s="${current:--1}" '$1 + 0 >= t && $3 == "simpleCall" { if ($2 == s) ++own; else ++other }
        END { printf " %d %d", own, other }' "$out/$name-commands.log")
    done
    read -r a0 a1 b0 b1 c0 c1 <<<"$counts"
    echo "y run $run: calls to the robot clicked and to the other after the first robot's Call: $a0 $a1; after the second robot's Call, its row clicked: $b0 $b1; after the first robot's Call again: $c0 $c1; counts:$counts" >>"$deliveries"
    stop_load
    stop_client "$name"
    stop_servers
    start_load
  done
  stop_load
fi

summary_y() {
  sum_up "$deliveries" '{ ++n; if ($(NF - 5) > 0) ++first; if ($(NF - 3) > 0) ++second; if ($(NF - 4) + $(NF - 2) + $NF > 0) ++stray; if ($(NF - 1) > 0) ++again }
      END { printf "y: the second robot'"'"'s Call, clicked after its row, reached it in %d of %d runs; the first robot'"'"'s Call went out in %d; clicked again on the first robot, its call unanswered, in %d; calls to a robot not clicked in %d\n", second, n, first, again, stray }'
}
