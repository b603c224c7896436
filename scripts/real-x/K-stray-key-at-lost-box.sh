# shellcheck shell=bash
#   K  three robots; the map clicked (the operator at work in the window),
#      then the second row's robot lost: its lost-connection box pops up
#      and takes the keyboard, and the operator's next key goes to it: a
#      plain "q", Control+Q or a plain "c" (each in runs of its own):
#      whether the program ended, whether the robot was reconnected (a
#      Robot Login box offering it, or a login to its server after the
#      key), and whether the box is still up
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# K: a client of its own for each run and key.
stray_keys="$out/stray-keys.txt"
: >"$stray_keys"
stray_key_list=${STRAY_KEYS:-"q ctrl+q c"}
if [[ $scenarios == *K* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for key in $stray_key_list; do
      name="stray-${key/+/-}-$run"
      start_servers "$name" --count 3 --map --full
      log_current_robot "$name"
      open_answered "$name"
      map=$(target "$name" map)
      # shellcheck disable=SC2086
      xdotool mousemove $map click 1
      sleep 1
      # The second row's robot (named after its server).
      robot=$(sed -n 's/^list: [0-9.]* [0-9]* //p' "$out/$name-report.txt" | tail -n 1 | cut -d' ' -f2)
      lost=$(server_index "$robot")
      lost=${lost:-1}
      t_lose=$(now)
      echo "lose $lost" >&"$server_fd"
      box=no
      wait_shown "$name" "$t_lose" . 'disconnected' 10 && box=yes
      sleep 0.4
      t_key=$(now)
      xdotool key "$key"
      ended=no
      wait_gone 6 && ended=yes
      # Re-Connect answered: a Robot Login box offers the robot (the
      # operator logged in with a password), or it logs in again.
      reconnected=$(awk -v t="$t_key" -v s="$lost" '$1 + 0 > t && $2 == s { found = 1 } END { print found ? "yes" : "no" }' "$out/$name-commands.log")
      boxes_since "$name" "$t_key" shown CorvanRobotLoginDialog | grep -q . && reconnected=yes
      up=-
      [ "$ended" = no ] && up=$(open_boxes "$name" "$t_lose" OptionalMessageBox)
      echo "K $key run $run: robot $lost lost, its box shown: $box; after the key: the program ended: $ended, the robot reconnected: $reconnected, lost boxes still up: $up" >>"$stray_keys"
      end_client
      stop_servers
    done
  done
  stop_load
fi

summary_K() {
  sum_up "$stray_keys" '
      { ++n[$2]; if ($0 ~ /ended: yes/) ++ended[$2]; if ($0 ~ /reconnected: yes/) ++back[$2]; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END {
        printf "K: a key typed as a lost box popped up"
        for (i = 1; i <= k; ++i) printf "%s %s ended the program %d of %d, reconnected %d", (i > 1 ? ";" : ":"), order[i], ended[order[i]], n[order[i]], back[order[i]]
        printf "\n"
      }'
}
