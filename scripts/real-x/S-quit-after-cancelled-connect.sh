# shellcheck shell=bash
#   S  Connect pressed at the splash (its server a robot that answers its
#      login 20 s late, "slow"; or, with "[Client] connectTimeout=0" set,
#      a listener that never says a word, "silent"), Escape 0.5 s later,
#      then 1 s on the operator leaves: the splash's Quit ("quit"), Escape
#      again at its prompt ("escape") or the window manager's close
#      ("close"): the seconds from then until the process ended (30 s at
#      most), and the client's windows still on screen 1 s after the
#      leave (and how much of it the leave's own sending took)
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# S: a client of its own for each run, server and way.
connect_quits="$out/connect-quits.txt"
: >"$connect_quits"
connect_quit_servers=${CONNECT_QUIT_SERVERS:-"slow silent"}
connect_quit_ways=${CONNECT_QUIT_WAYS:-"quit escape close"}
if [[ $scenarios == *S* ]]; then
  start_load
  for ((run = 0; run < runs; ++run)); do
    for kind in $connect_quit_servers; do
      for way in $connect_quit_ways; do
        name="connectquit-$kind-$way-$run"
        if [ "$kind" = silent ]; then
          silent_listener
          servers=$silent_address
          client_setting "$name" Client connectTimeout 0
        else
          start_servers "$name" --count 1 --map --full --login-delay 20000
          servers=$server_list
        fi
        start_client "$name" "$servers"
        wait_report "$name" '^connect:' 60 || fail "the splash did not connect ($name)"
        sleep 0.5
        xdotool key Escape
        sleep 1
        t_leave=$(now)
        case $way in
        quit) ask "$name" 'click|Quit' >/dev/null || xdotool key alt+q ;;
        escape) xdotool key Escape ;;
        close) close_window "$client_pid" || echo "S: no window to close ($name)" >&2 ;;
        esac
        # The leave's own command done (the click asked, the key or the
        # close sent): on a loaded machine that can take seconds itself.
        t_sent=$(now)
        sleep 1
        on_screen=$(client_windows "$client_pid" | cut -d' ' -f2- | paste -sd/ -)
        took=$(seconds_to_exit "$t_leave" 30)
        case $took in
        still*) ;;
        *) took="$took ($(awk -v a="$t_leave" -v b="$t_sent" 'BEGIN { printf "%.1f", b - a }') s of it to send the leave)" ;;
        esac
        echo "S $kind $way run $run: time from the leave to the process's end: $took; on screen 1 s after it: ${on_screen:-nothing}" >>"$connect_quits"
        [ "$kind" = slow ] && stop_servers
      done
    done
  done
  stop_load
fi

summary_S() {
  sum_up "$connect_quits" '
      { key = $2 " " $3; ++n[key]; if (!(key in seen)) { seen[key] = 1; order[++k] = key }
        if ($0 ~ /still running/) { ++running[key]; ++slow[key] }
        else { s = $0; sub(/.*process.s end: /, "", s); s += 0; if (!(key in lo) || s < lo[key]) lo[key] = s; if (s > hi[key]) hi[key] = s; if (s > 2) ++slow[key] } }
      END {
        for (i = 1; i <= k; ++i) {
          key = order[i]
          printf "S: %s: a quit after a cancelled connect took over 2 s in %d of %d runs", key, slow[key], n[key]
          if (key in lo) printf " (%.1f-%.1f s)", lo[key], hi[key]
          if (running[key] > 0) printf ", did not end within 30 s in %d", running[key]
          printf "\n"
        }
      }'
}
