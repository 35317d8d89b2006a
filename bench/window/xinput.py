"""Real input through the X server (the XTest extension) and the X server's list of windows.

This is how the window benchmark presses buttons when the program runs without its
accessibility bridge: a mouse click where the button is, a key press into the focused window.
Only libX11 and libXtst, through ctypes; the window list comes from xwininfo.
"""
import ctypes
import os
import sys
import re
import subprocess

_X = ctypes.CDLL("libX11.so.6")
_XTST = ctypes.CDLL("libXtst.so.6")
_X.XOpenDisplay.restype = ctypes.c_void_p
_X.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X.XFlush.argtypes = [ctypes.c_void_p]
_X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_X.XKeysymToKeycode.restype = ctypes.c_ubyte
_X.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                              ctypes.POINTER(ctypes.c_int)]
_X.XCloseDisplay.argtypes = [ctypes.c_void_p]
_XTST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]
_XTST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_XTST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# A window can be gone by the time its name is asked for; Xlib's default handler would end the
# process over that.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_X.XSetErrorHandler(_ERROR_HANDLER)

class _Image(ctypes.Structure):
    # The leading members of XImage.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


_X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_X.XGetImage.restype = ctypes.c_void_p
_X.XDestroyImage.argtypes = [ctypes.c_void_p]
_X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X.XDefaultRootWindow.restype = ctypes.c_ulong

KEYS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Alt_L": 0xFFE9}

_WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) "(.*)": .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$')


class Display:
    def __init__(self):
        self._display = _X.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")

    def close(self):
        if self._display:
            _X.XCloseDisplay(self._display)
            self._display = None

    def click(self, x, y):
        d = self._display
        _XTST.XTestFakeMotionEvent(d, -1, int(x), int(y), 0)
        _XTST.XTestFakeButtonEvent(d, 1, 1, 0)
        _XTST.XTestFakeButtonEvent(d, 1, 0, 0)
        _X.XSync(d, 0)

    def focus(self):
        """The window that has the keyboard focus."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        _X.XGetInputFocus(self._display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def snapshot(self, x, y, w, h):
        """The pixels of a rectangle of the screen, as bytes."""
        d = self._display
        image = _X.XGetImage(d, _X.XDefaultRootWindow(d), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return b""
        fields = ctypes.cast(image, ctypes.POINTER(_Image)).contents
        data = ctypes.string_at(fields.data, fields.bytes_per_line * fields.height)
        _X.XDestroyImage(image)
        return data

    def key(self, *names):
        """Presses the keys together (a chord such as Alt+T), then lets them go."""
        d = self._display
        codes = [_X.XKeysymToKeycode(d, KEYS.get(n, ord(n) if len(n) == 1 else 0)) for n in names]
        for code in codes:
            _XTST.XTestFakeKeyEvent(d, code, 1, 0)
        for code in reversed(codes):
            _XTST.XTestFakeKeyEvent(d, code, 0, 0)
        _X.XSync(d, 0)


def windows():
    """The top-level windows with a name, mapped or not: {name: [(id, x, y, w, h)]}."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                         check=True).stdout
    found = {}
    for line in out.splitlines():
        m = _WINDOW_LINE.match(line)
        if m:
            found.setdefault(m.group(2), []).append(
                (m.group(1), int(m.group(7)), int(m.group(8)), int(m.group(3)), int(m.group(4))))
    return found


def viewable(window_id):
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    return "IsViewable" in out


def viewable_window(title):
    """(x, y, w, h) of the first viewable top-level window named title, or None."""
    for window_id, x, y, w, h in windows().get(title, []):
        if viewable(window_id):
            return (x, y, w, h)
    return None


class _MapEvent(ctypes.Structure):
    # The leading members shared by XMapEvent, XUnmapEvent and XDestroyWindowEvent: the window
    # that changed follows the one the event was selected on.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("map", _MapEvent), ("pad", ctypes.c_long * 24)]


_X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X.XDefaultRootWindow.restype = ctypes.c_ulong
_X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_X.XPending.argtypes = [ctypes.c_void_p]
_X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
_X.XConnectionNumber.argtypes = [ctypes.c_void_p]
_X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_X.XInternAtom.restype = ctypes.c_ulong
_X.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
_X.XFree.argtypes = [ctypes.c_void_p]

MAP_NOTIFY = 19
UNMAP_NOTIFY = 18
DESTROY_NOTIFY = 17
_SUBSTRUCTURE_NOTIFY = 1 << 19


class WindowWatch:
    """Top-level windows being mapped, unmapped and destroyed, as the X server reports them, with
    the time each report was read. Without a window manager every top-level window is a child
    of the root window, so watching the root's substructure sees them all."""

    def __init__(self):
        self._display = _X.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        _X.XSelectInput(self._display, _X.XDefaultRootWindow(self._display), _SUBSTRUCTURE_NOTIFY)
        _X.XSync(self._display, 0)
        self.fd = _X.XConnectionNumber(self._display)
        self._names = {}
        self._title_atoms = [_X.XInternAtom(self._display, b"_NET_WM_NAME", 0),
                             _X.XInternAtom(self._display, b"WM_NAME", 0)]

    def name(self, window):
        """The window's title (UTF-8, as Qt sets it), "" when it has none or is gone."""
        if window in self._names:
            return self._names[window]
        for atom in self._title_atoms:
            kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), \
                ctypes.c_ulong()
            data = ctypes.c_void_p()
            status = _X.XGetWindowProperty(self._display, window, atom, 0, 1024, 0, 0,
                                           ctypes.byref(kind), ctypes.byref(size),
                                           ctypes.byref(count), ctypes.byref(left),
                                           ctypes.byref(data))
            if status == 0 and data.value:
                text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
                _X.XFree(data)
                if text:
                    self._names[window] = text
                    return text
        return ""

    def events(self):
        """The reports waiting now: a list of (kind, window id, window name)."""
        found = []
        event = _Event()
        while _X.XPending(self._display):
            _X.XNextEvent(self._display, ctypes.byref(event))
            kind = event.map.type
            if kind in (MAP_NOTIFY, UNMAP_NOTIFY, DESTROY_NOTIFY):
                window = event.map.window
                name = self.name(window) if kind == MAP_NOTIFY else self._names.get(window, "")
                found.append((kind, window, name))
                if os.environ.get("BENCH_DEBUG"):
                    print("X: %d %x %r" % (kind, window, name), file=sys.stderr)
                if kind == DESTROY_NOTIFY:
                    self._names.pop(window, None)
        return found
