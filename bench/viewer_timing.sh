# Shared by the viewer benchmarks (sourced, bash): starting a program with fresh state, the time
# of its first painted frame, and the figures' arithmetic. Needs $work (a scratch folder) and
# DISPLAY set by the caller.
#
# "First painted frame": the program's first visible top-level window, captured with xwd until two
# captures in a row show the same middle of the window and the window holds more than one colour
# (an unpainted X window is one colour); the time is that of the first of the two captures. Every
# program is measured the same way, so the capture's own cost (a few milliseconds) falls on all.

now() { echo "${EPOCHREALTIME/./}"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.0f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The program's window is its first visible top-level window, or with window_name set (a pattern
# of its title) the first whose title matches: a dialog the program shows at start is then passed
# over.
window_name=""
find_window() {
  if [ -n "$window_name" ]; then
    xdotool search --all --onlyvisible --pid "$program" --name "$window_name" 2>/dev/null | "$1" -n 1 || true
  else
    xdotool search --onlyvisible --pid "$program" 2>/dev/null | "$1" -n 1 || true
  fi
}

# Starts the command with fresh settings, temporary and runtime folders; sets program (its id),
# started (its start, us) and window (empty until program_painted finds it).
start_program() {
  local home="$work/home"
  rm -rf "$home"
  mkdir -p "$home/config" "$home/tmp" "$home/runtime"
  chmod 700 "$home/runtime"
  window=""
  started=$(now)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
    "$@" >/dev/null 2>"$work/log" &
  program=$!
}

# Waits for the started program's first painted frame; sets painted (its time, us since the
# epoch) and window, and leaves the window's picture in $work/capture.
program_painted() {
  local stamp previous="" previous_stamp="" picture
  while [ -z "$window" ]; do
    kill -0 "$program" 2>/dev/null || {
      echo "the program ended before its window appeared" >&2
      tail -n 20 "$work/log" >&2
      exit 1
    }
    window=$(find_window head)
    [ -n "$window" ] || sleep 0.002
  done
  while :; do
    stamp=$(now)
    if ! xwd -silent -id "$window" >"$work/capture" 2>/dev/null; then
      # That window went (a splash or a window made and replaced at start): take the one shown now.
      window=$(find_window tail)
      [ -n "$window" ] || window=0
      continue
    fi
    # The middle of the window is the page in every program; the rest (a side bar drawing its
    # thumbnails in the background, a blinking caret) may change for long after the page shows.
    picture=$(convert xwd:"$work/capture" -gravity center -crop 40%x40%+0+0 rgb:- | md5sum | cut -d' ' -f1)
    if [ "$picture" = "$previous" ] && [ "$(convert xwd:"$work/capture" -format %k info:)" -gt 1 ]; then
      painted=$previous_stamp
      return
    fi
    previous=$picture
    previous_stamp=$stamp
  done
}

stop_program() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=""
}

# Microseconds from starting the command to its first painted frame, printed on standard output.
first_frame() {
  start_program "$@"
  program_painted
  stop_program
  echo $((painted - started))
}
