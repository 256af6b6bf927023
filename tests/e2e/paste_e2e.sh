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

source "$HERE/lib.sh"

have_tools Xvfb openbox xdotool xclip xprop xdpyinfo featherpad python3 || { fail "tools present"; finish; }
make_work paste-e2e
on_failure() { echo "--- glyphdock log"; tail -n 30 "$work/glyphdock.log" 2>/dev/null; }
start_x || { fail "$setup_failure"; finish; }

# ---- the program's folders ------------------------------------------------------------------
use_private_xdg
make_program_folder --languages

set_setting() {  # set_setting KEY VALUE
  local ini="$prog/Settings.ini"
  [ -f "$ini" ] || printf '[General]\n' >"$ini"
  if grep -q "^$1=" "$ini"; then sed -i "s/^$1=.*/$1=$2/" "$ini"; else sed -i "/^\[General\]/a $1=$2" "$ini"; fi
}

gd_pid=""
bar=""
start_glyphdock() {
  start_program "$prog"
  gd_pid=$started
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
start_editor 60 || { fail "editor starts"; finish; }
read -r ex ey ew eh <<<"$(geometry "$editor")"
# A point well inside the editor's text area.
px=$((ex + ew / 2))
py=$((ey + eh / 2))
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

finish
