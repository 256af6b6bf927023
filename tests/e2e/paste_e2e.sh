#!/usr/bin/env bash
# End-to-end test of the clipboard history, paste actions, right-button popup and Exit with real
# applications on a private X display: xclip copies, xdotool is the user's hands, FeatherPad is
# the text editor that receives the pastes, and the real glyphdock program runs in a portable
# program folder of its own.
#
#   paste_e2e.sh BIN_DIR     (BIN_DIR holds glyphdock, gdtool, Default.db)
#
# Every wait is a poll with a time limit. Prints "N passed, M failed" at the end.
set -u
BIN=$(cd "${1:?usage: paste_e2e.sh BIN_DIR}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)

passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

for tool in Xvfb openbox xdotool xclip xprop xdpyinfo featherpad python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool (scripts/install-deps installs it)"
    fail "tools present"
    finish
  fi
done

work=$(mktemp -d /tmp/glyphdock-paste-e2e.XXXXXX)
pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[$i]}
    kill "$p" 2>/dev/null
  done
  for p in "${pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  done
  [ -n "${KEEP_E2E:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }
# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false after SECONDS.
wait_for() {
  local limit=$(($(now_ms) + $1 * 1000))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -ge "$limit" ] && return 1
    sleep 0.05
  done
}

# ---- the display --------------------------------------------------------------------------
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
wait_for 10 test -s "$work/display" || { fail "Xvfb starts"; finish; }
export DISPLAY=":$(head -n1 "$work/display")"
wait_for 10 xdpyinfo || { fail "display answers"; finish; }
mkdir -p "$work/openbox-config"
XDG_CONFIG_HOME="$work/openbox-config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 10 wm_ready || { fail "window manager starts"; finish; }

# ---- the program's folders ------------------------------------------------------------------
prog="$work/prog"  # portable: the program folder is the storage folder
mkdir -p "$prog" "$work/runtime" "$work/config" "$work/home"
chmod 700 "$work/runtime"
cp "$BIN/glyphdock" "$BIN/Default.db" "$prog/"
[ -d "$BIN/Languages" ] && cp -r "$BIN/Languages" "$prog/"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOME="$work/home"

set_setting() {  # set_setting KEY VALUE
  local ini="$prog/Settings.ini"
  [ -f "$ini" ] || printf '[General]\n' >"$ini"
  if grep -q "^$1=" "$ini"; then sed -i "s/^$1=.*/$1=$2/" "$ini"; else sed -i "/^\[General\]/a $1=$2" "$ini"; fi
}

gd_pid=""
bar=""
start_glyphdock() {
  (cd "$work" && exec "$prog/glyphdock" >>"$work/glyphdock.log" 2>&1) &
  gd_pid=$!
  pids+=("$gd_pid")
  bar_shown() { bar=$(xdotool search --onlyvisible --pid "$gd_pid" 2>/dev/null | head -n1); [ -n "$bar" ]; }
  wait_for 60 bar_shown && wait_for 20 test -f "$prog/Data.db"
}
gd_ended() { ! kill -0 "$gd_pid" 2>/dev/null; }
# The visible windows of the program other than the bar (the open menus).
menu_windows() { xdotool search --onlyvisible --pid "$gd_pid" 2>/dev/null | grep -vx "$bar"; }
menu_open() { [ -n "$(menu_windows)" ]; }
menu_closed() { [ -z "$(menu_windows)" ]; }
# X, Y, WIDTH, HEIGHT of a window.
geometry() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }

# The Clipboards menu of a saved data file, one text per line (font prefix removed).
clipboards_in_file() {
  "$BIN/gdtool" dump "$prog/Data.db" | python3 -c '
import json, sys
nodes = json.load(sys.stdin)["nodes"]
inside = False
for n in nodes:
    if n["level"] == 1:
        inside = n["text"] == "Clipboards"
    elif inside and n["level"] == 2:
        p = n.get("payload", "")
        try:
            p = p[4 + int(p[:4], 16):]
        except ValueError:
            pass
        print(p)
'
}
clipboards_are() {  # clipboards_are TEXT... : the saved Clipboards menu holds exactly these, in order
  local want got
  want=$(printf '%s\n' "$@")
  got=$(clipboards_in_file)
  [ "$got" = "$want" ] || { echo "  Clipboards in Data.db: $(echo "$got" | tr '\n' '|')"; return 1; }
}
copy() { printf '%s' "$1" | xclip -selection clipboard 2>/dev/null; }

# ---- the editor -----------------------------------------------------------------------------
doc="$work/document.txt"
: >"$doc"
XDG_CONFIG_HOME="$work/editor-config" featherpad "$doc" >"$work/editor.log" 2>&1 &
editor_pid=$!
pids+=("$editor_pid")
editor=""
editor_shown() { editor=$(xdotool search --onlyvisible --pid "$editor_pid" --name 'document' 2>/dev/null | head -n1); [ -n "$editor" ]; }
wait_for 60 editor_shown || { fail "editor starts"; finish; }
xdotool windowactivate --sync "$editor" >/dev/null 2>&1
read -r ex ey ew eh <<<"$(geometry "$editor")"
# A point well inside the editor's text area.
px=$((ex + ew / 2))
py=$((ey + eh / 2))
editor_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$editor" ]; }
# Types a marker into the focused window and saves the document (Ctrl+S).
type_and_save() {
  xdotool type --delay 30 "$1"
  xdotool key ctrl+s
}
doc_has() { grep -qF -- "$1" "$doc"; }

# ---- run 1: capture, paste, right-button popup ----------------------------------------------
set_setting PopupFolderIndex 43   # the Texts menu of the default data
set_setting RightMouseKey 2
set_setting AutoClearClipboard 0

copy "on the clipboard before the start"
check "program starts and shows its bar" start_glyphdock

copy "copied in another application"

# Ctrl+right-click over the editor: the popup menu opens at the cursor, the editor sees nothing.
python3 "$HERE/buttonwitness.py" "$editor" >"$work/witness.log" 2>&1 &
pids+=($!)
wait_for 10 grep -q ready "$work/witness.log" || fail "button witness starts"
xdotool windowactivate --sync "$editor" >/dev/null 2>&1
xdotool mousemove "$px" "$py"
xdotool keydown ctrl click 3 keyup ctrl
if wait_for 5 menu_open; then
  menu=$(menu_windows | head -n1)
  read -r mx my mw mh <<<"$(geometry "$menu")"
  check "Ctrl+right-click opens the popup folder's menu at the cursor" \
    test $((mx - px)) -ge -2 -a $((mx - px)) -le 2 -a $((my - py)) -ge -2 -a $((my - py)) -le 2
else
  fail "Ctrl+right-click opens the popup folder's menu at the cursor"
fi
check "the editor keeps the focus while the popup is open" editor_active

# Clicking the first item of Texts ("Best regards,") pastes it into the editor.
if [ -n "${menu:-}" ]; then
  xdotool mousemove $((mx + mw / 2)) $((my + mh - 1 - 8 * 22 + 11)) click 1
fi
check "choosing an item closes the menu" wait_for 5 menu_closed
type_and_save "|typed after the paste"
check "the item is pasted into the editor, which keeps the focus" \
  wait_for 10 doc_has "Best regards,|typed after the paste"

# The paste is no new history item, the next copy is.
copy "copied after the paste"

# A plain right-click reaches the editor; the Ctrl+right-click before did not.
xdotool mousemove "$px" "$py" click 3
right_presses() { [ "$(grep -c '^press 3' "$work/witness.log")" -ge 1 ]; }
check "a plain right-click reaches the editor" wait_for 5 right_presses
check "the Ctrl+right-click never reached the editor" test "$(grep -c '^press 3' "$work/witness.log")" -eq 1
xdotool key Escape

# A press outside the program closes its open menus.
xdotool mousemove "$px" "$py"
xdotool keydown ctrl click 3 keyup ctrl
if wait_for 5 menu_open; then
  xdotool mousemove $((ex + 40)) $((ey + 60)) click 1
  check "a press outside the program closes the open menu" wait_for 5 menu_closed
else
  fail "a press outside the program closes the open menu (menu did not open)"
fi

kill -TERM "$gd_pid"
check "SIGTERM ends the program" wait_for 15 gd_ended
check "a copy becomes the first Clipboards item; the paste and the clipboard at start do not" \
  clipboards_are "copied after the paste" "copied in another application"

# ---- run 2: the history survives a restart; Exit without AutoClearClipboard keeps it ---------
set_setting PopupFolderIndex 1   # Manage: Exit is its last entry
check "program starts again" start_glyphdock
copy "copied after the restart"
open_manage_and_exit() {
  xdotool mousemove "$px" "$py"
  xdotool keydown ctrl click 3 keyup ctrl
  wait_for 5 menu_open || return 1
  local m x y w h
  m=$(menu_windows | head -n1)
  read -r x y w h <<<"$(geometry "$m")"
  xdotool mousemove $((x + w / 2)) $((y + h - 1 - 11)) click 1
}
check "Exit is chosen from the Manage menu at the cursor" open_manage_and_exit
check "Exit ends the program" wait_for 15 gd_ended
check "the history survived the restart and Exit kept it" \
  clipboards_are "copied after the restart" "copied after the paste" "copied in another application"

# ---- run 3: Exit with AutoClearClipboard leaves Clipboards empty -----------------------------
set_setting AutoClearClipboard 1
check "program starts a third time" start_glyphdock
check "Exit is chosen again" open_manage_and_exit
check "Exit ends the program again" wait_for 15 gd_ended
check "Exit with AutoClearClipboard leaves Clipboards empty in the saved file" clipboards_are

if [ "$failed" -ne 0 ]; then
  echo "--- glyphdock log"; tail -n 30 "$work/glyphdock.log"
fi
finish
