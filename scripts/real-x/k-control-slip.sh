# shellcheck shell=bash
#   k  the robot list's lower row clicked (its robot current), Control+Up
#      held 1 s, then a slip of Control while Up stays down 1.5 s more:
#      Control let go ("release"), let go for 0.15, 0.3 or 0.6 s and
#      pressed again ("gap0.15" ...), or Shift pressed as well ("shift");
#      then Up let go, and Control+Up pressed anew and held 1 s: whether
#      the new press drove another robot than the one driven before the
#      slip (the servers' command logs) and how often the current robot
#      changed in the slip (the client's log: "new current robot is ..."
#      lines), and whether it changed in the second after the new press
#      with no key down (when it does, the robots flip by themselves and
#      the counts are not the slip's). Then, once a run, a bare Up pressed
#      anew in the lower row: whether it moved the selection, as it must
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# k: a client of its own; each slip of Control in turn, N times, from the
# list's lower row.
slips="$out/slips.txt"
: >"$slips"
slip_variants=${SLIP_VARIANTS:-"release gap0.15 gap0.3 gap0.6 shift"}
if [[ $scenarios == *k* ]]; then
  name=slip
  start_servers "$name" --count "$robot_count" --map --full
  log_current_robot "$name"
  open_client "$name"
  lower=$(target "$name" "row $((robot_count - 1))")
  [ -n "$lower" ] || fail "the operator named no lower row of the robot list ($name)"
  start_load
  for ((run = 0; run < runs; ++run)); do
    for variant in $slip_variants; do
      # shellcheck disable=SC2086
      xdotool mousemove $lower click 1
      sleep 0.6
      before=$(current_robot "$name")
      changes=$(current_changes "$name")
      t_press=$(now)
      xdotool keydown ctrl Up
      sleep 1
      case $variant in
      shift)
        xdotool keydown shift
        t_slip=$(now)
        sleep 1.5
        xdotool keyup Up
        xdotool keyup shift ctrl
        ;;
      gap*)
        gap=${variant#gap}
        xdotool keyup ctrl
        t_slip=$(now)
        sleep "$gap"
        xdotool keydown ctrl
        sleep "$(awk -v g="$gap" 'BEGIN { print 1.5 - g }')"
        xdotool keyup Up
        xdotool keyup ctrl
        ;;
      *)
        xdotool keyup ctrl
        t_slip=$(now)
        sleep 1.5
        xdotool keyup Up
        ;;
      esac
      # The list settles; then Control and Up pressed anew, held 1 s.
      sleep 1
      after=$(current_robot "$name")
      moves=$(($(current_changes "$name") - changes))
      driven=$(first_drive "$out/$name-commands.log" "$t_press" "$t_slip")
      t_again=$(now)
      xdotool keydown ctrl Up
      sleep 1
      xdotool keyup Up ctrl
      t_again_up=$(now)
      # No key is down now: the current robot must stay as it is.
      sleep 0.4
      quiet=$(current_changes "$name")
      sleep 0.6
      quiet=$(($(current_changes "$name") - quiet))
      again=$(drive_servers "$out/$name-commands.log" "$t_again" "$t_again_up")
      if [ -z "$driven" ]; then
        verdict="unknown (no drive before the slip)"
      elif [ -z "$again" ]; then
        verdict="none (no robot drove)"
      elif [ "$again" = "$driven" ]; then
        verdict="the same robot"
      else
        verdict="another robot"
      fi
      [ "$before" = "$after" ] && kept=kept || kept=changed
      echo "k $variant run $run: robot ${driven:--} driven before the slip, current: ${before:--}; changes of the current robot in the slip: $moves, current after: ${after:--} ($kept); with no key down after the new press: $quiet; the new Control+Up drove robot ${again:--}: $verdict" >>"$slips"
    done
    # A bare Up, pressed anew, moves the selection.
    # shellcheck disable=SC2086
    xdotool mousemove $lower click 1
    sleep 0.6
    before=$(current_robot "$name")
    changes=$(current_changes "$name")
    xdotool key Up
    sleep 1
    after=$(current_robot "$name")
    echo "k bare-up run $run: changes of the current robot: $(($(current_changes "$name") - changes)) (${before:--} -> ${after:--})" >>"$slips"
  done
  stop_run "$name"
fi

summary_k() {
  sum_up "$slips" '
      $2 == "bare-up" { ++bare; if ($0 !~ /current robot: 0 /) ++moved; if ($0 ~ /current robot: 1 /) ++once; next }
      {
        ++n; ++variants[$2]
        if ($0 ~ /: another robot$/) { ++other; ++strayed[$2] }
        if ($0 ~ /: none \(no robot drove\)$/) ++none
        if ($0 ~ /unknown \(no drive before the slip\)$/) ++unknown
        if ($0 ~ /\(changed\)/) ++changed
        if ($0 !~ /no key down after the new press: 0;/) ++unsettled
        if (!(($2) in order)) { order[$2] = ++kinds; kind[kinds] = $2 }
      }
      END {
        if (n > 0) {
          printf "k: %d of %d re-presses drove another robot than the one driven before the slip (", other, n
          for (i = 1; i <= kinds; ++i) printf "%s%s %d of %d", (i > 1 ? ", " : ""), kind[i], strayed[kind[i]], variants[kind[i]]
          printf "); %d drove none, %d had no drive before the slip; the current robot changed in %d of %d slips", none, unknown, changed, n
          printf "; it changed with no key down in %d of %d (then the counts above are not the slip'"'"'s)\n", unsettled, n
        }
        if (bare > 0) printf "k: a bare Up pressed anew moved the selection in %d of %d (by one row in %d)\n", moved, bare, once
      }'
}
