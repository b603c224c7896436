# shellcheck shell=bash
#   J  a joystick (a named pipe the client reads as its first joystick
#      device, played from here): the current robot's row clicked, the
#      trigger and the stick held forward, then that robot's link broken
#      with the stick still held 2.5 s; "always" with "Always attempt to
#      reconnect" ticked (no box), "ok" with its lost box answered OK 1 s
#      after the loss: the drives (non-zero) each other robot received
#      after the loss, with no new press; the check: drives to the robot
#      driven before the loss
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# J: a client of its own for each run and way.
joysticks="$out/joysticks.txt"
: >"$joysticks"
joystick_ways=${JOYSTICK_WAYS:-"always ok"}

# joy <fd> <type> <number> <value>...: event records (struct js_event) into
# the joystick's pipe: type 1 a button, 2 an axis (forward is negative),
# with 128 added for the state the device reports as it opens.
joy() {
  python3 - "$@" <<'PY'
import os, struct, sys, time
fd = int(sys.argv[1])
args = sys.argv[2:]
stamp = int(time.monotonic() * 1000) & 0xffffffff
for i in range(0, len(args), 3):
    kind, number, value = int(args[i]), int(args[i + 1]), int(args[i + 2])
    os.write(fd, struct.pack("<IhBB", stamp, value, kind, number))
PY
}

if [[ $scenarios == *J* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for way in $joystick_ways; do
      name="joystick-$way-$run"
      mkfifo "$work/$name-js"
      exec {joy_fd}<>"$work/$name-js"
      # The device's state as it opens: three axes centred, six buttons up.
      joy "$joy_fd" 130 0 0 130 1 0 130 2 0 129 0 0 129 1 0 129 2 0 129 3 0 129 4 0 129 5 0
      start_servers "$name" --count 3 --map --full
      log_current_robot "$name"
      [ "$way" = always ] && always_reconnect "$name"
      client_env=(TOLVANE_DRIVER_JOYSTICK="$work/$name-js")
      open_client "$name"
      client_env=()
      row0=$(target "$name" 'row 0')
      # shellcheck disable=SC2086
      xdotool mousemove $row0 click 1
      sleep 1
      driven=$(current_index "$name")
      t_press=$(now)
      # The trigger (button 1) and the stick forward.
      joy "$joy_fd" 1 0 1 2 1 -32767
      sleep 1
      t_lose=$(now)
      before=$(awk -v t0="$t_press" -v t1="$t_lose" -v s="${driven:--1}" "$awk_drives"'
        $1 + 0 >= t0 && $1 + 0 <= t1 && $2 == s && isNonZero() { ++n } END { print n + 0 }' "$out/$name-commands.log")
      echo "lose ${driven:-0}" >&"$server_fd"
      if [ "$way" = ok ]; then
        wait_shown "$name" "$t_lose" . 'disconnected' 10 || true
        sleep 1
        ask "$name" 'answer|disconnected|OK' >/dev/null || true
      fi
      sleep 2.5
      t_release=$(now)
      joy "$joy_fd" 1 0 0 2 1 0
      sleep 1
      # Non-zero drives to the robots not driven before, after the loss.
      others=$(awk -v t0="$t_lose" -v t1="$t_release" -v s="${driven:--1}" "$awk_drives"'
        $1 + 0 >= t0 && $1 + 0 <= t1 && $2 != s && isNonZero() { ++n[$2]; if (!first[$2]) first[$2] = sprintf("%.2f", $1 - t0); line[$2] = $3 " " $4 " " $5 " " $6 }
        END { for (r in n) printf "%srobot %s: %d (the first %s s after the loss, the last %s)", sep, r, n[r], first[r], line[r]; sep = "; " }' \
        "$out/$name-commands.log")
      echo "J $way run $run: robot ${driven:--} driven before the loss with $before drives; drives to another robot after the loss with no new press: ${others:-none}; current after: $(current_robot "$name")" >>"$joysticks"
      stop_client "$name"
      stop_servers
      exec {joy_fd}>&-
    done
  done
  stop_load
fi

summary_J() {
  sum_up "$joysticks" '{ ++n; if ($0 !~ /no new press: none;/) ++strayed; if ($0 ~ /with 0 drives;/) ++nodrive }
      END { printf "J: a joystick held through the current robot'"'"'s loss drove another robot in %d of %d runs (%d runs had no drive before the loss)\n", strayed, n, nodrive }'
}
