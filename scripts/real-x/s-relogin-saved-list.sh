# shellcheck shell=bash
#   s  three robots with a password from a list typed into the splash; one
#      lost, its box answered Re-Connect, the password typed into the Robot
#      Login box; the window closed, then the next start (the same
#      settings, Connect pressed with the splash as it is): whether its
#      splash held the whole list, and the robots it connected
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# s: a client of its own for each run, three robots with a password from a
# list typed into the splash; one lost, Re-Connect answered, the password
# typed into the Robot Login box. Then the window closes, and the next
# start's splash shows the servers it saved (Connect pressed as it is):
# whether that is the whole list, and how many robots it connected.
relogins="$out/relogins.txt"
: >"$relogins"
if [[ $scenarios == *s* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="relogin-$run"
    start_servers "$name" --count 3 --map --full --user "$j_user" --password "$j_password"
    full_list=$server_list
    open_answered "$name" "$j_user" "$j_password"
    sleep 1
    lost=$((run % 3))
    t_lose=$(now)
    echo "lose $lost" >&"$server_fd"
    box=no
    wait_shown "$name" "$t_lose" . 'disconnected' 10 && box=yes
    sleep 0.5
    ask "$name" 'answer|disconnected|Re-Connect' >/dev/null || true
    login=no
    if wait_shown "$name" "$t_lose" CorvanRobotLoginDialog . 10; then
      login=yes
      sleep 0.8
      xdotool type --delay 40 "$j_password"
      xdotool key Return
    fi
    back=no
    for _ in $(seq 100); do
      awk -v t="$t_lose" -v s="$lost" '$1 + 0 > t + 0.3 && $2 == s { found = 1 } END { exit !found }' "$out/$name-commands.log" && { back=yes; break; }
      sleep 0.1
    done
    sleep 1
    stop_client "$name"
    # The next start, the splash as it is, Connect pressed.
    client_settings=$name
    t_next=$(now)
    start_client "$name-next" "" "$j_user" "$j_password"
    client_settings=""
    wait_report "$name-next" '^ready' 40 && sleep 2
    next_rows=$(awk -v t="$t_next" '$1 + 0 > t && !seen[$2]++ { ++n } END { print n + 0 }' "$out/$name-commands.log")
    shown_list=$(sed -n 's/^connect: //p' "$out/$name-next-report.txt" | head -n 1)
    end_client
    same=no
    [ "$(echo "$shown_list" | tr -d ' ' | tr , '\n' | sort | paste -sd, -)" = "$(echo "$full_list" | tr , '\n' | sort | paste -sd, -)" ] && same=yes
    echo "s run $run: robot $lost lost (box: $box, login box: $login, back: $back); the next start's splash: ${shown_list:-(empty)}; the whole list: $same; robots it connected: ${next_rows:--} of 3" >>"$relogins"
    stop_servers
  done
  stop_load
fi

summary_s() {
  sum_up "$relogins" '{ ++n; if ($0 ~ /the whole list: no/) ++lost; if ($0 ~ /back: yes/) ++back }
      END { printf "s: %d of %d reconnects through the Robot Login box lost the saved list (the robot back in %d)\n", lost, n, back }'
}
