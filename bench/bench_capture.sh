#!/usr/bin/env bash
# Clipboard capture measured against CopyQ on one private Xvfb display, in one run:
#  - capture latency: from the start of `xclip` setting the clipboard to the text being in the
#    history (median of 20), for Glyphdock's capture (bench_capture --probe: the program's own
#    clipboard monitor and capture rules, 1000 items in the history), for CopyQ's server, and
#    for the X11 floor (one xclip sets the clipboard, another reads it back);
#  - idle wakeups over 30 s with no menu open (context switches of every thread);
#  - resident memory with 1000 history items (the whole glyphdock program; CopyQ's server).
#
#   bench/bench_capture.sh BIN_DIR      (BIN_DIR holds bench_capture, glyphdock, gdtool, Default.db)
set -u
BIN=$(cd "${1:?usage: bench_capture.sh BIN_DIR}" && pwd)
IDLE_SECONDS=${IDLE_SECONDS:-30}
ROUNDS=${ROUNDS:-20}

source "$(cd "$(dirname "$0")" && pwd)/../tests/e2e/lib.sh"

make_work bench-capture
poll_seconds=0.002  # the capture rounds follow each other closely
now_ns() { date +%s%N; }
ms() { awk -v ns="$1" 'BEGIN {printf "%.1f", ns / 1e6}'; }
# Context switches of all threads of a process.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/_ctxt_switches/ {s += $2} END {print s + 0}'; }
rss_kb() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status; }

start_x || { echo "setup failed: $setup_failure"; exit 1; }
use_private_xdg

# ---- the X11 floor ---------------------------------------------------------------------------
floor=()
for i in $(seq 1 "$ROUNDS"); do
  t0=$(now_ns)
  printf 'floor %s' "$i" | xclip -selection clipboard
  until [ "$(xclip -selection clipboard -o 2>/dev/null)" = "floor $i" ]; do :; done
  floor+=($(($(now_ns) - t0)))
done
floor_median=$(printf '%s\n' "${floor[@]}" | median)

# ---- Glyphdock's capture ---------------------------------------------------------------------
"$BIN/bench_capture" --probe 1000 >"$work/probe.out" 2>"$work/probe.err" &
probe=$!
pids+=($probe)
wait_for 10 grep -q ready "$work/probe.out" || { echo "probe did not start"; cat "$work/probe.err"; exit 1; }
ours=()
for i in $(seq 1 "$ROUNDS"); do
  before=$(grep -c captured "$work/probe.out")
  t0=$(now_ns)
  printf 'glyphdock latency %s' "$i" | xclip -selection clipboard
  got_one() { [ "$(grep -c captured "$work/probe.out")" -gt "$before" ]; }
  wait_for 5 got_one || { echo "no capture in round $i"; continue; }
  t1=$(grep captured "$work/probe.out" | sed -n "$((before + 1))p" | awk '{print $2}')
  ours+=($((t1 - t0)))
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
kill "$probe"

# ---- CopyQ's capture -------------------------------------------------------------------------
copyq_median=nan
copyq_rss=nan
copyq_idle=nan
if command -v copyq >/dev/null; then
  copyq >"$work/copyq.log" 2>&1 &
  copyq_pid=$!
  pids+=($copyq_pid)
  wait_for 20 copyq size || { echo "CopyQ did not start"; }
  copyq eval 'for (var i = 0; i < 1000; ++i) add("CopyQ history item number " + i + " with a little more to read")' >/dev/null 2>&1
  # A watcher inside CopyQ's own scripting prints the time each new item appears.
  copyq eval 'var nl = String.fromCharCode(10); var last = str(read(0)); while (true) { var now = str(read(0)); if (now != last) { print(Date.now() + nl); last = now; } sleep(1); }' \
    >"$work/copyq.out" 2>&1 &
  watcher=$!
  pids+=($watcher)
  sleep 1
  theirs=()
  for i in $(seq 1 "$ROUNDS"); do
    before=$(wc -l <"$work/copyq.out")
    t0=$(now_ns)
    printf 'copyq latency %s' "$i" | xclip -selection clipboard
    got_line() { [ "$(wc -l <"$work/copyq.out")" -gt "$before" ]; }
    wait_for 5 got_line || { echo "CopyQ missed round $i"; continue; }
    t1_ms=$(sed -n "$((before + 1))p" "$work/copyq.out")
    theirs+=($((t1_ms * 1000000 - t0)))
  done
  kill "$watcher" 2>/dev/null
  copyq_median=$(printf '%s\n' "${theirs[@]}" | median)
  s0=$(switches "$copyq_pid")
  sleep "$IDLE_SECONDS"
  copyq_idle=$(($(switches "$copyq_pid") - s0))
  copyq_rss=$(rss_kb "$copyq_pid")
  copyq exit >/dev/null 2>&1
fi

# ---- the whole program, idle, with 1000 history items ----------------------------------------
prog_rss=nan
prog_idle=nan
if [ -x "$BIN/glyphdock" ]; then
  make_program_folder
  "$BIN/gdtool" unseed "$prog/Default.db" "$work/seed.db" >/dev/null
  "$BIN/gdtool" dump "$work/seed.db" | python3 -c '
import json, sys
tree = json.load(sys.stdin)
nodes = tree["nodes"]
at = next(i for i, n in enumerate(nodes) if n["level"] == 1 and n["text"] == "Clipboards")
items = [dict(nodes[at], level=2, text="History item %d" % i, imageIndex=4, selectedIndex=4,
              payload="001606Tahoma02[]00FF000008History item number %d with a little more to read" % i)
         for i in range(1000)]
nodes[at + 1:at + 1] = items
json.dump(tree, sys.stdout)' >"$work/tree.json"
  "$BIN/gdtool" create "$prog/Data.db" --from "$work/tree.json" >/dev/null
  printf '[General]\nClipboardMaxCount=1000\n' >"$prog/Settings.ini"
  start_program "$prog"
  gd=$started
  shown() { [ -n "$(xdotool search --onlyvisible --pid "$gd" 2>/dev/null)" ]; }
  if wait_for 20 shown; then
    sleep 2
    s0=$(switches "$gd")
    sleep "$IDLE_SECONDS"
    prog_idle=$(($(switches "$gd") - s0))
    prog_rss=$(rss_kb "$gd")
  fi
  kill "$gd"
fi

echo "capture latency, median of $ROUNDS (ms):"
echo "  X11 floor (xclip sets, xclip reads)   $(ms "$floor_median")"
echo "  Glyphdock capture (1000 items)        $(ms "$ours_median")"
echo "  CopyQ (1000 items)                    $( [ "$copyq_median" = nan ] && echo nan || ms "$copyq_median")"
[ "$copyq_median" != nan ] && awk -v a="$ours_median" -v b="$copyq_median" 'BEGIN {printf "  ratio Glyphdock / CopyQ               %.2f\n", a / b}'
echo "idle over ${IDLE_SECONDS} s, context switches of all threads:"
echo "  glyphdock (whole program)             $prog_idle"
echo "  CopyQ server                          $copyq_idle"
echo "resident memory with 1000 history items (MB):"
echo "  glyphdock (whole program)             $( [ "$prog_rss" = nan ] && echo nan || awk -v k="$prog_rss" 'BEGIN {printf "%.1f", k / 1024}')"
echo "  CopyQ server                          $( [ "$copyq_rss" = nan ] && echo nan || awk -v k="$copyq_rss" 'BEGIN {printf "%.1f", k / 1024}')"
