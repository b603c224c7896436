# shellcheck shell=bash
#   x  two robots with a pan-tilt-zoom camera each (--camera; the camera
#      pane shows the current robot's video): the lower row clicked, wheel
#      notches turned over the video while the list keeps the focus, then
#      a click into the video and one notch forward: "unfocused" 8 notches
#      forward, "switch" 5 notches forward and the other row clicked before
#      the video, "turn" 3 notches back: the zooms each robot received
#      (ptz_setCameraRel, hundredths: 120 a notch); and the ASSERT lines the
#      client printed from its start through every switch between the two
#      camera robots
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# x: a client of its own with two camera robots; per run and case, the
# lower row clicked (its robot current, the list focused), the notches
# turned over the video, for "switch" the upper row clicked, then a click
# into the video and one notch forward: the zooms each robot got since the
# first notch. The client's ASSERT lines at the end, by place.
wheels="$out/wheels.txt"
: >"$wheels"
wheel_cases=${WHEEL_CASES:-"unfocused switch turn"}
# camera_zooms <commands log> <from> <to> <server>: the zoom values of the
# relative moves (setCameraRel) the server received between the times,
# joined by commas; "none" without one.
camera_zooms() {
  awk -v t0="$2" -v t1="$3" -v s="$4" '
    $1 + 0 >= t0 && $1 + 0 <= t1 && $2 == s && $3 ~ /_setCameraRel$/ { z = z (z == "" ? "" : ",") $6 }
    END { print (z == "" ? "none" : z) }' "$1"
}
if [[ $scenarios == *x* ]]; then
  name=camera
  start_servers "$name" --count 2 --map --camera
  log_current_robot "$name"
  open_answered "$name"
  row0=$(target "$name" 'row 0')
  row1=$(target "$name" 'row 1')
  start_load
  for ((run = 0; run < runs; ++run)); do
    for wheel_case in $wheel_cases; do
      # shellcheck disable=SC2086
      xdotool mousemove $row1 click 1
      sleep 1
      turned=$(current_index "$name")
      video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
      if [ -z "$video" ]; then
        echo "x $wheel_case run $run: no video shown" >>"$wheels"
        continue
      fi
      notches=8
      button=4
      [ "$wheel_case" = switch ] && notches=5
      [ "$wheel_case" = turn ] && notches=3 && button=5
      t_first=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $video
      for ((notch = 0; notch < notches; ++notch)); do
        xdotool click "$button"
        sleep 0.1
      done
      sleep 0.5
      clicked=$turned
      if [ "$wheel_case" = switch ]; then
        # shellcheck disable=SC2086
        xdotool mousemove $row0 click 1
        sleep 1
        clicked=$(current_index "$name")
      fi
      # shellcheck disable=SC2086
      xdotool mousemove $video click 1
      sleep 0.5
      xdotool click 4
      sleep 1
      t_end=$(now)
      line="x $wheel_case run $run: zooms to the robot the notches were turned over (${turned:--}): $(camera_zooms "$out/$name-commands.log" "$t_first" "$t_end" "${turned:--1}")"
      if [ "$wheel_case" = switch ]; then
        line="$line; to the robot clicked (${clicked:--}): $(camera_zooms "$out/$name-commands.log" "$t_first" "$t_end" "${clicked:--1}")"
      fi
      echo "$line" >>"$wheels"
    done
  done
  # Switches between the two camera robots, then the ASSERT lines since the
  # start.
  for row in "$row0" "$row1" "$row0" "$row1"; do
    # shellcheck disable=SC2086
    xdotool mousemove $row click 1
    sleep 1
  done
  asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
  assert_places=$(grep -o 'ASSERT.*' "$out/$name-client.log" | sed 's/.* in //' | sort | uniq -c | sed 's/^ *//' | paste -sd';' - || true)
  echo "x asserts: ASSERT lines: $asserts${assert_places:+ ($assert_places)}" >>"$wheels"
  stop_run "$name"
fi

summary_x() {
  sum_up "$wheels" '
      $2 == "asserts:" { a = $0; sub(/.*ASSERT lines: /, "", a); printf "x: %s ASSERT lines in a client with two camera robots\n", a; next }
      / no video / { ++absent; next }
      {
        w = $2
        turned = $0; sub(/.*turned over \([^)]*\): /, "", turned); sub(/;.*/, "", turned)
        clicked = "-"
        if (w == "switch") { clicked = $0; sub(/.*robot clicked \([^)]*\): /, "", clicked) }
        # One zoom of one notch to the robot whose video had the focus, and
        # nothing else.
        if (w == "switch" ? (turned == "none" && clicked == "120") : turned == "120") ++right[w]
        outcome = (w == "switch") ? "turned over " turned ", clicked " clicked : turned
        if (!((w, outcome) in count)) outcomes[w] = outcomes[w] (outcomes[w] == "" ? "" : "|") outcome
        ++count[w, outcome]
        ++n[w]
        if (!(w in seen)) { seen[w] = 1; order[++k] = w }
      }
      END {
        for (i = 1; i <= k; ++i) {
          w = order[i]
          printf "x: %s: %d of %d runs zoomed one notch (120) on the focused video'"'"'s robot only; zooms seen:", w, right[w], n[w]
          m = split(outcomes[w], list, "|")
          for (j = 1; j <= m; ++j) printf "%s %s (%d)", (j > 1 ? ";" : ""), list[j], count[w, list[j]]
          printf "\n"
        }
        if (absent > 0) printf "x: %d runs without a video shown\n", absent
      }'
}
