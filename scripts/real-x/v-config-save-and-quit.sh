# shellcheck shell=bash
#   v  two robots serving a configuration; the current robot's Port edited
#      in Robot Configuration: "save", OK and the link broken under the box
#      "... when it is idle", every box answered Return: setConfig to the
#      robot not edited; "quit", Robot > Quit (Alt+R, Q), Cancel at the
#      question "... save the changes ...": whether the program ended
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# v: a client of its own for each run, two robots serving a configuration.
# "save": the current robot's Port edited in Robot Configuration, OK, and
# its link broken while the box "... when it is idle" is up; every box
# answered: the setConfig commands to the robot not edited. "quit": the
# same edit, then Robot > Quit (Alt+R, Q): a question while the program
# still runs, Cancel on it: whether the program ended (the edits lost).
configs="$out/configs.txt"
: >"$configs"


if [[ $scenarios == *v* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in ${CONFIG_WAYS:-save quit}; do
      name="config-$way-$run"
      open_config_pair "$name"
      edited=$(current_index "$name")
      t_start=$(now)
      edit_port_or_end "$name" "v $way run $run: the editor or its Port did not show" "$configs" || continue
      if [ "$way" = save ]; then
        t_ok=$(now)
        ask "$name" 'click|OvQConfigDialog>OK' >/dev/null || true
        idle_box=no
        wait_shown "$name" "$t_ok" . 'when it is idle' 8 && idle_box=yes
        sleep 0.5
        t_lose=$(now)
        echo "lose ${edited:-0}" >&"$server_fd"
        sleep 2
        # Every box answered, the top one first, as the operator does.
        for _ in $(seq 8); do
          [ "$(open_boxes "$name" "$t_start" MessageBox)" -gt 0 ] || break
          xdotool key Return
          sleep 1
        done
        sleep 2
        to_other=$(awk -v t="$t_start" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 != s { ++n } END { print n + 0 }' "$out/$name-commands.log")
        to_edited=$(awk -v t="$t_start" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
        echo "v save run $run: robot ${edited:--} edited; the idle box showed: $idle_box; setConfig to the robot not edited: $to_other, to the edited one: $to_edited" >>"$configs"
        end_client
      else
        # The main window's menu, from its robot list.
        ask "$name" 'focus|CorvanRobotList' >/dev/null || true
        sleep 0.5
        t_quit=$(now)
        xdotool key alt+r
        sleep 0.5
        xdotool key q
        asked=no
        wait_shown "$name" "$t_quit" . 'save the changes' 10 && asked=yes
        window_then=$(boxes_since "$name" "$t_quit" shown . | head -n 1 | cut -c1-120)
        running_at_question=yes
        kill -0 "$client_pid" 2>/dev/null || running_at_question=no
        # Was the robot let go before the question? Its last command.
        sleep 0.6
        ask "$name" 'answer|save the changes|Cancel' >/dev/null || true
        if wait_gone 6; then kept="no: the program ended (exit $client_status)"; else kept="yes: the program runs"; end_client; fi
        echo "v quit run $run: robot ${edited:--} edited; the question asked: $asked (program running then: $running_at_question; first box: ${window_then:-none}); Cancel kept the program and the edits: $kept" >>"$configs"
      fi
      stop_servers
    done
  done
  stop_load
fi

summary_v() {
  sum_up "$configs" '
      $2 == "save" { ++saves; o = $0; sub(/.*not edited: /, "", o); if (o + 0 > 0) ++wrong }
      $2 == "quit" { ++quits; if ($0 ~ /edits: no/) ++lostEdits }
      END { printf "v: %d of %d configuration saves went to a robot nobody edited; %d of %d quits lost the edits\n", wrong, saves, lostEdits, quits }'
}
