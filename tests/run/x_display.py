"""A private X server (Xvfb, no window manager) and what the standalone program tests do on it
through Xlib: find a program's windows, read their title and geometry, send the close message a
window manager sends, click through XTest, and save the screen as a PNG. Needs python3-xlib."""

import os
import struct
import subprocess
import time
import zlib

from Xlib import X, display as xdisplay
from Xlib.ext import xtest
from Xlib.protocol import event


class PrivateXServer:
    """Xvfb on a free display number, stopped on close()."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"
        self.display = xdisplay.Display(self.name)
        self.root = self.display.screen().root
        # A window manager makes these names known before any program starts; JUCE only looks
        # them up, and without them a window never asks for the close message.
        for name in ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING"):
            self.display.intern_atom(name)
        self.display.sync()

    def close(self):
        self.display.close()
        self.process.terminate()
        self.process.wait(10)

    def _property(self, window, name):
        atom = self.display.intern_atom(name)
        reply = window.get_full_property(atom, X.AnyPropertyType)
        return reply.value if reply else None

    def shown_windows(self, pid):
        """The viewable top-level windows of a process."""
        found = []
        for window in self.root.query_tree().children:
            try:
                value = self._property(window, "_NET_WM_PID")
                if value is None or value[0] != pid:
                    continue
                if window.get_attributes().map_state == X.IsViewable:
                    found.append(window)
            except Exception:  # a window that went away meanwhile
                continue
        return found

    def wait_for_window(self, pid, seconds=60, process=None):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            windows = self.shown_windows(pid)
            if windows:
                return windows[0]
            if process is not None and process.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def title(self, window):
        value = self._property(window, "_NET_WM_NAME") or self._property(window, "WM_NAME") or b""
        return value.decode() if isinstance(value, bytes) else str(value)

    def geometry(self, window):
        """x, y, width, height on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def send_close_message(self, window):
        """WM_DELETE_WINDOW, as a window manager sends it for the title bar's close button."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def click(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()
        time.sleep(0.15)
        xtest.fake_input(self.display, X.ButtonPress, 1)
        self.display.sync()
        time.sleep(0.1)
        xtest.fake_input(self.display, X.ButtonRelease, 1)
        self.display.sync()

    def save_screen_png(self, path, area=None):
        g = self.root.get_geometry()
        x, y, w, h = area if area else (0, 0, g.width, g.height)
        raw = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
        rows = []
        for row in range(h):
            line = raw[row * w * 4:(row + 1) * w * 4]
            rgb = bytearray(w * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(b"\0" + bytes(rgb))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))

    def pixel(self, x, y):
        raw = self.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return (raw[2], raw[1], raw[0])
