# shellcheck shell=bash
#   z  two robots serving a configuration; the current robot's Port
#      edited in Robot Configuration, the other robot lost, Quit clicked
#      in its lost-connection box, Cancel at the question "... save the
#      changes ...": whether the program stayed, whether the editor was
#      hidden, the client's windows on screen (the X server's) before the
#      loss and after the Cancel; then Robot Configuration from the menu
#      again, OK (its idle box answered OK):
#      the setConfig commands to the robot edited; then the window closed
#      as a window manager closes it: whether it asked about edits and
#      whether the program ended
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# z: a client of its own for each run; two robots serving a
# configuration, the current one's Port edited, the other lost, Quit in its
# box and Cancel at the editor's question; then the editor from the menu
# again and its OK, then the window closed.
quit_cancels="$out/quit-cancels.txt"
: >"$quit_cancels"
if [[ $scenarios == *z* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="quit-cancel-$run"
    open_config_pair "$name"
    edited=$(current_index "$name")
    other=$((1 - ${edited:-0}))
    t_start=$(now)
    edit_port_or_end "$name" "z run $run: the editor or its Port did not show" "$quit_cancels" || continue
    # The client's windows on screen (the main window, the editor) as the
    # X server has them.
    windows_before=$(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null | wc -l)
    t_lose=$(now)
    echo "lose $other" >&"$server_fd"
    lost_box=no
    wait_shown "$name" "$t_lose" . 'disconnected' 10 && lost_box=yes
    sleep 0.5
    t_quit=$(now)
    ask "$name" 'answer|disconnected|Quit' >/dev/null || true
    asked=no
    wait_shown "$name" "$t_quit" . 'save the changes' 10 && asked=yes
    sleep 0.6
    ask "$name" 'answer|save the changes|Cancel' >/dev/null || true
    sleep 1.5
    if ! kill -0 "$client_pid" 2>/dev/null; then
      echo "z run $run: robot ${edited:--} edited, robot $other lost; its box: $lost_box; the question: $asked; Cancel kept the program: no" >>"$quit_cancels"
      end_client
      stop_servers
      continue
    fi
    editor_hidden=$(boxes_since "$name" "$t_quit" hidden OvQConfigDialog | wc -l)
    windows_after=$(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null | wc -l)
    titles_after=$(for id in $(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null); do xdotool getwindowname "$id" 2>/dev/null; done | paste -sd/ -)
    # The editor from the menu again, and its OK.
    t_again=$(now)
    ask "$name" 'trigger|Robot &Configuration' >/dev/null || true
    sleep 1
    t_ok=$(now)
    ask "$name" 'click|OvQConfigDialog>OK' >/dev/null || true
    if wait_shown "$name" "$t_ok" . 'when it is idle' 5; then
      sleep 0.5
      ask "$name" 'answer|when it is idle|OK' >/dev/null || true
    fi
    sleep 2
    ok_sent=$(awk -v t="$t_again" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
    # The window closed as a window manager closes it.
    t_close=$(now)
    close_window "$client_pid" || true
    close_asked=no
    if wait_shown "$name" "$t_close" . 'save the changes' 4; then
      close_asked=yes
      ask "$name" 'answer|save the changes|No' >/dev/null || true
    fi
    ended=no
    wait_gone 10 && ended=yes
    to_edited=$(awk -v t="$t_start" -v s="${edited:-0}" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
    to_other=$(awk -v t="$t_start" -v s="$other" '$1 + 0 >= t && $3 == "setConfig" && $2 == s { ++n } END { print n + 0 }' "$out/$name-commands.log")
    echo "z run $run: robot ${edited:--} edited, robot $other lost; its box: $lost_box; the question: $asked; Cancel kept the program: yes; hidden by the cancelled quit: editor $editor_hidden, windows on screen before the loss $windows_before, after the Cancel $windows_after ($titles_after); the editor's OK again sent setConfig to the robot edited: $ok_sent; the window close asked: $close_asked, the program ended: $ended; setConfig in all to the robot edited: $to_edited, to the lost robot: $to_other" >>"$quit_cancels"
    end_client
    stop_servers
  done
  stop_load
fi

summary_z() {
  sum_up "$quit_cancels" '
      { ++n; if ($0 ~ /kept the program: no/) { ++ended; next } e = $0; sub(/.*hidden by the cancelled quit: editor /, "", e); if (e + 0 > 0) ++hidden
        k = $0; sub(/.*OK again sent setConfig to the robot edited: /, "", k); if (k + 0 == 0) ++unsent }
      END { printf "z: %d of %d quits cancelled from a lost box ended the program; the editor hidden in %d; its OK sent nothing in %d\n", ended, n, hidden, unsent }'
}
