# shellcheck shell=bash
#   a  Control+Up held in the robot list
#   b  Control+Up held on the map
#   c  Up held on the drive palette
#   d  Control+Up+Left held in the robot list (also: drives whose turn
#      dropped out)
#   e  Control+Up held in the robot list, another robot's row clicked 1 s
#      into the hold (stops before the click count; the robot clicked must
#      get no drive)
#   g  Control+Up held in the robot list, Control let go 1 s into the hold
#      and Up held 1.5 s more: whether a robot kept driving (a non-zero
#      drive to any robot later than one send interval and 100 ms after
#      Control's release) and how long after Control's release the driven
#      robot's stop came
#
# Sourced by scripts/real-x-holds.sh, after scripts/real-x/lib.sh.

# The holds: one line each in holds.txt, "<scenario> <press time> <release
# time> <time the keys were up> <click time or ->", read back by the
# analysis.
holds="$out/holds.txt"
: >"$holds"

# hold <scenario> <focus point> <click point or -> <keys...>: clicks the
# point that gives the place the keyboard focus, presses the keys in order,
# holds them, then lets them go in reverse order; with a click point, that
# point is clicked 1 s into the hold.
hold() {
  local scenario=$1 focus=$2 click=$3
  shift 3
  local keys=("$@") t_press t_release t_click=-
  # shellcheck disable=SC2086
  xdotool mousemove $focus click 1
  sleep 0.6
  t_press=$(now)
  xdotool keydown "${keys[@]}"
  if [ "$click" != - ]; then
    sleep 1
    t_click=$(now)
    # shellcheck disable=SC2086
    xdotool mousemove $click click 1
    sleep "$(awk -v h="$hold" 'BEGIN { r = h - 1; print (r > 0.2 ? r : 0.2) }')"
  else
    sleep "$hold"
  fi
  local up=()
  for ((i = ${#keys[@]} - 1; i >= 0; --i)); do up+=("${keys[i]}"); done
  t_release=$(now)
  xdotool keyup "${up[@]}"
  echo "$scenario $t_press $t_release $(now) $t_click" >>"$holds"
  # The release's stop, and a pause before the next hold.
  sleep 1.2
}

# g's holds: one line each in chords.txt, "g <press time> <Control's
# release> <Up's release> <time the keys were up>".
chords="$out/chords.txt"
: >"$chords"

# hold_chord <focus point>: clicks the point, presses Control and Up, lets
# Control go 1 s later and Up 1.5 s after that.
hold_chord() {
  local focus=$1 t_press t_ctrl t_release
  # shellcheck disable=SC2086
  xdotool mousemove $focus click 1
  sleep 0.6
  t_press=$(now)
  xdotool keydown ctrl Up
  sleep 1
  xdotool keyup ctrl
  # The release is sent once xdotool is back: the time after it.
  t_ctrl=$(now)
  sleep 1.5
  t_release=$(now)
  xdotool keyup Up
  echo "g $t_press $t_ctrl $t_release $(now)" >>"$chords"
  sleep 1.2
}

if [[ $scenarios =~ [a-eg] ]]; then
  start_servers fleet --count "$robot_count" --map --full
  open_client fleet
  row0=$(target fleet 'row 0')
  row1=$(target fleet 'row 1')
  map=$(target fleet map)
  palette=$(target fleet palette)
  [ -n "$row0" ] && [ -n "$row1" ] && [ -n "$map" ] || fail "the operator named no robot list rows or map"
  start_load
  for ((run = 0; run < runs; ++run)); do
    [[ $scenarios == *a* ]] && hold a "$row0" - ctrl Up
    [[ $scenarios == *b* ]] && hold b "$map" - ctrl Up
    if [[ $scenarios == *c* ]]; then
      [ -n "$palette" ] || fail "the operator named no drive palette"
      hold c "$palette" - Up
    fi
    [[ $scenarios == *d* ]] && hold d "$row0" - ctrl Up Left
    [[ $scenarios == *e* ]] && hold e "$row0" "$row1" ctrl Up
    [[ $scenarios == *g* ]] && hold_chord "$row0"
  done
  stop_run fleet
fi

# The analysis: each hold against the command log of its client's robots.
# A drive is "ratioDrive" or "driveJoystick"; a zero drive has neither
# translation, rotation nor lateral motion; "stop" is a stop.
analyse() {
  awk -v holds="$holds" '
    function isDrive(n) { return n == "ratioDrive" || n == "driveJoystick" }
    function isZero(i) { return rot[i] == 0 && trans[i] == 0 && lat[i] == 0 }
    {
      t[NR] = $1 + 0; srv[NR] = $2; name[NR] = $3
      trans[NR] = $4 + 0; rot[NR] = $5 + 0; lat[NR] = (name[NR] == "ratioDrive" ? $7 + 0 : 0)
      n = NR
    }
    END {
      while ((getline line < holds) > 0) {
        split(line, h, " ")
        sc = h[1]; t0 = h[2] + 0; t1 = h[3] + 0; tu = h[4] + 0; tc = (h[5] == "-" ? 0 : h[5] + 0)
        driven = -1; first = 0; stops = 0; others = 0; drives = 0; drops = 0; turning = 0
        lastDrive = 0; gap = 0; released = "no"
        for (i = 1; i <= n; ++i) {
          if (t[i] < t0 || t[i] > t1 + 1.0) continue
          drive = isDrive(name[i]) && !isZero(i)
          halt = name[i] == "stop" || (isDrive(name[i]) && isZero(i))
          if (driven < 0 && drive && t[i] < t1) { driven = srv[i]; first = t[i] }
          if (driven < 0) continue
          if (srv[i] != driven) { if (drive) ++others; continue }
          if (t[i] < t1) {
            if (drive && (tc == 0 || t[i] < tc)) {
              ++drives
              if (lastDrive > 0 && t[i] - lastDrive > gap) gap = t[i] - lastDrive
              lastDrive = t[i]
              if (rot[i] != 0) turning = 1
              else if (turning && sc == "d") ++drops
            }
            if (halt && (tc == 0 || t[i] < tc)) ++stops
          } else if (halt && t[i] < tu + 0.5) {
            released = "yes"
          }
        }
        end = tc > 0 ? tc : t1
        if (lastDrive > 0 && end - lastDrive > gap) gap = end - lastDrive
        # The click stopped the robot driven; the release has none to stop.
        if (sc == "e") released = "-"
        printf "%s %d %d %.2f %d %s %d\n", sc, drives, stops, gap, others, released, drops
      }
    }' "$@"
}

# g's holds against the fleet's command log: per hold, the non-zero drives
# to any robot later than one send interval and 100 ms after Control's
# release (until 0.5 s after Up's release), the driven robot's first stop or
# zero drive after Control's release (ms after it), whether that came
# before Up's release, and how long before Up's release the last such
# non-zero drive came (ms; "-" without one).
analyse_chords() {
  awk -v chords="$chords" -v iv="$send_interval" "$awk_drives"'
    { t[NR] = $1 + 0; srv[NR] = $2; drive[NR] = isNonZero(); halt[NR] = isHalt(); n = NR }
    END {
      while ((getline line < chords) > 0) {
        split(line, h, " ")
        t0 = h[2] + 0; tc = h[3] + 0; tr = h[4] + 0; tu = h[5] + 0
        driven = -1; after = 0; stop = -1; last = -1
        for (i = 1; i <= n; ++i) {
          if (t[i] < t0 || t[i] > tu + 0.5) continue
          if (driven < 0 && drive[i] && t[i] < tc) driven = srv[i]
          if (drive[i] && t[i] > tc + iv + 0.1) { ++after; if (t[i] <= tr) last = t[i] }
          if (stop < 0 && driven >= 0 && srv[i] == driven && halt[i] && t[i] >= tc - 0.05) stop = t[i]
        }
        printf "g %d %s %s %s\n", after, (stop < 0 ? "-" : sprintf("%d", (stop - tc) * 1000)), \
          (stop < 0 ? "no" : (stop < tr ? "yes" : "no")), (last < 0 ? "-" : sprintf("%d", (tr - last) * 1000))
      }
    }' "$@"
}

# The summary's lines on the holds (a-e).
summary_held_keys() {
  if [ -s "$holds" ] && [ -f "$out/fleet-commands.log" ]; then
    echo "scenario drives-while-held stops-mid-hold longest-gap-s drives-to-other-robots stop-at-release turn-drops"
    analyse "$out/fleet-commands.log" | tee "$work/holds-result.txt"
    for sc in a b c d e; do
      awk -v s="$sc" '
        $1 == s { ++n; if ($3 > 0) ++stopped; if ($5 > 0) ++strayed; if ($7 > 0) ++dropped; if ($6 == "no") ++unstopped }
        END {
          if (n == 0) exit
          printf "%s: %d of %d holds with a stop or zero drive mid-hold, %d with drives to another robot, %d not stopped at release", s, stopped, n, strayed, unstopped
          if (s == "d") printf ", %d with the turn dropping out", dropped
          printf "\n"
        }' "$work/holds-result.txt"
    done
  fi
}

# The summary's lines on the chords (g).
summary_chords() {
  if [ -s "$chords" ] && [ -f "$out/fleet-commands.log" ]; then
    echo "scenario drives-after-control-release stop-after-control-release-ms stop-before-up-release last-drive-before-up-release-ms"
    analyse_chords "$out/fleet-commands.log" | tee "$work/chords-result.txt"
    awk '
      { ++n; if ($2 > 0) { ++kept; if ($5 != "-" && $5 + 0 < 250) ++untilUp } }
      $3 != "-" { d = $3 + 0; if (!seen || d < lo) lo = d; if (!seen || d > hi) hi = d; seen = 1 }
      END {
        if (n == 0) exit
        printf "g: a robot kept driving after Control was let go in %d of %d holds, %d of them until Up was let go", kept, n, untilUp
        if (seen) printf "; the stop came %d to %d ms after Control'"'"'s release", lo, hi
        printf "\n"
      }' "$work/chords-result.txt"
  fi
}
