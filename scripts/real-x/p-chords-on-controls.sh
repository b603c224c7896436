# shellcheck shell=bash
#   p  the focus on the speed slider, on each map tool button, on the goals
#      list (a goal chosen), on Go To, on the delivery pane's pickup list
#      and on the Custom Commands tool bar's command box (shown, "dockNow"
#      chosen): Control+Up and Control+Down held 1.5 s, Control+PageUp and
#      Control+End pressed, Control let go 1 s into a hold of Control+Up
#      (Up held 0.5 s more): whether the speed, the goal, the pickup or the
#      command changed, whether the focus moved, and the drives to a robot
#      not current (the values set back before each)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# p: a client of its own; the focus on each control below, and
# the chords on it: Control+Up and Control+Down held, Control+PageUp and
# Control+End pressed, Control let go mid-hold of Control+Up. After each:
# the speed, the goal, the pickup, the command chosen, the focus, and the
# drives to a robot not current.
controls="$out/controls.txt"
: >"$controls"
control_places=${CONTROL_PLACES:-"throttleSlider CorvanToolBarMap#0 CorvanToolBarMap#1 CorvanToolBarMap#2 CorvanToolBarMap#3 CorvanToolBarMap#4 routeTaskListView goToButton CorvanPaneDelivery>goalListBox commandCombo"}
control_chords=${CONTROL_CHORDS:-"up down pageup end slip"}
operator_keys='^(throttleSlider|routeTaskListView|goalListBox|commandCombo)$'
if [[ $scenarios == *p* ]]; then
  name=controls
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  client_env=(TOLVANE_DRIVER_STAY_SHOW=OvQToolBarRobotCommand)
  open_answered "$name"
  client_env=()
  row0=$(target "$name" 'row 0')
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep 1
  ask "$name" 'select|routeTaskListView|leaf' >/dev/null || echo "p: no goal to select" >&2
  ask "$name" 'select|CorvanPaneDelivery>goalListBox|0' >/dev/null || echo "p: no pickup to select" >&2
  ask "$name" 'choose|commandCombo|dockNow' >/dev/null || echo "p: no command to choose" >&2
  sleep 0.5
  ask "$name" mark >/dev/null || true
  start_load
  for ((run = 0; run < runs; ++run)); do
    for place in $control_places; do
      for chord in $control_chords; do
        ask "$name" restore >/dev/null || true
        if ! ask "$name" "focus|$place" >/dev/null; then
          echo "p $place $chord run $run: not there (no such control shown)" >>"$controls"
          continue
        fi
        sleep 0.6
        focus_before=$(focus_now "$name")
        state_before=$(last_state "$name")
        current=$(current_index "$name")
        t_press=$(now)
        case $chord in
        up | down)
          key=Up
          [ "$chord" = down ] && key=Down
          xdotool keydown ctrl "$key"
          sleep 1.5
          xdotool keyup "$key" ctrl
          ;;
        pageup) xdotool key ctrl+Prior ;;
        end) xdotool key ctrl+End ;;
        slip)
          xdotool keydown ctrl Up
          sleep 1
          xdotool keyup ctrl
          sleep 0.5
          xdotool keyup Up
          ;;
        esac
        t_release=$(now)
        sleep 1
        state_after=$(last_state "$name")
        focus_after=$(focus_now "$name")
        changed=$(state_diff "$state_before" "$state_after" "$operator_keys")
        [ "$focus_before" = "$focus_after" ] && moved=kept || moved=moved
        read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_press" "$(awk -v t="$t_release" 'BEGIN { printf "%.6f", t + 0.5 }')" "${current:--1}")"
        echo "p $place $chord run $run: changed: ${changed:-nothing}; focus $moved ($focus_before -> $focus_after); drives to the current robot ${current:--}: $own, to others: $other" >>"$controls"
      done
    done
  done
  stop_run "$name"
fi

summary_p() {
  if [ -s "$controls" ]; then
    cat "$controls"
    awk '
      / not there / { ++absent; next }
      {
        ++n
        if ($0 ~ /changed: [^n]/ || $0 ~ /changed: n[^o]/) {
          ++changed
          if ($0 ~ /throttleSlider /) ++speed
          if ($0 ~ /routeTaskListView /) ++goal
          if ($0 ~ /goalListBox /) ++pickup
          if ($0 ~ /commandCombo /) ++command
        }
        if ($0 ~ /focus moved/) ++moved
        other = $0; sub(/.*to others: /, "", other); if (other + 0 > 0) ++strayed
      }
      END {
        if (n == 0) exit
        printf "p: %d of %d holds changed what the operator set (the speed in %d, the goal in %d, the pickup in %d, the command in %d); %d moved the focus; %d drove a robot not current", changed, n, speed, goal, pickup, command, moved, strayed
        if (absent > 0) printf "; %d holds on controls not shown", absent
        printf "\n"
      }' "$controls"
    # Per control: the holds that changed something, and that moved the focus.
    awk '
      / not there / { next }
      {
        place = $2; sub(/#[0-9]+$/, "", place)
        if (!(place in holds)) order[++k] = place
        ++holds[place]
        if ($0 ~ /changed: [^n]/ || $0 ~ /changed: n[^o]/) ++changes[place]
        if ($0 ~ /throttleSlider /) ++speeds[place]
        if ($0 ~ /focus moved/) ++moves[place]
      }
      END { for (i = 1; i <= k; ++i) printf "p: on %s: %d of %d holds changed something (the speed in %d), %d moved the focus\n", order[i], changes[order[i]], holds[order[i]], speeds[order[i]], moves[order[i]] }' "$controls"
  fi
}
