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
  if [ "$failed" -ne 0 ] && [ -n "${work:-}" ]; then
    echo "--- document: $(cat "$work/document.txt" 2>/dev/null)"
    echo "--- glyphdock log"
    tail -n 20 "$work/glyphdock.log" 2>/dev/null
  fi
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo featherpad python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool (scripts/install-deps installs it)"
    fail "tools present"
    finish
  fi
done

work=$(mktemp -d /tmp/glyphdock-menu-focus-e2e.XXXXXX)
pids=()
cleanup() {
  local i p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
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

# ---- the display ------------------------------------------------------------------------------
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

# ---- the program and its data -------------------------------------------------------------------
prog="$work/prog"  # portable: the program folder is the storage folder
mkdir -p "$prog" "$work/runtime" "$work/config" "$work/home"
chmod 700 "$work/runtime"
cp "$BIN/glyphdock" "$BIN/Default.db" "$prog/"
[ -d "$BIN/Languages" ] && cp -r "$BIN/Languages" "$prog/"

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
doc="$work/document.txt"
: >"$doc"
XDG_CONFIG_HOME="$work/editor-config" featherpad "$doc" >"$work/editor.log" 2>&1 &
editor_pid=$!
pids+=("$editor_pid")
editor=""
editor_shown() { editor=$(xdotool search --onlyvisible --pid "$editor_pid" --name 'document' 2>/dev/null | head -n1); [ -n "$editor" ]; }
wait_for 20 editor_shown || { fail "the editor starts"; finish; }
xdotool windowactivate --sync "$editor" >/dev/null 2>&1
editor_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$editor" ]; }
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
(cd "$work" && HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  exec "$prog/glyphdock" >>"$work/glyphdock.log" 2>&1) &
gd_pid=$!
pids+=("$gd_pid")
bar=""
bar_shown() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$gd_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$HEIGHT" -eq 26 ] && [ "$Y" -eq 0 ]; then bar=$w; return 0; fi
  done
  return 1
}
wait_for 20 bar_shown || { fail "the bar is shown"; finish; }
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
