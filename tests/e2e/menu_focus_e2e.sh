#!/usr/bin/env bash
# End-to-end test that the menu bar and its menus never take the keyboard from the user's
# application, on a private X display with openbox. FeatherPad is the application the user
# types into; xdotool is the user's hands; the real glyphdock runs from a portable program
# folder of its own with a small data file made here (its last menu is the one under test).
#
# With the editor focused: clicking a bar label, hovering an item until its hint shows, clicking
# a folder entry, clicking the "(Empty)" entry of the sub-menu, right-clicking an item (the item
# context menu opens) and clicking a gap in the menu's toolbar each leave the keyboard with the
# editor. That is proven by typing (xdotool type without a target window, so the keys go
# wherever the keyboard focus is) and saving the document after every step, then reading the
# file back. Finally a press outside the program closes the open menus (their windows are
# unmapped) and the editor still takes the typing.
#
#   menu_focus_e2e.sh BIN_DIR     (BIN_DIR holds glyphdock, gdtool, Default.db)
#
# Every wait is a poll with a time limit. Prints "N passed, M failed" at the end.
set -u
BIN=$(cd "${1:?usage: menu_focus_e2e.sh BIN_DIR}" && pwd)

source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

have_tools Xvfb openbox xdotool xwininfo xprop xdpyinfo featherpad python3 || { fail "tools present"; finish; }
make_work menu-focus-e2e
on_failure() {
  echo "--- document: $(cat "$work/document.txt" 2>/dev/null)"
  echo "--- glyphdock log"
  tail -n 20 "$work/glyphdock.log" 2>/dev/null
}
start_x || { fail "$setup_failure"; finish; }

# ---- the program and its data -------------------------------------------------------------------
use_private_xdg
make_program_folder --languages

# The default data plus a last menu "Focus" of three rows: a text item, an empty folder and a
# second text item. Being the last label, it sits at the right end of the bar.
"$BIN/gdtool" unseed "$prog/Default.db" "$work/seed.db" >/dev/null &&
  "$BIN/gdtool" dump "$work/seed.db" >"$work/default.json" &&
  python3 - "$work/default.json" >"$work/tree.json" <<'EOF'
import json, sys
tree = json.load(open(sys.argv[1]))
nodes = tree["nodes"]
menu = next(n for n in nodes if n["level"] == 1 and n["text"] != "Manage")
text = next(n for n in nodes if n["level"] == 2 and n["imageIndex"] == 4 and n["payload"])
prefix = text["payload"][:4 + int(text["payload"][:4], 16)]  # the item's font prefix
def item(level, name, body):
    return dict(text, level=level, text=name, payload=prefix + body)
nodes += [dict(menu, text="Focus"),
          item(2, "Alpha item", "Alpha item: its hint shows this text."),
          dict(menu, level=2, text="Empty folder", stateIndex=-1),
          item(2, "Omega item", "Omega item")]
json.dump(tree, sys.stdout)
EOF
"$BIN/gdtool" create "$prog/Data.db" --from "$work/tree.json" >/dev/null || { fail "test data is made"; finish; }

# ---- the editor -------------------------------------------------------------------------------------
start_editor 20 || { fail "the editor starts"; finish; }
wait_for 10 editor_active || { fail "the editor is focused"; finish; }

# What has been typed so far; the saved document must hold exactly this. (FeatherPad ends the
# document with a line break when it saves, so line breaks do not count.)
typed=""
doc_is() { [ "$(tr -d '\n' <"$doc")" = "$typed" ]; }
# type_and_read MARKER: types MARKER into whatever has the keyboard, saves with Ctrl+S and waits
# until the document on disk holds everything typed so far. After a failure the document as it
# is becomes the base, so that later steps are judged on their own.
type_and_read() {
  typed="$typed$1"
  xdotool type --delay 20 -- "$1"
  xdotool key ctrl+s
  wait_for 10 doc_is && return 0
  typed=$(tr -d '\n' <"$doc")
  return 1
}
check "the editor takes typing before the program starts" type_and_read "start;"

# ---- the program ------------------------------------------------------------------------------------
start_program "$prog"
gd_pid=$started
bar=""
wait_for 20 bar_of "$gd_pid" || { fail "the bar is shown"; finish; }
pass "the bar is shown"
# X, Y, WIDTH, HEIGHT of a window.
geometry() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
read -r bx by bw bh <<<"$(geometry "$bar")"
# Showing the bar may not take the focus either.
check "the editor keeps the focus when the bar appears" editor_active

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { ! viewable "$1"; }
# The program's viewable windows other than the bar and those listed.
others() {
  local w skip
  for w in $(xdotool search --onlyvisible --pid "$gd_pid" 2>/dev/null); do
    [ "$w" = "$bar" ] && continue
    for skip in "$@"; do [ "$w" = "$skip" ] && continue 2; done
    viewable "$w" && echo "$w"
  done
}
# new_window VAR [KNOWN...]: sets VAR to a viewable program window not yet known.
new_window() {
  local var=$1 w
  shift
  w=$(others "$@" | head -n1)
  [ -n "$w" ] || return 1
  printf -v "$var" '%s' "$w"
}

# ---- 1. a click on the last label opens its menu under it -------------------------------------------
# The label ends 7 px before the bar's right end; press a few pixels inside it.
xdotool mousemove $((bx + bw - 7 - 4)) $((by + bh / 2)) click 1
menu=""
if wait_for 10 new_window menu; then
  read -r mx my mw mh <<<"$(geometry "$menu")"
  # A toolbar of 26 px and three rows of 22 px: 2 + 26 + 3 * 22 + 2 = 96.
  check "a click on the last label opens the Focus menu under it" \
    test "$my" -eq $((by + bh)) -a "$mh" -eq 96 -a "$mx" -le $((bx + bw - 11))
else
  fail "a click on the last label opens its menu"
  finish
fi
check "after the bar click the editor is still the active window" editor_active
check "after the bar click the keys still reach the editor" type_and_read " bar;"

row_y() { echo $((my + 1 + 26 + 1 + 22 * $1 + 11)); }  # middle of row $1 of the menu

# ---- 2. hovering a text item shows its hint ------------------------------------------------------------
hint=""
xdotool mousemove $((mx + 60)) "$(row_y 0)"
if wait_for 10 new_window hint "$menu"; then
  read -r hx hy hw hh <<<"$(geometry "$hint")"
  check "hovering a text item shows its hint below the row" test "$hy" -ge $((my + 1 + 26 + 1 + 22))
else
  fail "hovering a text item shows its hint"
fi
check "while the hint shows the editor is still the active window" editor_active
check "while the hint shows the keys still reach the editor" type_and_read " hint;"

# ---- 3. a click on a folder entry opens its sub-menu ------------------------------------------------------
xdotool mousemove $((mx + 60)) "$(row_y 1)" click 1
sub=""
if wait_for 10 new_window sub "$menu" "$hint"; then
  read -r sx sy sw sh <<<"$(geometry "$sub")"
  check "a click on a folder entry opens its sub-menu beside the menu" test "$sx" -ge $((mx + mw - 4))
else
  fail "a click on a folder entry opens its sub-menu"
fi
check "after the folder click the editor is still the active window" editor_active
check "after the folder click the keys still reach the editor" type_and_read " folder;"

# ---- 4. a click on the sub-menu's "(Empty)" entry does nothing and takes nothing ---------------------------
if [ -n "$sub" ]; then
  # Travel to the sub-menu along the folder row so that the pointer never crosses another row.
  xdotool mousemove $((sx + 40)) "$(row_y 1)"
  xdotool mousemove $((sx + 40)) $((sy + sh - 2 - 11)) click 1
  check "a click on the empty sub-menu's placeholder keeps the sub-menu open" viewable "$sub"
  check "after the sub-menu click the editor is still the active window" editor_active
  check "after the sub-menu click the keys still reach the editor" type_and_read " sub;"
fi

# ---- 5. a right-click on an item opens the item context menu ------------------------------------------------
xdotool mousemove $((mx + 51)) "$(row_y 1)"
xdotool mousemove $((mx + 51)) "$(row_y 2)" click 3
context=""
if wait_for 10 new_window context "$menu" "$hint" "$sub"; then
  pass "a right-click on an item opens the item context menu"
  check "while the context menu is open the editor is still the active window" editor_active
  check "while the context menu is open the keys still reach the editor" type_and_read " context;"
else
  fail "a right-click on an item opens the item context menu"
fi

# ---- 6. a click on a gap of the toolbar (between Copy and New Menu) --------------------------------------
xdotool mousemove $((mx + 51)) $((my + 14)) click 1
[ -n "$context" ] && check "moving onto the toolbar closes the context menu" wait_for 10 unmapped "$context"
check "a click on a toolbar gap keeps the menu open" viewable "$menu"
check "after the toolbar click the editor is still the active window" editor_active
check "after the toolbar click the keys still reach the editor" type_and_read " toolbar;"

# ---- 7. a press outside the program closes the menu ------------------------------------------------------
# Open the sub-menu again, so that the press has a chain of menus to close.
xdotool mousemove $((mx + 60)) "$(row_y 1)" click 1
sub=""
wait_for 10 new_window sub "$menu" "$hint" || fail "the sub-menu opens again"
read -r ex ey ew eh <<<"$(geometry "$editor")"
# Bottom right of the editor's text area, far from the menus.
xdotool mousemove $((ex + ew - 60)) $((ey + eh - 60)) click 1
check "a press in another application unmaps the menu" wait_for 10 unmapped "$menu"
[ -n "$sub" ] && check "the same press closes the sub-menu" wait_for 10 unmapped "$sub"
check "no window of the program but the bar is left on screen" test -z "$(others)"
check "after the outside press the editor is the active window" editor_active
xdotool key ctrl+End
check "after the outside press the keys still reach the editor" type_and_read " outside;"

check "the program still runs" kill -0 "$gd_pid"
finish
