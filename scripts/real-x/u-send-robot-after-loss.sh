# shellcheck shell=bash
#   u  Send Robot on for the current robot, that robot lost, its box
#      answered OK, Re-Connect, Escape or Return, then a click on the map;
#      and Send Robot on, Escape on the map, then a click ("stopkey"): the
#      gotoPose commands the click sent; the check ("check"): Send Robot
#      on, then a click, which must send it
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# u: a client of its own for each run: Send Robot turned on for the current
# robot, that robot lost, its box answered (OK, Re-Connect, Escape or
# Return), then a click on the map: the gotoPose commands it sent. And
# Send Robot on, Escape on the map, then a click.
sends="$out/sends.txt"
: >"$sends"
send_answers=${SEND_ANSWERS:-"check ok reconnect escape return stopkey"}
if [[ $scenarios == *u* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for answer in $send_answers; do
      name="send-$answer-$run"
      start_servers "$name" --count "$robot_count" --map --full
      log_current_robot "$name"
      open_answered "$name"
      row0=$(target "$name" 'row 0')
      map=$(target "$name" map)
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 1
      current=$(current_index "$name")
      # Send Robot clicked with the mouse.
      send_button=$(ask "$name" 'target|CorvanToolBarMap>Send Robot' | awk '{ print $(NF - 1), $NF }') || true
      [ -n "$send_button" ] || echo "u: no Send Robot button ($name)" >&2
      # shellcheck disable=SC2086
      xdotool mousemove $send_button click 1
      sleep 0.5
      xwd -root -silent -out "$out/$name-armed.xwd" 2>/dev/null && to_png "$out/$name-armed.xwd"
      detail=""
      if [ "$answer" = check ]; then
        detail="the check: nothing between (the click must send gotoPose to robot ${current:--})"
      elif [ "$answer" = stopkey ]; then
        ask "$name" 'focus|OvQMapView' >/dev/null || true
        sleep 0.4
        t_key=$(now)
        xdotool key Escape
        sleep 0.8
        stops=$(commands_since "$out/$name-commands.log" "$t_key" "$(now)" stop)
        detail="Escape sent $stops stop"
      else
        t_lose=$(now)
        echo "lose ${current:-0}" >&"$server_fd"
        if wait_shown "$name" "$t_lose" . 'disconnected' 10; then
          sleep 0.6
          case $answer in
          ok) ask "$name" 'answer|disconnected|OK' >/dev/null || true ;;
          reconnect) ask "$name" 'answer|disconnected|Re-Connect' >/dev/null || true ;;
          escape) xdotool key Escape ;;
          return) xdotool key Return ;;
          esac
          detail="robot ${current:-0} lost, its box answered $answer"
        else
          detail="robot ${current:-0} lost, no box showed"
        fi
        sleep 2
        # Re-Connect asks for the password in the Robot Login box: the
        # operator gives it, and the robot comes back.
        if answer_login "$name" "$t_lose"; then
          detail+=", the password given in the Robot Login box"
          sleep 2
        fi
        sleep 1
      fi
      now_current=$(current_index "$name")
      t_click=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $map click 1
      sleep 1.5
      sent=$(awk -v t="$t_click" '$1 + 0 >= t && $3 == "gotoPose" { printf "%s%s", sep, $2; sep = "," }' "$out/$name-commands.log")
      echo "u $answer run $run: $detail; current then: ${now_current:--}; the click sent gotoPose to: ${sent:-none}" >>"$sends"
      end_client
      stop_servers
    done
  done
  stop_load
fi

summary_u() {
  sum_up "$sends" '
      $2 == "check" { ++checks; if ($0 !~ /gotoPose to: none$/) ++checked; next }
      { ++n; if ($0 !~ /gotoPose to: none$/) { ++sent; if ($2 == "stopkey") ++stopkey; else ++lost } if ($2 == "stopkey") ++stopkeys; else ++losses }
      END { printf "u: %d of %d clicks after a loss sent gotoPose; %d of %d clicks after Escape did; the check (no loss, no Escape) sent it in %d of %d\n", lost, losses, stopkey, stopkeys, checked, checks }'
}
