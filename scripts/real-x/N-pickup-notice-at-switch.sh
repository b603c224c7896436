# shellcheck shell=bash
#   N  three robots, the installation's pickup location not set ("unset")
#      or set to a goal their map lacks ("absent", "Nowhere"); the notice
#      at the start answered OK; then another row clicked and, 0.5 s after
#      a notice showed for it (or 2 s after the click when none did),
#      Control+Up held 1 s as the operator drives on: whether the notice
#      showed at the switch, where the keyboard focus was, and the drives
#      the new current robot received
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# N: a client of its own for each run and case.
notices="$out/notices.txt"
: >"$notices"
notice_cases=${NOTICE_CASES:-"unset absent"}
if [[ $scenarios == *N* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for case_name in $notice_cases; do
      name="notice-$case_name-$run"
      start_servers "$name" --count 3 --map --full
      log_current_robot "$name"
      [ "$case_name" = absent ] && client_setting "$name" MainWindow location Nowhere
      open_client "$name"
      for _ in 1 2 3; do
        wait_shown "$name" 0 . 'pickups|does not contain a goal' 3 || break
        ask "$name" 'answer|Pickups|OK' >/dev/null || ask "$name" 'answer|pickups|OK' >/dev/null || true
        sleep 0.8
        [ "$(open_boxes "$name" 0 .)" -gt 0 ] || break
      done
      row0=$(target "$name" 'row 0')
      row1=$(target "$name" 'row 1')
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 1.5
      t_switch=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $row1 click 1
      notice=no
      if wait_shown "$name" "$t_switch" . 'pickups|does not contain a goal' 2; then notice=yes; sleep 0.5; fi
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
      echo "N $case_name run $run: a notice at the switch: $notice; focus at the press: ${focus:--}; Control+Up drove the new current robot ${current:--}: $own, others: $other" >>"$notices"
      end_client
      stop_servers
    done
  done
  stop_load
fi

summary_N() {
  sum_up "$notices" '
      { ++n; if ($0 ~ /notice at the switch: yes/) { ++shown; d = $0; sub(/.*new current robot [-0-9]+: /, "", d); if (d + 0 == 0) ++lost } }
      END { printf "N: a notice showed at the switch in %d of %d runs; with it up, the first Control+Up drove nothing in %d of %d\n", shown, n, lost, shown }'
}
