# Shared pieces of the end-to-end tests and the desktop benchmarks, sourced by them:
#
#   have_tools TOOL... || ...      every tool is installed (else it names the missing one)
#   make_work NAME                 $work, a fresh folder; on exit the processes listed in
#                                  `pids` end and the folder goes (KEEP_E2E=1 keeps it)
#   start_x || ...                 a private Xvfb display (DISPLAY exported) with openbox;
#                                  $setup_failure says what did not come up
#   use_private_xdg                HOME and the XDG folders below $work, exported
#   make_program_folder [--languages]
#                                  $prog, a portable program folder: glyphdock, Default.db
#   start_program FOLDER [ARGS...] FOLDER/glyphdock in the background; its pid in $started
#   start_editor SECONDS || ...    FeatherPad on the empty $doc, its window in $editor
#   wait_for SECONDS COMMAND...    polls COMMAND until it succeeds or the time is up
#   pass / fail / check / finish   counting, and the closing line "N passed, M failed"
#
# A process started in the background is added with pids+=($!) so that it ends with the script.
# Expects $BIN, the folder that holds the built glyphdock and Default.db.

# ---- counting -----------------------------------------------------------------------------------
passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
# Prints the closing line and exits, with status 1 when a check failed. A script may define
# on_failure to show what helps to understand a failure (called once $work exists).
finish() {
  if [ "$failed" -ne 0 ] && [ -n "${work:-}" ] && declare -F on_failure >/dev/null; then on_failure; fi
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

have_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    echo "missing $tool (scripts/install-deps installs it)"
    return 1
  done
}

# ---- the work folder and its processes ----------------------------------------------------------
pids=()
make_work() {  # make_work NAME
  work=$(mktemp -d "/tmp/glyphdock-$1.XXXXXX")
  trap cleanup EXIT
}
# Ends the recorded processes, the last started first; one still there after 5 s is killed.
cleanup() {
  local i p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  for p in "${pids[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  done
  [ -n "${KEEP_E2E:-}" ] || rm -rf "$work"
}

# ---- polling ------------------------------------------------------------------------------------
poll_seconds=0.05  # how long wait_for sleeps between two tries
now_ms() { date +%s%3N; }
# wait_for SECONDS COMMAND...: true as soon as COMMAND succeeds, false after SECONDS.
wait_for() {
  local limit=$(($(now_ms) + $1 * 1000))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -ge "$limit" ] && return 1
    sleep "$poll_seconds"
  done
}

# ---- the display --------------------------------------------------------------------------------
start_x() {
  exec 5>"$work/display"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 5>&-
  wait_for 10 test -s "$work/display" || { setup_failure="Xvfb starts"; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  wait_for 10 xdpyinfo || { setup_failure="display answers"; return 1; }
  # An empty configuration folder: openbox runs with its defaults.
  mkdir -p "$work/openbox-config"
  XDG_CONFIG_HOME="$work/openbox-config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 10 wm_ready || { setup_failure="window manager starts"; return 1; }
}
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# ---- the program --------------------------------------------------------------------------------
use_private_xdg() {
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Portable: the program folder is the storage folder. --languages copies the built Languages
# folder too, where there is one.
make_program_folder() {
  prog="$work/prog"
  mkdir -p "$prog"
  cp "$BIN/glyphdock" "$BIN/Default.db" "$prog/"
  if [ "${1:-}" = --languages ] && [ -d "$BIN/Languages" ]; then cp -r "$BIN/Languages" "$prog/"; fi
}

start_program() {  # start_program FOLDER [ARGS...]
  local folder=$1
  shift
  (cd "$work" && exec "$folder/glyphdock" "$@" >>"$work/glyphdock.log" 2>&1) &
  started=$!
  pids+=("$started")
}

# bar_of PID: the process shows its menu bar (a visible window at the top, 26 px high); its id
# is then in $bar.
bar_of() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$HEIGHT" -eq 26 ] && [ "$Y" -eq 0 ]; then
      bar=$w
      return 0
    fi
  done
  return 1
}

# ---- the user's text editor ---------------------------------------------------------------------
start_editor() {  # start_editor SECONDS
  doc="$work/document.txt"
  : >"$doc"
  XDG_CONFIG_HOME="$work/editor-config" featherpad "$doc" >"$work/editor.log" 2>&1 &
  editor_pid=$!
  pids+=("$editor_pid")
  editor=""
  wait_for "$1" editor_shown || return 1
  xdotool windowactivate --sync "$editor" >/dev/null 2>&1
}
editor_shown() { editor=$(xdotool search --onlyvisible --pid "$editor_pid" --name 'document' 2>/dev/null | head -n1); [ -n "$editor" ]; }
editor_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$editor" ]; }

# ---- benchmarks ---------------------------------------------------------------------------------
median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
