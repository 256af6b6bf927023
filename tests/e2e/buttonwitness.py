#!/usr/bin/env python3
"""Prints "press N" / "release N" for every mouse-button event the X server delivers to the
client that owns a given window, core or XInput 2.

Usage: buttonwitness.py WINDOW_ID

Uses the RECORD extension through libXtst (ctypes), so no X bindings for Python are needed.
Prints "ready" once it records, so a test can wait for that before it clicks."""
import ctypes
import ctypes.util
import sys

BUTTON_PRESS, BUTTON_RELEASE, GENERIC_EVENT = 4, 5, 35
XI_BUTTON_PRESS, XI_BUTTON_RELEASE = 4, 5
FROM_SERVER = 0


class Range8(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ubyte), ("last", ctypes.c_ubyte)]


class Range16(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ushort), ("last", ctypes.c_ushort)]


class ExtRange(ctypes.Structure):
    _fields_ = [("ext_major", Range8), ("ext_minor", Range16)]


class RecordRange(ctypes.Structure):
    _fields_ = [("core_requests", Range8), ("core_replies", Range8), ("ext_requests", ExtRange),
                ("ext_replies", ExtRange), ("delivered_events", Range8), ("device_events", Range8),
                ("errors", Range8), ("client_started", ctypes.c_int), ("client_died", ctypes.c_int)]


class InterceptData(ctypes.Structure):
    _fields_ = [("id_base", ctypes.c_ulong), ("server_time", ctypes.c_ulong), ("client_seq", ctypes.c_ulong),
                ("category", ctypes.c_int), ("client_swapped", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("data_len", ctypes.c_ulong)]


CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(InterceptData))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    window = int(sys.argv[1], 0)
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XRecordQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xtst.XRecordAllocRange.restype = ctypes.POINTER(RecordRange)
    xtst.XRecordCreateContext.restype = ctypes.c_ulong
    xtst.XRecordCreateContext.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong), ctypes.c_int,
                                          ctypes.POINTER(ctypes.POINTER(RecordRange)), ctypes.c_int]
    xtst.XRecordEnableContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong, CALLBACK, ctypes.c_void_p]
    xtst.XRecordFreeData.argtypes = [ctypes.POINTER(InterceptData)]

    control = x11.XOpenDisplay(None)
    data = x11.XOpenDisplay(None)
    if not control or not data:
        print("cannot open display", file=sys.stderr)
        return 1
    major, minor = ctypes.c_int(), ctypes.c_int()
    if not xtst.XRecordQueryVersion(control, ctypes.byref(major), ctypes.byref(minor)):
        print("no RECORD extension", file=sys.stderr)
        return 1
    rng = xtst.XRecordAllocRange()
    rng.contents.delivered_events.first = BUTTON_PRESS
    rng.contents.delivered_events.last = GENERIC_EVENT
    clients = (ctypes.c_ulong * 1)(window)
    ranges = (ctypes.POINTER(RecordRange) * 1)(rng)
    context = xtst.XRecordCreateContext(control, 0, clients, 1, ranges, 1)
    x11.XSync(control, 0)
    if not context:
        print("cannot record", file=sys.stderr)
        return 1

    first = [True]

    def on_data(_closure, intercept):
        d = intercept.contents
        if first[0]:
            first[0] = False
            print("ready", flush=True)
        if d.category == FROM_SERVER and d.data_len > 0:
            raw = bytes(d.data[:max(32, d.data_len * 4)])
            kind = raw[0] & 0x7F
            if kind in (BUTTON_PRESS, BUTTON_RELEASE):
                print(("press" if kind == BUTTON_PRESS else "release"), raw[1], flush=True)
            elif kind == GENERIC_EVENT and len(raw) >= 20:
                evtype = int.from_bytes(raw[8:10], "little")
                detail = int.from_bytes(raw[16:20], "little")
                if evtype in (XI_BUTTON_PRESS, XI_BUTTON_RELEASE):
                    print(("press" if evtype == XI_BUTTON_PRESS else "release"), detail, flush=True)
        xtst.XRecordFreeData(intercept)

    callback = CALLBACK(on_data)
    # The first callback (the start of recording) says "ready".
    xtst.XRecordEnableContext(data, context, callback, None)
    return 0


if __name__ == "__main__":
    sys.exit(main())
