# shellcheck shell=bash
#   i  the drive palette's forward arrow held down with the mouse, then
#      Robot > Quit from the keyboard (Alt+R, Q) or, in runs of their own,
#      the main window closed as a window manager closes it
#      (WM_DELETE_WINDOW), the mouse button let go 0.3 s after: whether
#      the driven robot's last drive or stop before the program let it go
#      was a stop, and the ASSERT lines the client printed
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# i: a client of its own for each run; each way (Quit from the menu, the
# window manager's close) runs N times.
drive_quits="$out/drive-quits.txt"
: >"$drive_quits"
if [[ $scenarios == *i* ]]; then
  start_load
  for way in quit close; do
    for ((run = 0; run < runs; ++run)); do
      name="$way-$run"
      start_servers "$name" --count "$robot_count" --map --full
      open_client "$name"
      arrow=$(target "$name" paletteup)
      [ -n "$arrow" ] || fail "the operator named no drive palette arrow ($name)"
      t_press=$(now)
      # shellcheck disable=SC2086
      xdotool mousemove $arrow mousedown 1
      sleep 1.5
      t_quit=$(now)
      if [ "$way" = quit ]; then
        xdotool key alt+r
        sleep 0.4
        xdotool key q
      else
        close_window "$client_pid" || echo "i: no window to close ($name)" >&2
      fi
      # The operator lets the button go right after: the program may still
      # be on its way out.
      sleep 0.3
      at_release=gone
      kill -0 "$client_pid" 2>/dev/null && at_release=running
      xdotool mouseup 1
      if wait_gone 15; then
        ended="ended (exit $client_status)"
      else
        ended="still running"
        end_client
      fi
      driven=$(driven_server "$out/$name-commands.log" "$t_press")
      if [ -z "$driven" ]; then
        last="none"
        stopped="no drive"
      else
        # The driven robot's last drive or stop, the program gone.
        last=$(awk -v s="$driven" "$awk_drives"'
          $2 == s && (isDrive($3) || $3 == "stop") { line = $0; halt = isHalt() }
          END { $0 = line; $1 = ""; $2 = ""; sub(/^ +/, ""); print $0 (halt ? " (a stop)" : " (no stop)") }' "$out/$name-commands.log")
        case $last in *"(a stop)") stopped=yes ;; *) stopped=no ;; esac
      fi
      asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
      assert_lines=$(grep -o 'ASSERT.*' "$out/$name-client.log" | sort | uniq -c | sed 's/^ *//' | paste -sd';' - || true)
      echo "i $way run $run: the program $ended ($at_release at the button's release), robot ${driven:--} last got: $last; stopped: $stopped; ASSERT lines: $asserts${assert_lines:+ ($assert_lines)}" >>"$drive_quits"
      stop_servers
    done
  done
  stop_load
fi

summary_i() {
  sum_up "$drive_quits" '{ ++n; if ($0 ~ /stopped: no;/) ++left; if ($0 !~ /ASSERT lines: 0$/) ++asserting; if ($0 ~ /still running/) ++running }
      END { printf "i: %d of %d quits left the driven robot without a stop before its disconnect; %d printed ASSERT lines; %d did not end the program\n", left, n, asserting, running }'
}
