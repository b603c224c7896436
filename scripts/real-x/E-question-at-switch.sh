# shellcheck shell=bash
#   E  three robots that put up question boxes (pop-ups): a question from
#      the second row's robot, which arrives while the first row's robot is
#      shown ("other", even switches) or while its own robot is shown and
#      the first row is clicked after it ("own", odd switches); then the
#      second row clicked: whether the question's box is on screen (mapped and
#      viewable, as the X server has it) 1.5 s after the switch and 8 s
#      after it, then Yes clicked in it: the answer ("popupClicked") each
#      robot received. SWITCHES (4) switches in each client
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# E: a client of its own for each run.
questions="$out/questions.txt"
: >"$questions"
question_switches=${SWITCHES:-4}

# question_on_screen <pid> <text>: "yes" when a window of the client that
# shows the question is viewable.
question_on_screen() {
  local id state
  for id in $(xdotool search --onlyvisible --pid "$1" --name 'Robot question' 2>/dev/null); do
    state=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')
    [ "$state" = IsViewable ] && { echo yes; return; }
  done
  echo no
}

if [[ $scenarios == *E* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="question-$run"
    start_servers "$name" --count 3 --map --full --popups
    log_current_robot "$name"
    open_answered "$name"
    row0=$(target "$name" 'row 0')
    row1=$(target "$name" 'row 1')
    asking_robot=$(sed -n 's/^list: [0-9.]* [0-9]* //p' "$out/$name-report.txt" | tail -n 1 | cut -d' ' -f2)
    asking=$(server_index "$asking_robot")
    for ((k = 1; k <= question_switches; ++k)); do
      # "own" on odd switches: the question arrives while its robot is
      # shown, and the operator switches away before the switch back.
      when=other
      [ $((k % 2)) = 1 ] && when=own
      if [ "$when" = own ]; then
        # shellcheck disable=SC2086
        xdotool mousemove $row1 click 1
        sleep 1.2
      else
        # shellcheck disable=SC2086
        xdotool mousemove $row0 click 1
        sleep 1.2
      fi
      t_ask=$(now)
      echo "popup ${asking:-1} Question $k of run $run: carry on?" >&"$server_fd"
      wait_shown "$name" "$t_ask" . "Question $k of run" 5 || true
      sleep 1
      if [ "$when" = own ]; then
        # shellcheck disable=SC2086
        xdotool mousemove $row0 click 1
        sleep 1.5
      fi
      t_switch=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $row1 click 1
      sleep 1.5
      at_switch=$(question_on_screen "$client_pid")
      later=$at_switch
      if [ "$at_switch" = no ]; then
        sleep 6.5
        later=$(question_on_screen "$client_pid")
      fi
      t_answer=$(now)
      ask "$name" "answer|Question $k of run|Yes" >/dev/null || true
      sleep 1
      answers=""
      for s in 0 1 2; do answers+=" robot $s: $(commands_to "$out/$name-commands.log" "$t_answer" "$s" popupClicked);"; done
      echo "E run $run switch $k: robot ${asking:--} asked while the $when robot was shown; its box on screen 1.5 s after the switch: $at_switch, 8 s after it: $later; the answers received:$answers" >>"$questions"
    done
    stop_client "$name"
    stop_servers
  done
  stop_load
fi

summary_E() {
  sum_up "$questions" '
      { w = ($0 ~ /while the own robot/) ? "own" : "other"; ++n[w]; if ($0 ~ /after the switch: no/) ++hidden[w]; if ($0 ~ /8 s after it: no/) ++still[w] }
      END {
        for (i = 1; i <= 2; ++i) {
          w = (i == 1 ? "own" : "other")
          if (n[w] > 0) printf "E: a question box waiting for a robot (it asked while the %s robot was shown) was not on screen after a switch to it in %d of %d switches (still hidden 8 s on in %d)\n", w, hidden[w], n[w], still[w]
        }
      }'
}
