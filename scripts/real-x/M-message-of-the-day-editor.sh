# shellcheck shell=bash
#   M  a robot that accepts "setMOTD" (its message of the day empty at
#      first); Tools > Messages > Robot Message of the Day opened and a
#      text typed into it, then: "close" the editor's title-bar close
#      (WM_DELETE_WINDOW); "minimise" the main window minimised and
#      restored, then the editor's OK; "quit" Robot > Quit with the text
#      unsaved; "closemain" the main window's close (WM_DELETE_WINDOW)
#      likewise; the check "ok" its OK at once: the questions asked (a box
#      saying the message was modified; answered Cancel for "quit", Yes
#      otherwise), the "setMOTD" the robot received, and for "quit"
#      whether the program ended
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# M: a client of its own for each run and way.
motd_edits="$out/motd-edits.txt"
: >"$motd_edits"
motd_ways=${MOTD_WAYS:-"close minimise quit closemain ok"}
if [[ $scenarios == *M* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in $motd_ways; do
      name="motd-$way-$run"
      start_servers "$name" --count 1 --map --full --motd ""
      open_answered "$name"
      t_open=$(now)
      if ! ask "$name" 'trigger|Robot Message of the Day' >/dev/null ||
        ! wait_shown "$name" "$t_open" OvQMessageOfTheDayDialog . 5; then
        echo "M $way run $run: no message of the day editor" >>"$motd_edits"
        stop_client "$name"
        stop_servers
        continue
      fi
      sleep 0.8
      ask "$name" 'focus|textEdit' >/dev/null || true
      sleep 0.3
      xdotool type --delay 30 "Lift out of order until noon"
      sleep 0.6
      t_way=$(now)
      case $way in
      close)
        editor=$(xdotool search --onlyvisible --pid "$client_pid" --name 'Message of the' 2>/dev/null | tail -n 1)
        [ -n "$editor" ] && close_window_id "$editor"
        ;;
      minimise)
        main=$(top_window "$client_pid" | cut -d' ' -f1)
        xdotool windowminimize "$main"
        sleep 1.5
        xdotool windowactivate "$main" 2>/dev/null || xdotool windowmap "$main"
        sleep 1.5
        ask "$name" 'click|OvQMessageOfTheDayDialog>okButton' >/dev/null || true
        ;;
      quit) ask "$name" 'trigger|&Quit' >/dev/null || true ;;
      closemain) close_window "$client_pid" || true ;;
      ok) ask "$name" 'click|OvQMessageOfTheDayDialog>okButton' >/dev/null || true ;;
      esac
      asked=no
      if wait_shown "$name" "$t_way" . 'modified' 4; then
        asked=yes
        sleep 0.5
        if [ "$way" = quit ] || [ "$way" = closemain ]; then
          ask "$name" 'answer|modified|Cancel' >/dev/null || true
        else
          ask "$name" 'answer|modified|Yes' >/dev/null || true
        fi
      fi
      sleep 2
      running=yes
      kill -0 "$client_pid" 2>/dev/null || running=no
      sent=$(commands_to "$out/$name-commands.log" "$t_open" 0 setMOTD)
      echo "M $way run $run: asked: $asked; setMOTD received: $sent; the program running after: $running" >>"$motd_edits"
      end_client
      stop_servers
    done
  done
  stop_load
fi

summary_M() {
  sum_up "$motd_edits" '
      / no message / { ++absent; next }
      { ++n[$2]; if ($0 ~ /asked: yes/) ++asked[$2]; s = $0; sub(/.*setMOTD received: /, "", s); if (s + 0 > 0) ++sent[$2]; if ($0 ~ /running after: no/) ++ended[$2]; if (!($2 in seen)) { seen[$2] = 1; order[++k] = $2 } }
      END {
        printf "M: the message of the day editor with unsaved text"
        for (i = 1; i <= k; ++i) printf "%s %s: asked %d of %d, setMOTD sent %d, the program ended %d", (i > 1 ? ";" : ":"), order[i], asked[order[i]], n[order[i]], sent[order[i]], ended[order[i]]
        if (absent > 0) printf "; %d runs without the editor", absent
        printf "\n"
      }'
}
