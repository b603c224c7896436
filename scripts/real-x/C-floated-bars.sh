# shellcheck shell=bash
#   C  the Robot Tools bar (its speed slider) and the Custom Commands bar
#      ("wander" chosen) dragged off the window by their handles and let
#      go over the map, windows of their own; Control+Up held 1 s on the
#      map (the speed of its drives), then the focus on the floated speed
#      slider and on the floated command box: Control+Up held 2 s, then
#      Control+PageUp pressed: the drives to the current robot and to
#      others, whether the speed or the command changed, and the speed of
#      the next Control+Up held on the map against the one before
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# C: a client of its own; the Robot Tools and Custom Commands bars dragged
# off the window by their handles and let go over the map (no dock area
# there), so that each floats as a window of its own. Each run: Control+Up
# held on the map (the speed of its drives), then on each floated control
# Control+Up held 2 s and Control+PageUp pressed, then Control+Up held on
# the map again.
floats="$out/floats.txt"
: >"$floats"
if [[ $scenarios == *C* ]]; then
  name=floated
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  client_env=(TOLVANE_DRIVER_STAY_SHOW=OvQToolBarRobotCommand)
  open_answered "$name"
  client_env=()
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  # shellcheck disable=SC2086
  xdotool mousemove $row0 click 1
  sleep 1
  ask "$name" 'choose|commandCombo|wander' >/dev/null || echo "C: no command wander to choose" >&2
  read -r map_x map_y <<<"$map"
  drop_y=$((map_y + 60))
  for bar in CorvanToolBarRobot OvQToolBarRobotCommand; do
    handle=$(ask "$name" "handle|$bar" | sed -n 's/^target: handle //p')
    if [ -z "$handle" ]; then
      echo "C: no handle of $bar" >&2
      continue
    fi
    read -r handle_x handle_y <<<"$handle"
    # Grabbed, moved off in steps as a hand does, let go below the map's
    # middle.
    xdotool mousemove "$handle_x" "$handle_y" mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6; do
      xdotool mousemove $((handle_x + (map_x - 200 - handle_x) * step / 6)) $((handle_y + (drop_y - handle_y) * step / 6))
      sleep 0.1
    done
    xdotool mouseup 1
    drop_y=$((drop_y + 60))
    sleep 1
  done
  floated_bars() {
    local title shown=""
    for title in 'Robot Tools' 'Custom Commands'; do
      xdotool search --onlyvisible --pid "$client_pid" --name "^$title\$" >/dev/null 2>&1 && shown="$shown${shown:+, }$title"
    done
    echo "${shown:-none}"
  }
  # map_speed <from> <to> <server>: the speeds of the non-zero drives to the
  # server between the times, each once.
  map_speed() {
    awk -v t0="$1" -v t1="$2" -v s="$3" "$awk_drives"'
      $1 + 0 >= t0 && $1 + 0 <= t1 && $2 == s && $3 == "ratioDrive" && isNonZero() && !seen[$6]++ { printf "%s%s", sep, $6; sep = "/" }
      END { if (sep == "") printf "-"; printf "\n" }' "$out/$name-commands.log"
  }
  map_drive() {
    # shellcheck disable=SC2086
    xdotool mousemove $map click 1
    sleep 0.8
    local t0
    t0=$(now)
    xdotool keydown ctrl Up
    sleep 1
    xdotool keyup Up ctrl
    sleep 0.5
    map_speed "$t0" "$(now)" "$(current_index "$name")"
  }
  ask "$name" mark >/dev/null || true
  start_load
  for ((run = 0; run < runs; ++run)); do
    for place in throttleSlider commandCombo; do
      ask "$name" restore >/dev/null || true
      speed_before=$(map_drive)
      if ! ask "$name" "focus|$place" >/dev/null; then
        echo "C $place run $run: not there (no such control shown)" >>"$floats"
        continue
      fi
      sleep 0.6
      state_before=$(last_state "$name")
      current=$(current_index "$name")
      t_press=$(now)
      xdotool keydown ctrl Up
      sleep 2
      xdotool keyup Up ctrl
      sleep 0.3
      xdotool key ctrl+Prior
      t_release=$(now)
      sleep 1
      state_after=$(last_state "$name")
      changed=$(state_diff "$state_before" "$state_after" "$operator_keys")
      # In full: awk prints a number this large in six digits.
      t_end=$(awk -v t="$t_release" 'BEGIN { printf "%.6f", t + 0.5 }')
      read -r own other <<<"$(drives_to "$out/$name-commands.log" "$t_press" "$t_end" "${current:--1}")"
      speed_after=$(map_drive)
      echo "C $place run $run: floated: $(floated_bars); drives to the current robot ${current:--}: $own, to others: $other; changed: ${changed:-nothing}; map drive speed before: $speed_before, after: $speed_after" >>"$floats"
    done
  done
  stop_run "$name"
fi

summary_C() {
  sum_up "$floats" '
      / not there / { ++absent; next }
      {
        ++n
        if ($0 !~ /floated: Robot Tools, Custom Commands;/) ++docked
        own = $0; sub(/.*to the current robot [^:]*: /, "", own); if (own + 0 > 0) ++drove
        other = $0; sub(/.*to others: /, "", other); if (other + 0 > 0) ++strayed
        if ($0 ~ /changed: [^n]/ || $0 ~ /changed: n[^o]/) { ++changed; if ($0 ~ /throttleSlider/) ++speed; if ($0 ~ /commandCombo/) ++command }
        before = $0; sub(/.*speed before: /, "", before); sub(/,.*/, "", before)
        after = $0; sub(/.*after: /, "", after)
        if (before != after) ++faster
      }
      END {
        if (n == 0) exit
        printf "C: on a floated bar, %d of %d chords drove the current robot, %d changed what the operator set (the speed in %d, the command in %d), %d drove a robot not current; the next map drive went at another speed after %d", drove, n, changed, speed, command, strayed, faster
        if (docked > 0) printf "; %d with a bar not floated", docked
        if (absent > 0) printf "; %d on controls not shown", absent
        printf "\n"
      }'
}
