# shellcheck shell=bash
#   t  four robots; robot 0 lost while the splash still connects the
#      others (after it initialized, the others holding their data back;
#      or during its own data wait): whether the splash's texts, the status
#      bar or a box named it, the window's rows, the ASSERT lines
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# t: a client of its own for each run, four robots; robot 0 lost while the
# splash still connects the others: after it initialized (the others hold
# their data back 8 s) or during its own data wait (all hold it back).
# Whether anything names it (the splash's status texts, the status bar's
# messages, a box), the rows of the window, the ASSERT lines.
startup_losses="$out/startup-losses.txt"
: >"$startup_losses"
if [[ $scenarios == *t* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for when in initialized data-wait; do
      name="startloss-$when-$run"
      from=1
      [ "$when" = data-wait ] && from=0
      start_servers "$name" --count 4 --map --full --data-delay 8000 --delay-from "$from"
      lost_server=$(echo "$server_list" | cut -d, -f1)
      port=${lost_server##*:}
      start_client "$name" "$server_list"
      wait_report "$name" '^connect:' 60 || fail "the splash did not connect ($name)"
      # Robot 0 at work: its first requests in.
      for _ in $(seq 100); do
        awk '$2 == 0 { found = 1 } END { exit !found }' "$out/$name-commands.log" 2>/dev/null && break
        sleep 0.1
      done
      sleep 2
      t_lose=$(now)
      splash_up=no
      grep -q '^window:' "$out/$name-report.txt" || splash_up=yes
      echo "lose 0" >&"$server_fd"
      window=no
      wait_report "$name" '^ready' 60 && window=yes
      sleep 3
      # Named: a splash text that stayed 1.5 s at least (how long each
      # stayed: until the next text or the splash's close), a status bar
      # message or a box.
      named=$(awk -v t="$t_lose" -v p=":$port" '
          $1 == "splash" && $2 == "status:" { if (open) { print text " (" sprintf("%.1f", $3 - since) " s)"; open = 0 }
            if ($3 + 0 >= t && index($0, p) > 0) { open = 1; since = $3; text = $0 } }
          $1 == "hidden:" && $3 == "CorvanSplashDialog" && open { print text " (" sprintf("%.1f", $2 - since) " s)"; open = 0 }
          $1 == "status" && $2 == "bar:" && $3 + 0 >= t && index($0, p) > 0 { print $0 " (status bar)" }
          $1 == "shown:" && $2 + 0 >= t && index($0, p) > 0 { print $0 " (box)" }' "$out/$name-report.txt" | cut -c1-200)
      read_long=$(echo "$named" | awk '/\((status bar|box)\)$/ { ok = 1 } match($0, /\(([0-9.]+) s\)$/) { d = substr($0, RSTART + 1, RLENGTH - 4) + 0; if (d >= 1.5) ok = 1 } END { print ok ? "yes" : "no" }')
      named=$(echo "$named" | head -n 4 | paste -sd'|' -)
      texts=$(awk -v t="$t_lose" '$1 == "splash" && $3 + 0 >= t { $1 = $2 = $3 = ""; sub(/^ +/, ""); printf "%s%s", sep, $0; sep = " / " }' "$out/$name-report.txt" | cut -c1-300)
      rows=$(sed -n 's/^list: [0-9.]* \([0-9]*\).*/\1/p' "$out/$name-report.txt" | tail -n 1)
      asserts=$(grep -c 'ASSERT' "$out/$name-client.log" || true)
      [ "$read_long" = yes ] && verdict=named || verdict=unnamed
      echo "t $when run $run: lost with the splash up: $splash_up; $verdict (texts naming it: ${named:-none}); splash texts after the loss: ${texts:-none}; window: $window with ${rows:--} rows; ASSERT lines: $asserts" >>"$startup_losses"
      end_client
      stop_servers
    done
  done
  stop_load
fi

summary_t() {
  sum_up "$startup_losses" '{ ++n; if ($0 ~ /; unnamed/) ++unnamed; a = $0; sub(/.*ASSERT lines: /, "", a); if (a + 0 > 0) ++asserting }
      END { printf "t: %d of %d robots lost while the splash connected went unnamed (no splash text naming it for 1.5 s, no status bar message, no box); %d runs printed ASSERT lines\n", unnamed, n, asserting }'
}
