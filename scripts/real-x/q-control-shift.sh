# shellcheck shell=bash
#   q  Control+Shift pressed and let go in the robot list and on the map,
#      Shift added to a held Control+Up in the list, Control+Shift+Tab in
#      the list: whether the focus left the main window (the X server's
#      focus and the client's active window), whether a window the mode
#      opened was still up a second later, and whether the next Control+Up
#      (no click first) drove the current robot
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# q: a client of its own; Control+Shift pressed and let go in the list and
# on the map, Shift added to a held Control+Up in the list, Control+Shift+
# Tab in the list: whether the focus left the main window (the X server's
# focus and the client's active window), whether a window the mode opened
# was still up a second after, and whether the next Control+Up drove the
# current robot.
localizes="$out/localizes.txt"
: >"$localizes"
if [[ $scenarios == *q* ]]; then
  name=localize
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  open_answered "$name"
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep 1
  main_window=$(xdotool getwindowfocus)
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in list map slip tab; do
      point=$row0
      [ "$way" = map ] && point=$map
      # shellcheck disable=SC2086
      xdotool mousemove $point click 1
      sleep 0.8
      current=$(current_index "$name")
      focus_before=$(focus_now "$name")
      t_press=$(now)
      case $way in
      list | map) xdotool keydown ctrl shift; sleep 0.4; xdotool keyup shift ctrl ;;
      slip)
        xdotool keydown ctrl Up
        sleep 1
        xdotool keydown shift
        sleep 0.5
        xdotool keyup Up shift ctrl
        ;;
      tab) xdotool key ctrl+shift+Tab ;;
      esac
      sleep 1
      x_focus=$(xdotool getwindowfocus 2>/dev/null || echo none)
      active=$(sed -n 's/^active: [0-9.]* //p' "$out/$name-report.txt" | tail -n 1)
      taken=no
      { [ "$x_focus" != "$main_window" ] || [[ $active != CorvanMainWindow* ]]; } && taken=yes
      opened=$(boxes_since "$name" "$t_press" shown . | awk '{ print $3 }' | sort -u | paste -sd, -)
      left_open=$(open_boxes "$name" "$t_press" .)
      focus_after=$(focus_now "$name")
      # The next Control+Up, with no click first.
      t_next=$(now)
      xdotool keydown ctrl Up
      sleep 1
      xdotool keyup Up ctrl
      t_next_up=$(now)
      read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_next" "$t_next_up" "${current:--1}")"
      if [ "$own" -gt 0 ] && [ "$other" -eq 0 ]; then next="the current robot"; elif [ "$other" -gt 0 ]; then next="another robot"; else next="nothing"; fi
      echo "q $way run $run: the focus left the main window: $taken (X focus $x_focus, main $main_window; active: $active); opened: ${opened:-none}, still up: $left_open; focus $focus_before -> $focus_after; the next Control+Up drove: $next (robot ${current:--}: $own, others: $other)" >>"$localizes"
      # Whatever the mode opened goes, as the operator closes it.
      for _ in 1 2 3; do
        [ "$(open_boxes "$name" "$t_press" .)" -gt 0 ] || break
        ask "$name" 'click|CorvanRobotLostStatusDialog>Done' >/dev/null || xdotool key Escape
        sleep 0.5
      done
      sleep 0.5
    done
  done
  stop_run "$name"
fi

summary_q() {
  sum_up "$localizes" '
      { ++n; if ($0 ~ /left the main window: yes/) ++taken; if ($0 !~ /still up: 0;/) ++open; if ($0 !~ /drove: the current robot/) ++missed }
      END { printf "q: %d of %d Control+Shift presses took the focus from the main window; %d left a window up; after %d the next Control+Up did not drive the current robot\n", taken, n, open, missed }'
}
