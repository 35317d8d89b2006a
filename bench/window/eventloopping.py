"""Measures how long the program's event loop keeps a window waiting, from outside: sends the
window the window manager's ping (_NET_WM_PING) through the X server, one at a time, and times
each answer, which Qt sends from its event loop. A ping is sent about every `interval` ms, or as
soon as the one before it has been answered when that took longer.
    eventloopping.py WINDOW_ID [INTERVAL_MS]
Runs until its standard input closes, then prints one JSON object: the pings, the longest wait,
the 99th percentile and how many waits were above 50 ms, all in milliseconds."""
import ctypes
import json
import os
import select
import sys
import time

_X = ctypes.CDLL("libX11.so.6")
_X.XOpenDisplay.restype = ctypes.c_void_p
_X.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X.XInternAtom.restype = ctypes.c_ulong
_X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_X.XDefaultRootWindow.restype = ctypes.c_ulong
_X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                          ctypes.c_void_p]
_X.XFlush.argtypes = [ctypes.c_void_p]
_X.XPending.argtypes = [ctypes.c_void_p]
_X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_X.XConnectionNumber.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK = 1 << 17


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    window = int(sys.argv[1], 0)
    interval = float(sys.argv[2]) / 1000 if len(sys.argv) > 2 else 0.01
    display = _X.XOpenDisplay(None)
    protocols = _X.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = _X.XInternAtom(display, b"_NET_WM_PING", 0)
    root = _X.XDefaultRootWindow(display)
    _X.XSelectInput(display, root, STRUCTURE_NOTIFY_MASK)
    fd = _X.XConnectionNumber(display)
    waits = []
    sequence = 0
    sent_at = None
    next_at = time.monotonic()
    event = Event()
    while True:
        now = time.monotonic()
        if sent_at is None and now >= next_at:
            sequence += 1
            message = Event()
            message.client.type = CLIENT_MESSAGE
            message.client.window = window
            message.client.message_type = protocols
            message.client.format = 32
            message.client.data[0] = ping
            message.client.data[1] = sequence
            message.client.data[2] = window
            _X.XSendEvent(display, window, 0, 0, ctypes.byref(message))
            _X.XFlush(display)
            sent_at = time.monotonic()
            next_at = sent_at + interval
        timeout = max(0.0, next_at - time.monotonic()) if sent_at is None else 0.5
        ready, _, _ = select.select([fd, sys.stdin], [], [], timeout)
        if sys.stdin in ready and not os.read(sys.stdin.fileno(), 4096):
            break
        while _X.XPending(display):
            _X.XNextEvent(display, ctypes.byref(event))
            c = event.client
            if (event.type == CLIENT_MESSAGE and c.message_type == protocols and c.data[0] == ping
                    and c.data[1] == sequence and sent_at is not None):
                waits.append((time.monotonic() - sent_at) * 1000)
                sent_at = None
    ordered = sorted(waits)
    print(json.dumps({
        "pings": len(waits),
        "longest_ms": round(ordered[-1], 1) if ordered else None,
        "p99_ms": round(ordered[int(len(ordered) * 0.99) - 1], 1) if len(ordered) >= 100 else None,
        "above_50ms": sum(1 for w in waits if w > 50),
        "unanswered": sent_at is not None,
    }))


main()
