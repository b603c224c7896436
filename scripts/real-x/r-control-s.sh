# shellcheck shell=bash
#   r  the Custom Commands tool bar shown with "wander" chosen: Control+S
#      held 1.3 s on the map, and pressed in the robot list: the custom
#      commands sent
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# r: a client of its own, the Custom Commands tool bar shown with "wander"
# chosen; Control+S held 1.3 s on the map, and pressed in the list: the
# custom commands each sent.
picks="$out/picks.txt"
: >"$picks"
if [[ $scenarios == *r* ]]; then
  name=pick
  start_servers "$name" --count "$robot_count" --map --full
  client_env=(TOLVANE_DRIVER_STAY_SHOW=OvQToolBarRobotCommand)
  open_answered "$name"
  client_env=()
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  ask "$name" 'choose|commandCombo|wander' >/dev/null || echo "r: no command wander to choose" >&2
  # The check: the tool bar's Send clicked sends the command.
  t_check=$(now)
  ask "$name" 'click|OvQToolBarRobotCommand>sendButton' >/dev/null || true
  sleep 1.5
  echo "r check: Send clicked once sent $(commands_since "$out/$name-commands.log" "$t_check" "$(now)" wander) (wander)" >>"$picks"
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in map list; do
      point=$row0
      [ "$way" = map ] && point=$map
      # shellcheck disable=SC2086
      xdotool mousemove $point click 1
      sleep 0.8
      t_press=$(now)
      if [ "$way" = map ]; then
        xdotool keydown ctrl s
        sleep 1.3
        xdotool keyup s ctrl
      else
        xdotool key ctrl+s
      fi
      sleep 1.5
      sent=$(commands_since "$out/$name-commands.log" "$t_press" "$(now)" wander)
      echo "r $way run $run: custom commands sent (wander): $sent; focus then: $(focus_now "$name")" >>"$picks"
      # A box the command left (none is expected) goes.
      [ "$(open_boxes "$name" "$t_press" .)" -gt 0 ] && xdotool key Escape
      sleep 0.5
    done
  done
  stop_run "$name"
fi

summary_r() {
  sum_up "$picks" '
      $2 == "check:" { print "r: " $0; next }
      { sent = $0; sub(/.*\(wander\): /, "", sent); sent += 0; total += sent; if ($2 == "map") { mapSent += sent; ++maps } else { listSent += sent; ++lists } }
      END { printf "r: Control+S sent %d custom commands: %d in %d holds on the map, %d in %d presses in the list\n", total, mapSent, maps, listSent, lists }'
}
