# shellcheck shell=bash
#   j  two robots whose servers have a user table (the Robot Login box
#      waits for the operator's password) lost at once with "Always attempt
#      to reconnect" ticked (in the client's settings before it starts);
#      the operator answers each Robot Login box that shows with the
#      password and Return: the robots never offered back (no box named
#      them when the operator answered it) and those not back (no login to
#      their server after the loss; the robot list's rows at the end too)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# j: a client of its own for each run, two robots asking for a password.
reconnects="$out/reconnects.txt"
: >"$reconnects"

if [[ $scenarios == *j* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    name="password-$run"
    start_servers "$name" --count 2 --map --full --user "$j_user" --password "$j_password"
    always_reconnect "$name"
    open_client "$name" "$j_user" "$j_password"
    sleep 1
    rows_before=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
    t_lose=$(now)
    printf 'lose 0\nlose 1\n' >&"$server_fd"
    # The operator answers each Robot Login box as it shows, until none has
    # shown for 12 s (40 s at most).
    answered=0
    : >"$work/$name-answers"
    last_action=$(now)
    while awk -v a="$last_action" -v b="$t_lose" -v t="$(now)" 'BEGIN { exit !(t - a < 12 && t - b < 40) }'; do
      kill -0 "$client_pid" 2>/dev/null || break
      boxes=$(boxes_since "$name" "$t_lose" shown CorvanRobotLoginDialog | wc -l)
      if [ "$boxes" -gt "$answered" ]; then
        sleep 0.6
        xdotool type --delay 40 "$j_password"
        echo "$(now)" >>"$work/$name-answers"
        xdotool key Return
        answered=$((answered + 1))
        last_action=$(now)
      fi
      sleep 0.2
    done
    rows_after=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
    servers_line=""
    index=0
    for server in ${server_list//,/ }; do
      # Offered: a box named it when the operator answered (a box may be
      # given another server while it waits).
      offered=$(awk -v t="$t_lose" -v s="$server" -v answers="$work/$name-answers" '
        BEGIN { while ((getline a < answers) > 0) at[++n] = a + 0 }
        ($1 == "shown:" || $1 == "server:") && $2 + 0 >= t && $3 == "CorvanRobotLoginDialog" {
          named = ($1 == "shown:") ? $0 : $4
          if ($1 == "shown:") { sub(/^[^|]*\| /, "", named); sub(/ \|.*/, "", named) }
          change[++m] = $2 + 0; text[m] = named
        }
        END {
          for (i = 1; i <= n; ++i) {
            current = ""
            for (j = 1; j <= m && change[j] <= at[i]; ++j) current = text[j]
            if (current == s) found = 1
          }
          print found ? "yes" : "no"
        }' "$out/$name-report.txt")
      named=no
      boxes_since "$name" "$t_lose" shown CorvanRobotLoginDialog | grep -qF "| $server |" && named=yes
      back=$(awk -v t="$t_lose" -v s="$index" '$1 + 0 > t && $2 == s { found = 1 } END { print found ? "yes" : "no" }' "$out/$name-commands.log")
      servers_line+=" robot $index ($server) offered: $offered (a box shown naming it: $named), back: $back;"
      index=$((index + 1))
    done
    alive=yes
    kill -0 "$client_pid" 2>/dev/null || alive=no
    echo "j run $run: login boxes answered: $answered;$servers_line robot list rows before the loss: ${rows_before:--}, at the end: ${rows_after:--}; program running: $alive" >>"$reconnects"
    end_client
    stop_servers
  done
  stop_load
fi

summary_j() {
  sum_up "$reconnects" '{ robots += gsub(/offered: /, "&"); unoffered += gsub(/offered: no/, "&"); gone += gsub(/back: no/, "&") }
      END { printf "j: %d of %d robots not offered back (no login box named them when answered), %d of %d not back\n", unoffered, robots, gone, robots }'
}
