#!/usr/bin/env python3
"""Draws the small pictures of the canvas views (port pictures, status icons, background tiles
and the stop cursor) into resources/embedded/images/canvas/. Plain shapes, drawn here from
circles, lines and polygons; run again after changing a drawing and commit the PNG files.
Needs only the standard library."""

import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per axis, for smooth edges


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def shape(self, inside, colour):
        """Blends the colour over every pixel by the share of its samples inside the shape."""
        r, g, b, a = colour
        for y in range(self.height):
            for x in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits:
                    cover = a / 255.0 * hits / (SAMPLES * SAMPLES)
                    pr, pg, pb, pa = self.pixels[y][x]
                    out_a = cover + pa / 255.0 * (1 - cover)
                    if out_a <= 0:
                        continue
                    mix = lambda c, pc: (c * cover + pc * pa / 255.0 * (1 - cover)) / out_a
                    self.pixels[y][x] = (round(mix(r, pr)), round(mix(g, pg)), round(mix(b, pb)), round(out_a * 255))

    def write(self, path):
        raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in self.pixels)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def line(x0, y0, x1, y1, w):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= w / 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def both(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


DARK = (40, 40, 40, 255)
GREY = (150, 150, 150, 255)
LIGHT = (220, 220, 220, 255)
GREEN = (50, 170, 70, 255)
AMBER = (235, 160, 30, 255)
RED = (210, 45, 45, 255)
BLUE = (40, 110, 200, 255)
WHITE = (255, 255, 255, 255)


def network_port(lit):
    c = Canvas(24, 20)
    c.shape(rect(1, 1, 23, 19), DARK)
    c.shape(polygon([(5, 4), (19, 4), (19, 13), (15, 13), (15, 16), (9, 16), (9, 13), (5, 13)]), LIGHT if lit else GREY)
    for i in range(4):
        c.shape(rect(7 + i * 3, 5, 8 + i * 3, 8), DARK)
    c.shape(circle(20.5, 17.5, 1.5), GREEN if lit else (90, 90, 90, 255))
    return c


def network_interface():
    c = Canvas(24, 20)
    c.shape(rect(2, 3, 22, 17), GREY)
    c.shape(polygon([(6, 6), (18, 6), (18, 12), (15, 12), (15, 15), (9, 15), (9, 12), (6, 12)]), DARK)
    return c


def serial(pins):
    c = Canvas(24, 16)
    c.shape(polygon([(1, 2), (23, 2), (20, 14), (4, 14)]), GREY)
    for i in range(pins):
        c.shape(circle(5 + i * (14 / max(1, pins - 1)), 6, 1.3), DARK)
    for i in range(pins - 1):
        c.shape(circle(6.5 + i * (11 / max(1, pins - 2)), 10.5, 1.3), DARK)
    return c


def potentiometer():
    c = Canvas(20, 20)
    c.shape(circle(10, 10, 9), GREY)
    c.shape(circle(10, 10, 6), LIGHT)
    c.shape(line(10, 10, 14.5, 5.5, 2), DARK)
    return c


def usb():
    c = Canvas(24, 12)
    c.shape(rect(1, 1, 23, 11), GREY)
    c.shape(rect(4, 4, 20, 8), DARK)
    c.shape(rect(6, 4, 18, 5.5), LIGHT)
    return c


def please_wait():
    c = Canvas(32, 32)
    for i in range(8):
        angle = i * math.pi / 4
        shade = 80 + i * 20
        c.shape(circle(16 + 11 * math.cos(angle), 16 + 11 * math.sin(angle), 3), (shade, shade, shade, 255))
    return c


def dot_icon(colour):
    c = Canvas(14, 14)
    c.shape(circle(7, 7, 6), colour)
    return c


def mute_icon():
    c = dot_icon(RED)
    c.shape(line(3.5, 10.5, 10.5, 3.5, 2), WHITE)
    return c


def clock_icon(colour):
    c = Canvas(14, 14)
    c.shape(circle(7, 7, 6.5), colour)
    c.shape(circle(7, 7, 5), WHITE)
    c.shape(line(7, 7, 7, 3.5, 1.3), DARK)
    c.shape(line(7, 7, 9.5, 8.5, 1.3), DARK)
    return c


def lock_icon(open_shackle):
    c = Canvas(14, 14)
    if open_shackle:
        c.shape(ring(10, 5.5, 3.5, 1.4), GREY)
        c.shape(rect(7, 5.5, 14, 7), (0, 0, 0, 0))
    else:
        c.shape(ring(7, 5.5, 3.5, 1.4), GREY)
    c.shape(rect(2, 6.5, 12, 13), AMBER)
    c.shape(circle(7, 9.5, 1.2), DARK)
    return c


def warning_icon():
    c = Canvas(14, 14)
    c.shape(polygon([(7, 0.5), (13.5, 13), (0.5, 13)]), AMBER)
    c.shape(rect(6.3, 4, 7.7, 9), DARK)
    c.shape(circle(7, 11, 0.9), DARK)
    return c


def error_icon():
    c = dot_icon(RED)
    c.shape(line(4.5, 4.5, 9.5, 9.5, 1.8), WHITE)
    c.shape(line(9.5, 4.5, 4.5, 9.5, 1.8), WHITE)
    return c


def audio_network_icon():
    # A plain badge for network audio: a blue rounded box with a wave.
    c = Canvas(20, 14)
    c.shape(both(rect(2, 0, 18, 14), rect(0, 2, 20, 12), circle(2, 2, 2), circle(18, 2, 2), circle(2, 12, 2), circle(18, 12, 2)), BLUE)
    for i in range(15):
        x = 3 + i
        c.shape(circle(x, 7 - 3 * math.sin(i / 14 * 2 * math.pi), 1), WHITE)
    return c


def tile():
    c = Canvas(32, 32)
    c.shape(rect(0, 0, 32, 32), (200, 200, 200, 255))
    c.shape(rect(0, 0, 32, 1), (185, 185, 185, 255))
    c.shape(rect(0, 0, 1, 32), (185, 185, 185, 255))
    return c


def transparent_tile_black():
    c = Canvas(32, 32)
    c.shape(rect(0, 0, 32, 32), (0, 0, 0, 76))
    c.shape(rect(0, 0, 32, 1), (0, 0, 0, 110))
    c.shape(rect(0, 0, 1, 32), (0, 0, 0, 110))
    return c


def stop_cursor():
    c = Canvas(21, 21)
    c.shape(circle(10.5, 10.5, 9.5), WHITE)
    c.shape(ring(10.5, 10.5, 8.5, 2.2), RED)
    c.shape(line(4.8, 16.2, 16.2, 4.8, 2.2), RED)
    return c


PICTURES = {
    "NetworkPortOn.png": lambda: network_port(True),
    "NetworkPortOff.png": lambda: network_port(False),
    "NetworkInterface.png": network_interface,
    "RS232.png": lambda: serial(5),
    "RS485.png": lambda: serial(3),
    "Pot.png": potentiometer,
    "Usb.png": usb,
    "PleaseWait.png": please_wait,
    "ReadyIcon.png": lambda: dot_icon(GREEN),
    "MuteIcon.png": mute_icon,
    "ClockOkIcon.png": lambda: clock_icon(GREEN),
    "ClockWarningIcon.png": lambda: clock_icon(AMBER),
    "LockIcon.png": lambda: lock_icon(False),
    "UnlockIcon.png": lambda: lock_icon(True),
    "WarningIcon.png": warning_icon,
    "ErrorIcon.png": error_icon,
    "DanteIcon.png": audio_network_icon,
    "Tile.png": tile,
    "TransparentTileBlack.png": transparent_tile_black,
    "StopCursor.png": stop_cursor,
}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "embedded", "images", "canvas")
    os.makedirs(root, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().write(os.path.join(root, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
