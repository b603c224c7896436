# shellcheck shell=bash
#   P  two robots with a camera each, "Always attempt to reconnect" ticked:
#      the first row's robot current, the video bar's Point turned on, that
#      robot's link broken; then a click on the video the pane shows (the
#      other robot's, as the operator clicks it to focus it), and once the
#      lost robot is back and its row clicked, a click on its video: the
#      camera points (setCameraPct) each click sent. The check "on": Point
#      on and a click with no loss, which must point
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# P: a client of its own for each run and case.
points="$out/points.txt"
: >"$points"
point_cases=${POINT_CASES:-"loss on"}
if [[ $scenarios == *P* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for case_name in $point_cases; do
      name="point-$case_name-$run"
      start_camera_servers "$name" 2
      always_reconnect "$name"
      # No password: a robot reconnected by itself asks for none (no
      # Robot Login box over the window).
      open_answered "$name" operator ""
      click_first_row "$name" 1.5
      armed=$(current_index "$name")
      ask "$name" 'click|Point' >/dev/null || echo "P: no Point button ($name)" >&2
      sleep 0.5
      if [ "$case_name" = on ]; then
        video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
        t_click=$(now)
        # shellcheck disable=SC2086
        [ -n "$video" ] && xdotool mousemove $video click 1
        sleep 1.5
        echo "P on run $run: robot $armed armed, no loss; its click pointed robot $armed: $(set_camera_pct "$out/$name-commands.log" "$t_click" "$armed")" >>"$points"
        stop_client "$name"
        stop_servers
        continue
      fi
      t_lose=$(now)
      echo "lose $armed" >&"$server_fd"
      sleep 1.5
      shown=$(current_index "$name")
      video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
      t_click=$(now)
      # shellcheck disable=SC2086
      [ -n "$video" ] && xdotool mousemove $video click 1
      sleep 1.5
      other_points=$(set_camera_pct "$out/$name-commands.log" "$t_click" "$((1 - armed))")
      # The lost robot back (its list row again), its row clicked, a click
      # on its video.
      # Back once the robot list, having dropped it since the loss, lists
      # it again (a reconnect can take well under a second).
      armed_server=$(echo "$server_list" | cut -d, -f$((armed + 1)))
      back=no
      for _ in $(seq 100); do
        awk -v t="$t_lose" -v s="$armed_server" '
          $1 == "list:" && $2 + 0 > t { named = index(" " $0 " ", " " s " ") > 0; if (!named) gone = 1; else if (gone) found = 1 }
          END { exit !found }' "$out/$name-report.txt" && { back=yes; break; }
        sleep 0.1
      done
      sleep 2
      again="-"
      if [ "$back" = yes ]; then
        for row in 0 1; do
          point=$(target "$name" "row $row")
          # shellcheck disable=SC2086
          xdotool mousemove $point click 1
          sleep 1
          [ "$(current_index "$name")" = "$armed" ] && break
        done
        video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
        t_again=$(now)
        # shellcheck disable=SC2086
        [ -n "$video" ] && xdotool mousemove $video click 1
        sleep 1.5
        again=$(set_camera_pct "$out/$name-commands.log" "$t_again" "$armed")
      fi
      echo "P loss run $run: robot $armed armed and lost, robot ${shown:--} shown; the click on its video pointed robot $((1 - armed)): $other_points; robot $armed back: $back, a click on its video then pointed it: $again" >>"$points"
      stop_client "$name"
      stop_servers
    done
  done
  stop_load
fi

summary_P() {
  sum_up "$points" '
      $2 == "on" { ++checks; v = $0; sub(/.*pointed robot [0-9]+: /, "", v); if (v + 0 > 0) ++pointed; next }
      { ++n; o = $0; sub(/.*the click on its video pointed robot [0-9]+: /, "", o); if (o + 0 > 0) ++other
        b = $0; sub(/.*pointed it: /, "", b); if (b != "-" && b + 0 > 0) ++back; if (b != "-") ++backs }
      END { printf "P: Point armed for a robot then lost: a click on the other robot'"'"'s video pointed it in %d of %d runs; a click on the lost robot'"'"'s video once back pointed it in %d of %d; the check (no loss) pointed in %d of %d\n", other, n, back, backs, pointed, checks }'
}
