# shellcheck shell=bash
#   l  Tab, then Shift+Tab, pressed 14 times in the robot list (the first
#      row clicked): how many presses changed the current robot (the
#      client's log; one change a press at most, and whether it changed
#      with no key down after them, as in k) and whether the focus left
#      the list (the operator's focus lines); then Tab from the list until Stop All has the focus
#      (60 presses at most) and Space there: whether Tab reached it and
#      its question showed (answered No with Escape); the same from the
#      map with Shift+Tab as the check that the way is seen
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# l: a client of its own; Tab and Shift+Tab pressed in the robot list, and
# Tab on from the list to Stop All, N times each.
tabs="$out/tabs.txt"
: >"$tabs"
tab_presses=${TAB_PRESSES:-14}

# reach_stop_all <name> <point> <key> <what>: clicks the point and presses
# the key until Stop All has had the focus (60 times at most); Space there
# asks Stop All's question, which Escape answers No. A line in tabs.txt.
reach_stop_all() {
  local name=$1 point=$2 key=$3 what=$4 t_first reached="" question="-" t_space i
  # shellcheck disable=SC2086
  xdotool mousemove $point click 1
  sleep 0.6
  t_first=$(now)
  for ((i = 1; i <= 60; ++i)); do
    xdotool key "$key"
    sleep 0.5
    if focus_path "$name" "$t_first" | grep -q 'Stop All'; then
      reached=$i
      break
    fi
  done
  if [ -n "$reached" ]; then
    sleep 0.3
    if focus_now "$name" | grep -q 'Stop All$'; then
      t_space=$(now)
      xdotool key space
      question=no
      for _ in $(seq 50); do
        if boxes_since "$name" "$t_space" shown MessageBox | grep -q 'robots?'; then question=yes; break; fi
        sleep 0.1
      done
      [ "$question" = yes ] && xdotool key Escape
      sleep 0.8
    else
      question="not asked (the focus went on past Stop All to $(focus_now "$name"))"
    fi
  fi
  local result="no (60 presses)"
  [ -n "$reached" ] && result="yes, at press $reached"
  echo "l $what reached Stop All: $result; Space there asked Stop All's question: $question; the focus's way: $(focus_path "$name" "$t_first" | cut -c1-400)" >>"$tabs"
}
if [[ $scenarios == *l* ]]; then
  name=tab
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  open_client "$name"
  row0=$(target "$name" 'row 0')
  map=$(target "$name" map)
  [ -n "$row0" ] && [ -n "$map" ] || fail "the operator named no robot list row or map ($name)"
  start_load
  for ((run = 0; run < runs; ++run)); do
    for key in Tab shift+Tab; do
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 0.6
      before=$(current_robot "$name")
      changes=$(current_changes "$name")
      t_first=$(now)
      for ((i = 0; i < tab_presses; ++i)); do
        xdotool key "$key"
        sleep 0.4
      done
      sleep 1
      after=$(current_robot "$name")
      moves=$(($(current_changes "$name") - changes))
      # No key is down now: the current robot must stay as it is.
      quiet=$(current_changes "$name")
      sleep 0.6
      quiet=$(($(current_changes "$name") - quiet))
      left=$(awk -v t="$t_first" '$1 == "focus:" && $2 + 0 >= t && $3 != "CorvanRobotList" { found = 1 } END { print found ? "yes" : "no" }' "$out/$name-report.txt")
      echo "l $key run $run: $tab_presses presses, changes of the current robot: $moves (${before:--} -> ${after:--}), with no key down after them: $quiet; the focus left the list: $left, at the end on: $(focus_now "$name"); its way: $(focus_path "$name" "$t_first" | cut -c1-400)" >>"$tabs"
    done
    reach_stop_all "$name" "$row0" Tab "stop-all run $run: Tab from the list"
    # The check itself: Shift+Tab from the map comes to Stop All.
    reach_stop_all "$name" "$map" shift+Tab "stop-all control run $run: Shift+Tab from the map"
  done
  stop_run "$name"
fi

summary_l() {
  sum_up "$tabs" '
      function number(text, word) { sub(".*" word, "", text); return text + 0 }
      $2 == "Tab" || $2 == "shift+Tab" {
        # A press changes the current robot once at most.
        pressed = number($0, "run [0-9]+: "); changed = number($0, "current robot: ")
        ++runs[$2]; presses[$2] += pressed; changes[$2] += (changed < pressed ? changed : pressed)
        if ($0 ~ /the focus left the list: yes/) ++left[$2]
        if ($0 !~ /no key down after them: 0;/) ++unsettled[$2]
      }
      $2 == "stop-all" && $3 == "run" { ++stopRuns; if ($0 ~ /reached Stop All: yes/) ++reached; if ($0 ~ /question: yes/) ++asked }
      $2 == "stop-all" && $3 == "control" { ++controls; if ($0 ~ /question: yes/) ++controlAsked }
      END {
        for (k = 1; k <= 2; ++k) {
          key = (k == 1 ? "Tab" : "shift+Tab")
          if (runs[key] > 0)
            printf "l: %s: %d of %d presses changed the current robot; the focus left the list in %d of %d runs; the current robot changed with no key down after the presses in %d\n", key, changes[key], presses[key], left[key], runs[key], unsettled[key]
        }
        if (stopRuns > 0)
          printf "l: Tab from the list reached Stop All in %d of %d runs (its question asked in %d); the check, Shift+Tab from the map, asked it in %d of %d\n", reached, stopRuns, asked, controlAsked, controls
      }'
}
