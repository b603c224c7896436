# shellcheck shell=bash
#   n  the splash as it opens, without the scripted operator: with one,
#      three and five servers on the command line, and with the list of
#      three and of five that the session before saved (it connected to
#      that many scripted robots): pictures splash-<case>.png to look at
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# n: the splash as it opens, without the scripted operator, given a list of
# servers on the command line or holding the list saved by the session
# before.
splashes="$out/splashes.txt"
: >"$splashes"
splash_cases=${SPLASH_CASES:-"command-line-1 command-line-3 command-line-5 saved-3 saved-5"}
if [[ $scenarios == *n* ]]; then
  for case_name in $splash_cases; do
    count=${case_name##*-}
    name="splash-$case_name"
    args=()
    if [[ $case_name == saved-* ]]; then
      # A session with that many robots, the list typed into the splash,
      # leaves it in the settings when its window closes.
      start_servers "$name" --count "$count" --map --full
      open_client "$name"
      stop_client "$name"
      stop_servers
      mv "$out/$name-client.log" "$out/$name-session-client.log"
    else
      list=""
      for ((i = 0; i < count; ++i)); do list+="${list:+,}127.0.0.1:$((39097 + 11 * i))"; done
      args=("$list")
    fi
    mkdir -p "$work/$name/config" "$work/$name/home" "$work/$name/runtime"
    chmod 700 "$work/$name/runtime"
    without_inputs env XDG_CONFIG_HOME="$work/$name/config" HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/runtime" \
      QT_QPA_PLATFORM=xcb "$client_bin" "${args[@]}" >"$out/$name-client.log" 2>&1 &
    client_pid=$!
    window=""
    for _ in $(seq 300); do
      window=$(top_window "$client_pid") && break
      kill -0 "$client_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -z "$window" ]; then
      echo "n $case_name: no splash showed; the client's last lines: $(tail -n 3 "$out/$name-client.log" | paste -sd' ' -)" >>"$splashes"
      end_client
      continue
    fi
    # Painted, then taken.
    sleep 1.5
    window=$(top_window "$client_pid") || true
    picture="$out/$name.xwd"
    xwd -id "${window%% *}" -silent -out "$picture" 2>/dev/null || xwd -root -silent -out "$picture"
    to_png "$picture"
    end_client
    echo "n $case_name: the splash $(echo "$window" | cut -d' ' -f2) with ${args[*]:-the saved list}; picture: $(basename "${picture%.xwd}.png")" >>"$splashes"
  done
fi

summary_n() {
  if [ -s "$splashes" ]; then
    cat "$splashes"
    echo "n: the splash pictures are in $out (splash-*.png)"
  fi
}
