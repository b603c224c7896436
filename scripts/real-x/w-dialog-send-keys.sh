# shellcheck shell=bash
#   w  the Custom Commands dialog, "wander" chosen, the focus on Send:
#      Return, Space and Control+S each held 2.5 s: the commands sent
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# w: a client of its own; Custom Commands (the dialog) with "wander"
# chosen, the focus on its Send; Return, Space, then Control+S held 2.5 s:
# the commands sent each time.
dialog_sends="$out/dialog-sends.txt"
: >"$dialog_sends"
dialog_keys=${DIALOG_KEYS:-"Return space ctrl+s"}
if [[ $scenarios == *w* ]]; then
  name=command-dialog
  start_servers "$name" --count "$robot_count" --map --full
  open_answered "$name"
  t=$(now)
  ask "$name" 'trigger|C&ustom Commands' >/dev/null || echo "w: no Custom Commands action" >&2
  wait_shown "$name" "$t" OvQRobotCommandDialog . 10 || echo "w: the command dialog did not show" >&2
  sleep 1
  ask "$name" 'choose|OvQRobotCommandDialog>commandCombo|wander' >/dev/null || echo "w: no command wander to choose" >&2
  start_load
  for ((run = 0; run < runs; ++run)); do
    for key in $dialog_keys; do
      ask "$name" 'focus|OvQRobotCommandDialog>Send' >/dev/null || echo "w: no Send button" >&2
      sleep 0.6
      t_press=$(now)
      if [ "$key" = ctrl+s ]; then
        xdotool keydown ctrl s
        sleep 2.5
        xdotool keyup s ctrl
      else
        xdotool keydown "$key"
        sleep 2.5
        xdotool keyup "$key"
      fi
      sleep 1.5
      sent=$(commands_since "$out/$name-commands.log" "$t_press" "$(now)" wander)
      echo "w $key run $run: commands sent (wander) by one held press: $sent" >>"$dialog_sends"
      # A box that a send left goes.
      for _ in 1 2 3; do
        [ "$(open_boxes "$name" "$t_press" MessageBox)" -gt 0 ] || break
        xdotool key Escape
        sleep 0.5
      done
    done
  done
  stop_run "$name"
fi

summary_w() {
  sum_up "$dialog_sends" '{ s = $0; sub(/.*one held press: /, "", s); sum[$2] += s; ++n[$2]; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END { printf "w: commands sent by one held press:"; for (i = 1; i <= k; ++i) printf "%s %s %d in %d", (i > 1 ? "," : ""), order[i], sum[order[i]], n[order[i]]; printf "\n" }'
}
