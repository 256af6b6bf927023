#!/usr/bin/env bash
# Startup time measured against CopyQ on one private Xvfb display with openbox, in one run:
#  - Glyphdock: from the process start to its menu bar being on screen (viewable), with a data
#    file of 1000 Clipboards items (made here with gdtool from generated JSON);
#  - CopyQ: from the server's process start to its command line answering (`copyq count`,
#    run back to back until it prints the number of items), with 1000 items in its history.
# The two alternate run by run after one unmeasured warm-up start each; each start ends (and the
# process is gone) before the next begins. Prints the medians and the ratio Glyphdock / CopyQ
# (goal: at most 1).
#
#   bench/bench_startup.sh BIN_DIR      (BIN_DIR holds glyphdock, gdtool, Default.db)
#   RUNS=N                              measured starts of each program (default 11)
set -u
BIN=$(cd "${1:?usage: bench_startup.sh BIN_DIR}" && pwd)
RUNS=${RUNS:-11}
ITEMS=1000

source "$(cd "$(dirname "$0")" && pwd)/../tests/e2e/lib.sh"

have_tools Xvfb openbox xdpyinfo xprop python3 || exit 1
make_work bench-startup
start_x || { echo "setup failed: $setup_failure"; exit 1; }
use_private_xdg

# ---- the timer ---------------------------------------------------------------------------------------
# startup.py window PROGRAM...: starts PROGRAM and prints the milliseconds until a window of that
#   process (by _NET_WM_PID among the window manager's clients) that is 26 px high is viewable,
#   then ends the process (SIGTERM) and waits for it.
# startup.py answer PROGRAM... -- CLIENT...: starts PROGRAM and prints the milliseconds until
#   CLIENT, run again and again, ends with status 0 and prints something, then runs
#   PROGRAM exit and waits for the server to end.
# The clock starts just before the process is created. X is asked through libX11 (ctypes): one
# round trip for the client list, two for a new client, one for the map state.
cat >"$work/startup.py" <<'EOF'
import ctypes, ctypes.util, subprocess, sys, time

def watch_window(cmd):
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x.XSetErrorHandler(ctypes.cast(handler, ctypes.c_void_p))  # windows may vanish between calls

    class Attributes(ctypes.Structure):  # XWindowAttributes
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                    ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                    ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                    ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                    ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                    ("screen", ctypes.c_void_p)]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]

    d = x.XOpenDisplay(None)
    root = x.XDefaultRootWindow(d)
    client_list = x.XInternAtom(d, b"_NET_CLIENT_LIST", 0)
    wm_pid = x.XInternAtom(d, b"_NET_WM_PID", 0)

    def cardinals(window, atom):
        t, f = ctypes.c_ulong(), ctypes.c_int()
        n, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if x.XGetWindowProperty(d, window, atom, 0, 4096, 0, 0, ctypes.byref(t), ctypes.byref(f), ctypes.byref(n),
                                ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return []
        values = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n.value]) if f.value == 32 else []
        x.XFree(data)
        return values

    known = set(cardinals(root, client_list))  # windows there before the start are not ours
    ours = []
    attributes = Attributes()
    t0 = time.monotonic()
    process = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while time.monotonic() - t0 < 60:
        for w in cardinals(root, client_list):
            if w not in known:
                known.add(w)
                if cardinals(w, wm_pid) == [process.pid]:
                    ours.append(w)
        for w in ours:
            if x.XGetWindowAttributes(d, w, ctypes.byref(attributes)) and attributes.map_state == 2 \
                    and attributes.height == 26:
                return process, (time.monotonic() - t0) * 1000
        if process.poll() is not None:
            break
        time.sleep(0.002)
    return process, None

def watch_answer(cmd, client):
    t0 = time.monotonic()
    process = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while time.monotonic() - t0 < 60:
        r = subprocess.run(client, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if r.returncode == 0 and r.stdout.strip():
            return process, (time.monotonic() - t0) * 1000
    return process, None

mode, args = sys.argv[1], sys.argv[2:]
if mode == "window":
    process, ms = watch_window(args)
    process.terminate()
else:
    cut = args.index("--")
    process, ms = watch_answer(args[:cut], args[cut + 1:])
    subprocess.run(args[:cut] + ["exit"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    process.wait(timeout=20)
except subprocess.TimeoutExpired:
    process.kill()
    process.wait()
print("nan" if ms is None else "%.1f" % ms, flush=True)
EOF
gone() { ! kill -0 "$1" 2>/dev/null; }

# ---- Glyphdock with 1000 Clipboards items ----------------------------------------------------------
make_program_folder --languages
"$BIN/gdtool" unseed "$prog/Default.db" "$work/seed.db" >/dev/null || exit 1
"$BIN/gdtool" dump "$work/seed.db" | python3 -c '
import json, sys
tree = json.load(sys.stdin)
nodes = tree["nodes"]
at = next(i for i, n in enumerate(nodes) if n["level"] == 1 and n["text"] == "Clipboards")
text = next(n for n in nodes if n["level"] == 2 and n["imageIndex"] == 4 and n["payload"])
prefix = text["payload"][:4 + int(text["payload"][:4], 16)]  # a text item'"'"'s font prefix
items = [dict(text, level=2, stateIndex=-1, text="History item %d" % i,
              payload=prefix + "History item number %d with a little more text to read" % i)
         for i in range(int(sys.argv[1]))]
nodes[at + 1:at + 1] = items
json.dump(tree, sys.stdout)' "$ITEMS" >"$work/tree.json" || exit 1
"$BIN/gdtool" create "$work/Data.db" --from "$work/tree.json" >/dev/null || exit 1
printf '[General]\nClipboardMaxCount=%d\n' "$ITEMS" >"$work/Settings.ini"

glyphdock_start() {  # prints the milliseconds to the bar, or nan
  cp "$work/Data.db" "$work/Settings.ini" "$prog/"  # every start reads the same files
  python3 "$work/startup.py" window "$prog/glyphdock"
}

# ---- CopyQ with 1000 history items -------------------------------------------------------------------
have_copyq=0
if command -v copyq >/dev/null; then
  copyq >"$work/copyq.log" 2>&1 &
  copyq_pid=$!
  pids+=($copyq_pid)
  if wait_for 30 copyq count; then
    copyq config maxitems "$ITEMS" >/dev/null 2>&1
    copyq eval "for (var i = $ITEMS - 1; i >= 0; --i) add('History item number ' + i + ' with a little more text to read')" \
      >/dev/null 2>&1
    [ "$(copyq count 2>/dev/null)" -ge "$ITEMS" ] && have_copyq=1
    copyq exit >/dev/null 2>&1
    wait_for 20 gone "$copyq_pid" || kill -9 "$copyq_pid"
  fi
  [ "$have_copyq" -eq 1 ] || echo "CopyQ could not be prepared; measuring Glyphdock only"
else
  echo "copyq is not installed; measuring Glyphdock only"
fi

copyq_start() {  # prints the milliseconds to the first answer, or nan
  python3 "$work/startup.py" answer copyq -- copyq count
}

# ---- the runs ----------------------------------------------------------------------------------------
glyphdock_start >/dev/null  # warm-up: caches, fonts
[ "$have_copyq" -eq 1 ] && copyq_start >/dev/null
ours=()
theirs=()
for i in $(seq 1 "$RUNS"); do
  ours+=("$(glyphdock_start)")
  [ "$have_copyq" -eq 1 ] && theirs+=("$(copyq_start)")
done
[ -n "${VERBOSE:-}" ] && echo "Glyphdock: ${ours[*]}" && echo "CopyQ: ${theirs[*]}"
ours_median=$(printf '%s\n' "${ours[@]}" | grep -v nan | median)
theirs_median=nan
[ "$have_copyq" -eq 1 ] && theirs_median=$(printf '%s\n' "${theirs[@]}" | grep -v nan | median)

echo "startup with $ITEMS history items, median of $RUNS starts (ms):"
echo "  Glyphdock, process start to the bar on screen        $ours_median"
echo "  CopyQ, server start to 'copyq count' answering        $theirs_median"
if [ "$ours_median" != nan ] && [ "$theirs_median" != nan ]; then
  awk -v a="$ours_median" -v b="$theirs_median" 'BEGIN {printf "  ratio Glyphdock / CopyQ                               %.2f (goal <= 1)\n", a / b}'
fi
