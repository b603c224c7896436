# shellcheck shell=bash
#   m  three robots, the third serving its pose and map only (no link
#      monitoring); its row clicked, then each other row: the colour of the
#      status bar's link icon, read from a picture of the screen (xwd) in
#      the area the operator names, beside the colour of the current
#      robot's own icon in its row: a check is grey for a healthy robot
#      when the status bar's icon is grey while the robot's row shows
#      green (the pictures stay as link-<run>-<step>.png)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# m: a client of its own for each run, its third robot serving its pose and
# map only (no link monitoring).
links="$out/links.txt"
: >"$links"
if [[ $scenarios == *m* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="link-$run"
    start_servers "$name" --count 3 --map --full --plain-from 2
    log_current_robot "$name"
    open_client "$name"
    plain=$(echo "$server_list" | cut -d, -f3)
    # The rows' robots, by name (a robot is named after its server).
    read -r -a names <<<"$(sed -n 's/^list: [0-9.]* [0-9]* //p' "$out/$name-report.txt" | tail -n 1)"
    plain_row=-1
    for i in "${!names[@]}"; do [ "${names[i]}" = "$plain" ] && plain_row=$i; done
    [ "$plain_row" -ge 0 ] || fail "the map-only robot $plain is in no row of the list ($name)"
    # The links' heartbeats settle; then the rows in turn: the map-only
    # robot's first, then each other one.
    sleep 3
    order=(-)
    order+=("$plain_row")
    for i in "${!names[@]}"; do [ "$i" -ne "$plain_row" ] && order+=("$i"); done
    step=0
    for row in "${order[@]}"; do
      if [ "$row" != - ]; then
        point=$(target "$name" "row $row")
        # shellcheck disable=SC2086
        xdotool mousemove $point click 1
      fi
      sleep 2
      picture="$out/$name-$step.xwd"
      xwd -root -silent -out "$picture"
      current=$(current_robot "$name")
      bar=$(area "$name" link)
      bar_colour="hidden"
      # shellcheck disable=SC2086
      if [ -n "$bar" ] && [ "$bar" != none ]; then bar_colour=$(colour_of "$picture" $bar); fi
      current_name=${current% (id*}
      current_row=-1
      for i in "${!names[@]}"; do [ "${names[i]}" = "$current_name" ] && current_row=$i; done
      row_colour="-"
      if [ "$current_row" -ge 0 ]; then
        row_area=$(area "$name" "rowlink $current_row")
        # shellcheck disable=SC2086
        if [ -n "$row_area" ] && [ "$row_area" != none ]; then row_colour=$(colour_of "$picture" $row_area); fi
      fi
      kind="with link monitoring"
      [ "$current_name" = "$plain" ] && kind="map-only"
      case $row in
      -) when="at the start" ;;
      "$plain_row") when="the map-only robot's row clicked" ;;
      *) when="after the map-only robot" ;;
      esac
      to_png "$picture"
      echo "m run $run step $step ($when): current robot ${current:--} ($kind, row $current_row); the status bar's link icon: $bar_colour; its row's link icon: $row_colour; picture: $(basename "${picture%.xwd}.png")" >>"$links"
      step=$((step + 1))
    done
    stop_client "$name"
    stop_servers
  done
  stop_load
fi

summary_m() {
  sum_up "$links" '
      /\(at the start\)/ { ++starts; if ($0 ~ /status bar.s link icon: green/) ++startGreen }
      /\(the map-only robot.s row clicked\)/ { ++plains; if ($0 ~ /status bar.s link icon: grey/) ++plainGrey }
      /\(after the map-only robot\)/ {
        ++checks
        if ($0 ~ /its row.s link icon: green/) {
          ++healthy
          if ($0 ~ /status bar.s link icon: grey/) ++grey
          else if ($0 ~ /status bar.s link icon: green/) ++green
        }
      }
      END {
        printf "m: %d of %d indicator checks grey for a healthy robot (its row green) after the map-only robot was current, %d green; %d of %d checks with the robot'"'"'s row not green; at the start green in %d of %d runs; grey for the map-only robot in %d of %d\n", grey, healthy, green, checks - healthy, checks, startGreen, starts, plainGrey, plains
      }'
}
