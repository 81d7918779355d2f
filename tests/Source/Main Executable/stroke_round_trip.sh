#!/bin/sh
# The viewer's stroke acceptance test (run under an X server of its own): saves an empty document through the
# document model, starts the viewer on it, picks the pen on the toolbar and draws a stroke with
# the mouse in the view, saves with Ctrl+S and keeps a copy of the file, picks the eraser on the
# toolbar and rubs the stroke out along its path, saves again and quits with Alt+F4. The first
# save holds the stroke (a pen element with points), the last one none. Arguments: the viewer and
# the empty-document maker.
#
# Rules: everything the viewer writes (settings, temporary and runtime folders) stays in one fresh
# folder that is removed at the end; there is no window manager, so the frame is activated and
# focused before every key; a viewer that does not end in time fails the test.
set -u
viewer=$1
maker=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/config" "$root/tmp" "$root/runtime"
chmod 700 "$root/runtime"
export XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" HOME="$root" TMPDIR="$root/tmp"
package="$root/board.pagora"

fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

"$maker" "$package" || fail "the empty document could not be saved"
"$viewer" "$package" &
pid=$!

frame=""
for _ in $(seq 1 60); do
  frame=$(xdotool search --onlyvisible --name '^board' 2>/dev/null | head -n 1)
  [ -n "$frame" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the viewer ended before its window appeared"
  sleep 0.5
done
[ -n "$frame" ] || fail "no viewer window"
sleep 1

activate() {
  xdotool windowactivate --sync "$frame" >/dev/null 2>&1
  xdotool windowfocus --sync "$frame" >/dev/null 2>&1
}

# A click on a toolbar button (window coordinates: the toolbar's row is below the menu bar).
click() {
  activate
  xdotool mousemove --window "$frame" "$1" 40 click 1
  sleep 0.3
}
# A stroke in the middle of the view (window coordinates below the menu and tool bars) along
# one line, from step $1 to step $2 (0 to 20 is the pen's stroke).
stroke() {
  xdotool mousemove --window "$frame" $((200 + $1 * 10)) $((250 + $1 * 5)) mousedown 1
  i=$(($1 + 1))
  while [ $i -le "$2" ]; do
    xdotool mousemove --window "$frame" $((200 + i * 10)) $((250 + i * 5))
    sleep 0.03
    i=$((i + 1))
  done
  xdotool mouseup 1
  sleep 0.5
}
save() {
  activate
  xdotool key ctrl+s
  sleep 2
}

click 372  # the Pens button's main part
stroke 0 20
save
cp "$package" "$root/drawn.pagora"
click 462  # the Erasers button's main part
stroke -2 22  # past both ends, so the caps go too
save
activate
xdotool key alt+F4

ended=""
for _ in $(seq 1 30); do
  if ! kill -0 "$pid" 2>/dev/null; then
    ended=yes
    break
  fi
  sleep 0.5
done
[ -n "$ended" ] || fail "the viewer did not end after Alt+F4"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "the viewer ended with status $status"

page=$(unzip -p "$root/drawn.pagora" page0.svg 2>/dev/null) || fail "the package holds no page0.svg"
echo "$page" | grep -q '<polyline[^>]*points=' || {
  echo "$page" >&2
  fail "no stroke in the saved page"
}
page=$(unzip -p "$package" page0.svg 2>/dev/null) || fail "the erased package holds no page0.svg"
if echo "$page" | grep -q '<polyline[^>]*points='; then
  echo "$page" >&2
  fail "the eraser left the stroke on the page"
fi
echo "stroke saved and erased"
