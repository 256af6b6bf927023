#!/usr/bin/env bash
# End-to-end test of the program's start and end on a private X display with openbox: the
# missing seed file, the first run and the menu bar, the single-instance beep, the login of a
# protected data file, the damaged data file (No ends, Yes keeps a copy and starts on the
# default data), and quitting with the data and settings files left behind. The real glyphdock
# runs from a portable program folder of its own; xdotool is the user's hands.
#
#   shell_e2e.sh BIN_DIR     (BIN_DIR holds glyphdock, gdtool, Default.db)
#
# GD_E2E_SHOTS=FOLDER keeps screenshots of the bar, the login dialog and the damaged-file question. Every wait is a poll
# with a time limit. Prints "N passed, M failed" at the end.
set -u
BIN=$(cd "${1:?usage: shell_e2e.sh BIN_DIR}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)

source "$HERE/lib.sh"

have_tools Xvfb openbox xdotool xprop xdpyinfo import python3 cmp || { fail "tools present"; finish; }
make_work shell-e2e
start_x || { fail "$setup_failure"; finish; }

python3 "$HERE/bellwatch.py" >"$work/bells" 2>"$work/bellwatch.log" &
pids+=($!)
wait_for 10 grep -q ready "$work/bells" || { fail "bell watch starts"; finish; }
bells() { grep -c '^bell$' "$work/bells"; }
bells_are() { test "$(bells)" -eq "$1"; }

# ---- the program ------------------------------------------------------------------------------
use_private_xdg
make_program_folder
gdtool() { "$BIN/gdtool" "$@" >/dev/null; }

# ended PID: the process has ended; its exit status is then in $status.
ended() {
  kill -0 "$1" 2>/dev/null && return 1
  wait "$1"
  status=$?
  return 0
}
wait_end() { wait_for "$2" ended "$1"; }  # wait_end PID SECONDS

# The program's visible windows; the bar (bar_of) is the one at the top, 26 px high.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }
geometry() { xdotool getwindowgeometry --shell "$1"; }
dialog_of() {  # a visible window that is not the bar: a dialog or message box
  local w
  for w in $(windows_of "$1"); do
    eval "$(geometry "$w")"
    if [ "$HEIGHT" -gt 26 ]; then
      dialog=$w
      return 0
    fi
  done
  return 1
}
dialog_count() {
  local n=0 w
  for w in $(windows_of "$1"); do
    eval "$(geometry "$w")"
    [ "$HEIGHT" -gt 26 ] && n=$((n + 1))
  done
  echo $n
}
dialogs_are() { test "$(dialog_count "$1")" -eq "$2"; }
shot() { [ -n "${GD_E2E_SHOTS:-}" ] && import -window root "$GD_E2E_SHOTS/$1.png" 2>/dev/null; return 0; }
# press WINDOW KEYS...: activates the window and types keys into it.
press() {
  local w=$1
  shift
  xdotool windowactivate --sync "$w" >/dev/null 2>&1
  xdotool key --clearmodifiers "$@"
}
typein() {
  local w=$1
  shift
  xdotool windowactivate --sync "$w" >/dev/null 2>&1
  xdotool type --delay 30 "$@"
}

# ---- 1. Default.db missing: the question comes before anything else, No ends --------------------
noseed="$work/noseed"
mkdir -p "$noseed"
cp "$BIN/glyphdock" "$noseed/"
start_program "$noseed"
p=$started
if wait_for 10 dialog_of "$p"; then
  check "missing seed: the question carries the product name" test "$(xdotool getwindowname "$dialog")" = Glyphdock
  press "$dialog" Escape
  check "missing seed: No ends the program (status 1)" eval 'wait_end $p 10 && [ "$status" -eq 1 ]'
else
  fail "missing seed: a question is shown"
fi
check "missing seed: no file is made" test -z "$(ls "$noseed" | grep -v '^glyphdock$')"

# ---- 2. First run: the data files and the bar ----------------------------------------------------
start_program "$prog"
first=$started
if wait_for 15 bar_of "$first"; then
  pass "first run: the bar is shown"
  eval "$(geometry "$bar")"
  bar_x=$X
  check "first run: the bar is centred at the top" test "$X" -eq $(((1920 - WIDTH) / 2))
  check "first run: no other window" test "$(dialog_count "$first")" -eq 0
  shot bar
else
  fail "first run: the bar is shown"
  bar_x=-1
fi
check "first run: Data.db is the default data, readable" gdtool check "$prog/Data.db"
check "first run: Images.db is empty" test -f "$prog/Images.db" -a ! -s "$prog/Images.db"
check "first run: the Languages folder exists" test -d "$prog/Languages"

# ---- 3. A second start beeps once and ends without a window; the first keeps running ---------------
before=$(bells)
start_program "$prog"
second=$started
check "second start: ends at once (status 0)" eval 'wait_end $second 10 && [ "$status" -eq 0 ]'
check "second start: one beep" wait_for 5 bells_are $((before + 1))
check "second start: the first instance still runs with its bar" bar_of "$first"

# ---- 4. Quitting leaves Data.db and Settings.ini -----------------------------------------------------
kill -TERM "$first"
check "quit: the program ends (status 0)" eval 'wait_end $first 10 && [ "$status" -eq 0 ]'
check "quit: Settings.ini is written" test -s "$prog/Settings.ini"
check "quit: the centred bar position is saved" grep -q "^MenuBarLeft=$bar_x" "$prog/Settings.ini"
check "quit: Data.db is intact" gdtool check "$prog/Data.db"

# ---- 5. A protected data file asks for the password ----------------------------------------------------
"$BIN/gdtool" dump "$prog/Data.db" >"$work/tree.json"
gdtool create "$prog/Data.db" --from "$work/tree.json" --password SECRET >/dev/null
start_program "$prog"
p=$started
if wait_for 15 dialog_of "$p"; then
  login=$dialog
  shot login
  check "login: no bar before the login" eval '! bar_of $p'
  typein "$login" wrong
  press "$login" Return
  if wait_for 10 dialogs_are "$p" 2; then
    pass "login: a wrong password is refused with a message"
    for w in $(windows_of "$p"); do [ "$w" != "$login" ] && message=$w; done
    shot login-refused
    press "$message" Return
    wait_for 10 dialogs_are "$p" 1
  else
    fail "login: a wrong password is refused with a message"
  fi
  typein "$login" secret  # typed in lower case, taken in upper case; replaces the selected text
  press "$login" Return
  check "login: the right password shows the bar" wait_for 15 bar_of "$p"
else
  fail "login: the login dialog is shown"
fi
kill -TERM "$p"
check "login: the program ends" wait_end "$p" 10
check "login: the data stays protected" gdtool check "$prog/Data.db" --password SECRET

# ---- 6. A damaged data file: No ends and keeps it, Yes keeps a copy and starts on the default data --------
gdtool create "$prog/Data.db" --from "$work/tree.json" >/dev/null
python3 - "$prog/Data.db" <<'EOF'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[-5] ^= 0x5A
open(path, "wb").write(data)
EOF
cp "$prog/Data.db" "$work/damaged.db"
start_program "$prog"
p=$started
if wait_for 15 dialog_of "$p"; then
  press "$dialog" Escape
  check "damaged: No ends the program" eval 'wait_end $p 10 && [ "$status" -eq 0 ]'
else
  fail "damaged: the question is shown"
fi
check "damaged: after No the file is untouched" cmp -s "$prog/Data.db" "$work/damaged.db"
check "damaged: after No no copy is made" test -z "$(ls "$prog" | grep damaged)"

start_program "$prog"
p=$started
if wait_for 15 dialog_of "$p"; then
  shot damaged-question
  press "$dialog" alt+y
  check "damaged: Yes starts on the default data" wait_for 15 bar_of "$p"
else
  fail "damaged: the question is shown again"
fi
copy=$(ls "$prog" | grep '^Data\.db\.damaged-[0-9]\{8\}-[0-9]\{6\}$' | head -n1)
check "damaged: Yes keeps the damaged file beside the new one" test -n "$copy"
[ -n "$copy" ] && check "damaged: the copy holds the damaged bytes" cmp -s "$prog/$copy" "$work/damaged.db"
check "damaged: the new Data.db is readable" gdtool check "$prog/Data.db"
kill -TERM "$p"
check "damaged: the program ends" wait_end "$p" 10

finish
