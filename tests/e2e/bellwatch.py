#!/usr/bin/env python3
"""Prints one line "bell" for every bell rung on the X display named by $DISPLAY.

Listens for XKB bell notifications through libX11 (ctypes), so no X bindings for Python are
needed. Prints "ready" once it listens, so a test can wait for that before it rings."""
import ctypes
import ctypes.util
import sys

XKB_USE_CORE_KBD = 0x100
XKB_BELL_NOTIFY = 8
XKB_BELL_NOTIFY_MASK = 1 << 8


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
    x11.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]

    dpy = x11.XOpenDisplay(None)
    if not dpy:
        print("cannot open display", file=sys.stderr)
        return 1
    opcode, event_base, error_base = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    major, minor = ctypes.c_int(1), ctypes.c_int(0)
    if not x11.XkbQueryExtension(dpy, ctypes.byref(opcode), ctypes.byref(event_base), ctypes.byref(error_base),
                                 ctypes.byref(major), ctypes.byref(minor)):
        print("no XKB extension", file=sys.stderr)
        return 1
    x11.XkbSelectEvents(dpy, XKB_USE_CORE_KBD, XKB_BELL_NOTIFY_MASK, XKB_BELL_NOTIFY_MASK)
    x11.XFlush(dpy)
    print("ready", flush=True)

    # XkbAnyEvent: int type; unsigned long serial; Bool send_event; Display *display; Time time; int xkb_type
    class XkbAnyEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("time", ctypes.c_ulong), ("xkb_type", ctypes.c_int)]

    event = ctypes.create_string_buffer(256)  # larger than any XEvent
    while True:
        x11.XNextEvent(dpy, event)
        any_event = XkbAnyEvent.from_buffer(event)
        if any_event.type == event_base.value and any_event.xkb_type == XKB_BELL_NOTIFY:
            print("bell", flush=True)


if __name__ == "__main__":
    sys.exit(main())
