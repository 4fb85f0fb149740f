#!/usr/bin/env python3
"""Draws the pictures that compiled-in pages name: the front plates of the mini panels (the
background of their pages, resources/embedded/images/panels/Mini_<model>.png), the transport
and power pictures of the 3rd-party device pages (resources/embedded/images/pages/TP_*.png)
and the logo of the first edition (LogoWhiteOnBlack.png). Plain shapes, drawn with the canvas
tool's shapes; run again after changing a drawing and commit the PNG files. Needs only the
standard library.

The mini plates are drawn from the mini panel pages' own layout (tools/designgen), so that a
knob ring or a key frame lies under each control of the page."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "designgen"))
sys.dont_write_bytecode = True

from draw_canvas_images import Canvas, DARK, GREEN, GREY, LIGHT, WHITE, circle, line, polygon, rect, ring  # noqa: E402
from families import pages  # noqa: E402

ROOT = os.path.join(HERE, os.pardir, "resources", "embedded", "images")
PLATE = (58, 60, 64, 255)
PLATE_EDGE = (90, 92, 98, 255)
SCREW = (120, 122, 128, 255)
BUTTON = (70, 72, 78, 255)


def _control_boxes(rows, size):
    """(kind, x, y, w, h) of every control of a mini page, as the page template places them."""
    width, height = size
    if not rows:
        return []
    row_heights = [max(pages.CONTROL_SIZE[kind][1] for kind in row) for row in rows]
    y = (height - sum(row_heights) - pages.ROW_GAP * (len(rows) - 1)) // 2
    y -= y % 10
    boxes = []
    for row, row_height in zip(rows, row_heights):
        slot = width // len(row)
        for column, kind in enumerate(row):
            w, h = pages.CONTROL_SIZE[kind]
            x = column * slot + (slot - w) // 2
            x -= x % 10
            boxes.append((kind, x, y + (row_height - h) // 2, w, h))
        y += row_height + pages.ROW_GAP
    return boxes


def mini_plate(rows, single_knob=False):
    """The front plate of a mini panel: a rounded plate with two screws, a ring around each
    knob and a frame around each key. The one-knob panel's page places no control: its knob
    is drawn in the middle."""
    width, height = pages.MINI_SIZE
    c = Canvas(width, height)
    c.shape(rect(0, 0, width, height), PLATE_EDGE)
    c.shape(rect(3, 3, width - 3, height - 3), PLATE)
    for sy in (12, height - 12):
        c.shape(circle(width / 2, sy, 4), SCREW)
        c.shape(line(width / 2 - 3, sy, width / 2 + 3, sy, 1.2), DARK)
    boxes = _control_boxes(rows, pages.MINI_SIZE)
    if single_knob:
        boxes = [(pages.KNOB, (width - 60) // 2, (height - 60) // 2, 60, 60)]
    for kind, x, y, w, h in boxes:
        cx, cy = x + w / 2, y + h / 2
        if kind == pages.KNOB:
            c.shape(ring(cx, cy, w / 2 - 1, 3), GREY)
            for k in range(11):
                # Scale marks from seven to five o'clock.
                import math
                angle = math.radians(225 - k * 27)
                r0, r1 = w / 2 - 7, w / 2 - 4
                c.shape(line(cx + r0 * math.cos(angle), cy - r0 * math.sin(angle),
                             cx + r1 * math.cos(angle), cy - r1 * math.sin(angle), 1.0), LIGHT)
        else:
            c.shape(rect(x - 2, y - 2, x + w + 2, y + h + 2), GREY)
            c.shape(rect(x, y, x + w, y + h), BUTTON)
            c.shape(rect(x + w / 2 - 6, y + h - 6, x + w / 2 + 6, y + h - 4), GREEN)
    return c


def round_button(symbol, colour=LIGHT):
    c = Canvas(40, 40)
    c.shape(circle(20, 20, 19), GREY)
    c.shape(circle(20, 20, 16), DARK)
    symbol(c, colour)
    return c


def play(c, colour):
    c.shape(polygon([(15, 11), (15, 29), (30, 20)]), colour)


def pause(c, colour):
    c.shape(rect(13, 11, 18, 29), colour)
    c.shape(rect(22, 11, 27, 29), colour)


def stop(c, colour):
    c.shape(rect(12, 12, 28, 28), colour)


def power(c, colour):
    """The power sign: an open ring with a bar through its gap."""
    import math

    def open_ring(x, y):
        dx, dy = x - 20, y - 21
        distance = math.hypot(dx, dy)
        in_gap = dy < 0 and abs(dx) < 5
        return 7.5 <= distance <= 10.5 and not in_gap

    c.shape(open_ring, colour)
    c.shape(rect(18.5, 8, 21.5, 20), colour)


def logo():
    """The first edition's logo: three white sound arcs and a bar on black."""
    c = Canvas(160, 48)
    c.shape(rect(0, 0, 160, 48), (0, 0, 0, 255))
    for k, r in enumerate((8, 15, 22)):
        def arc(x, y, r=r):
            import math
            dx, dy = x - 18, y - 24
            return r - 1.5 <= math.hypot(dx, dy) <= r + 1.5 and dx > 0 and abs(dy) < dx * 1.2
        c.shape(arc, WHITE)
    c.shape(rect(50, 21, 150, 27), WHITE)
    c.shape(rect(50, 12, 56, 36), WHITE)
    return c


def main():
    written = []

    def save(canvas, folder, name):
        path = os.path.join(ROOT, folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        canvas.write(path)
        written.append(os.path.relpath(path, os.path.join(HERE, os.pardir)))

    for file_name, _, rows in pages.MINI_PANELS:
        model = file_name[len("PanelMini_"):-len(".xml")]
        save(mini_plate(rows, single_knob=not rows), "panels", model + ".png")
    save(round_button(play), "pages", "TP_PlayEnabled.png")
    save(round_button(pause), "pages", "TP_PauseEnabled.png")
    save(round_button(stop), "pages", "TP_StopEnabled.png")
    save(round_button(power, GREY), "pages", "TP_PowerOff.png")
    save(round_button(power, GREEN), "pages", "TP_PowerOn.png")
    save(logo(), "startup", "LogoWhiteOnBlack.png")
    for path in written:
        print("wrote: " + path)


if __name__ == "__main__":
    main()
