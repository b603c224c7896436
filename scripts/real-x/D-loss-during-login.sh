# shellcheck shell=bash
#   D  four robots, each answering its login 5 s late; robot 0's link
#      breaks 2 s after its login arrived (the splash still connecting),
#      with "Always attempt to reconnect" ticked ("always", in the client's
#      settings before it starts) and without ("ask"): whether anything
#      names it (as t), whether a Robot Login box offered it again (the
#      operator logged in with a password; the box is answered with it and
#      Return), the logins its server got after the loss (the reconnect's:
#      one with the tick, none without), the window's rows 20 s after it
#      opened (or once they are four), the ASSERT lines
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# D: a client of its own for each run and choice, four robots each
# answering its login 5 s late; robot 0 lost 2 s into its login while the
# splash connects the others, "Always attempt to reconnect" ticked or not.
# Whether anything names it, the logins its server got after the loss (the
# command "2"), the window's rows, the ASSERT lines.
login_losses="$out/login-losses.txt"
: >"$login_losses"
if [[ $scenarios == *D* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for choice in always ask; do
      name="loginloss-$choice-$run"
      start_servers "$name" --count 4 --map --full --login-delay 5000
      lost_server=$(echo "$server_list" | cut -d, -f1)
      port=${lost_server##*:}
      [ "$choice" = always ] && always_reconnect "$name"
      start_client "$name" "$server_list"
      wait_report "$name" '^connect:' 60 || fail "the splash did not connect ($name)"
      # Robot 0's login in (logged as it arrives; its answer held back).
      for _ in $(seq 100); do
        awk '$2 == 0 && $3 == "2" { found = 1 } END { exit !found }' "$out/$name-commands.log" 2>/dev/null && break
        sleep 0.1
      done
      sleep 2
      t_lose=$(now)
      echo "lose 0" >&"$server_fd"
      window=no
      wait_report "$name" '^ready' 60 && window=yes
      # The robot is offered again as one lost later is: the operator logged
      # in with a password, so a Robot Login box naming it asks for it, and
      # the operator types it and Return. A reconnect's login is answered 5 s
      # late too.
      offered=no
      rows=""
      for _ in $(seq 200); do
        if [ "$offered" = no ] && boxes_since "$name" "$t_lose" shown CorvanRobotLoginDialog | grep -qF "| $lost_server |"; then
          offered=yes
          sleep 0.6
          xdotool type --delay 40 any
          xdotool key Return
        fi
        rows=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
        [ "${rows:-0}" -ge 4 ] && break
        kill -0 "$client_pid" 2>/dev/null || break
        sleep 0.1
      done
      logins=$(awk -v t="$t_lose" '$1 + 0 > t && $2 == 0 && $3 == "2"' "$out/$name-commands.log" | wc -l)
      named=$(awk -v t="$t_lose" -v p=":$port" '
          ($1 == "splash" && $2 == "status:") || ($1 == "status" && $2 == "bar:") || $1 == "shown:" {
            at = ($1 == "shown:") ? $2 : $3
            if (at + 0 >= t && index($0, p) > 0) print $0 }' "$out/$name-report.txt" | head -n 3 | cut -c1-160 | paste -sd'|' -)
      asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
      echo "D $choice run $run: window: $window; named: ${named:-none}; offered again (a Robot Login box naming it): $offered; logins to robot 0 after the loss: $logins; rows: ${rows:--}; ASSERT lines: $asserts" >>"$login_losses"
      end_client
      stop_servers
    done
  done
  stop_load
fi

summary_D() {
  sum_up "$login_losses" '{ ++n[$2]; if ($0 ~ /box naming it\): yes/) ++offered[$2]; l = $0; sub(/.*after the loss: /, "", l); if (l + 0 > 0) ++back[$2]; r = $0; sub(/.*rows: /, "", r); if (r + 0 >= 4) ++listed[$2]; if ($0 ~ /named: none/) ++unnamed; a = $0; sub(/.*ASSERT lines: /, "", a); if (a + 0 > 0) ++asserting }
      END { printf "D: robots lost during their login at start-up offered again / logged in to again / listed again: %d / %d / %d of %d with \"Always attempt to reconnect\", %d / %d / %d of %d without; %d unnamed; %d runs printed ASSERT lines\n", offered["always"], back["always"], listed["always"], n["always"], offered["ask"], back["ask"], listed["ask"], n["ask"], unnamed, asserting }'
}
