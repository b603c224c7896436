# shellcheck shell=bash
#   H  three robots with a camera each: the first row's robot current, a
#      click into its video (the keyboard focus there), Up held 2.5 s; 1 s
#      into the hold "click" clicks another robot's row, "loss" breaks the
#      current robot's link (with "Always attempt to reconnect" ticked, no
#      box): the changes of the current robot from then until 1 s after
#      the release (one is the click's or the loss's own; more are the
#      key's repeats walking the list), and the camera commands each robot
#      received after it
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# H: a client of its own for each run and way.
camera_keys="$out/camera-keys.txt"
: >"$camera_keys"
camera_key_ways=${CAMERA_KEY_WAYS:-"click loss"}
if [[ $scenarios == *H* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in $camera_key_ways; do
      name="camkey-$way-$run"
      start_camera_servers "$name" 3
      [ "$way" = loss ] && always_reconnect "$name"
      # No password: a robot reconnected by itself asks for none (no
      # Robot Login box over the window).
      open_answered "$name" operator ""
      row0=$(target "$name" 'row 0')
      row2=$(target "$name" 'row 2')
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 1.5
      held=$(current_index "$name")
      video=$(ask "$name" 'target|OvQVideoWindow' | sed -n 's/^target: OvQVideoWindow //p' || true)
      if [ -z "$video" ]; then
        echo "H $way run $run: no video shown" >>"$camera_keys"
        stop_client "$name"
        stop_servers
        continue
      fi
      # shellcheck disable=SC2086
      xdotool mousemove $video click 1
      sleep 0.6
      xdotool keydown Up
      sleep 1
      changes=$(current_changes "$name")
      t_cut=$(now)
      if [ "$way" = click ]; then
        # shellcheck disable=SC2086
        xdotool mousemove $row2 click 1
      else
        echo "lose $held" >&"$server_fd"
      fi
      sleep 1.5
      xdotool keyup Up
      sleep 1
      moves=$(($(current_changes "$name") - changes))
      cams=""
      for s in 0 1 2; do
        cams+=" robot $s: $(awk -v t0="$t_cut" -v s="$s" '$1 + 0 >= t0 && $2 == s && $3 ~ /_setCamera/ { ++n } END { print n + 0 }' "$out/$name-commands.log");"
      done
      echo "H $way run $run: Up held on robot $held's video; changes of the current robot from the $way on: $moves (1 is the $way's own), current at the end: $(current_robot "$name"); camera commands after it:$cams" >>"$camera_keys"
      stop_client "$name"
      stop_servers
    done
  done
  stop_load
fi

summary_H() {
  sum_up "$camera_keys" '
      / no video / { ++absent; next }
      { ++n[$2]; m = $0; sub(/.*on: /, "", m); if (m + 0 > 1) ++walked[$2]; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END {
        printf "H: Up held on a video walked the robot list (more than one change of the current robot):"
        for (i = 1; i <= k; ++i) printf "%s at a %s %d of %d", (i > 1 ? "," : ""), order[i], walked[order[i]], n[order[i]]
        if (absent > 0) printf "; %d runs without a video", absent
        printf "\n"
      }'
}
