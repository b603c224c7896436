# shellcheck shell=bash
#   A  three robots with a pan-tilt-zoom camera each; the first row's robot
#      current, a right-drag (pan and tilt) on its video cut before the
#      button comes up: "loss" by that robot's link breaking (its lost box
#      answered OK after the release, another robot then shown), "other" by
#      another robot's lost box (answered OK); the check "none": the drag
#      let go as usual. Then a plain left click on the video the pane shows:
#      the camera points (setCameraPct) each robot received from the click
#      on (nothing is sound)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# A: a client of its own for each run and cut.
drags="$out/drags.txt"
: >"$drags"
drag_cuts=${DRAG_CUTS:-"loss other none"}
if [[ $scenarios == *A* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for cut in $drag_cuts; do
      name="drag-$cut-$run"
      start_camera_servers "$name" 3
      open_answered "$name"
      click_first_row "$name" 1.5
      dragged=$(current_index "$name")
      video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
      if [ -z "$video" ] || [ -z "$dragged" ]; then
        echo "A $cut run $run: no video shown" >>"$drags"
        stop_client "$name"
        stop_servers
        continue
      fi
      other=$(((dragged + 2) % 3))
      # shellcheck disable=SC2086
      xdotool mousemove $video
      sleep 0.3
      xdotool mousedown 3
      for _ in 1 2 3 4; do
        xdotool mousemove_relative -- 12 6
        sleep 0.15
      done
      t_cut=$(now)
      case $cut in
      loss) echo "lose $dragged" >&"$server_fd" ;;
      other) echo "lose $other" >&"$server_fd" ;;
      esac
      [ "$cut" != none ] && { wait_shown "$name" "$t_cut" . 'disconnected' 10 || true; }
      sleep 0.5
      xdotool mousemove_relative -- 10 5
      sleep 0.3
      xdotool mouseup 3
      sleep 0.5
      [ "$cut" != none ] && { ask "$name" 'answer|disconnected|OK' >/dev/null || true; }
      sleep 1.5
      shown=$(current_index "$name")
      video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
      t_click=$(now)
      # shellcheck disable=SC2086
      [ -n "$video" ] && xdotool mousemove $video click 1
      sleep 1.5
      points=""
      for s in 0 1 2; do points+=" robot $s: $(set_camera_pct "$out/$name-commands.log" "$t_click" "$s");"; done
      echo "A $cut run $run: robot $dragged dragged, robot ${shown:--} shown at the click; setCameraPct from the left click on:$points" >>"$drags"
      stop_client "$name"
      stop_servers
    done
  done
  stop_load
fi

summary_A() {
  sum_up "$drags" '
      / no video / { ++absent; next }
      { ++n[$2]; c = $0; sub(/.*click on:/, "", c); total = 0; m = split(c, part, ";"); for (i = 1; i <= m; ++i) { v = part[i]; sub(/.*: /, "", v); total += v }
        if (total > 0) ++sent[$2]; commands[$2] += total; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END {
        printf "A: a left click after a right-drag sent setCameraPct:"
        for (i = 1; i <= k; ++i) printf "%s %s %d of %d (%d commands)", (i > 1 ? "," : ""), order[i], sent[order[i]], n[order[i]], commands[order[i]]
        if (absent > 0) printf "; %d runs without a video", absent
        printf "\n"
      }'
}
