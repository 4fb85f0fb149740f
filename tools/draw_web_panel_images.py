#!/usr/bin/env python3
"""Draws the pictures of the web panel's controls (dial buttons, meter masks, slider thumbs,
toggle button states and the image placeholder) into resources/embedded/web/. Plain shapes,
drawn with the canvas tool's shapes; run again after changing a drawing and commit the PNG
files. Needs only the standard library."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_canvas_images import Canvas, DARK, GREY, LIGHT, GREEN, WHITE, circle, ring, rect, line, polygon  # noqa: E402

SHADOW = (0, 0, 0, 110)


def dial_button(label_bars):
    """A round button with one to three bars (1x, 5x, 10x steps)."""
    c = Canvas(24, 24)
    c.shape(circle(12, 12, 11), GREY)
    c.shape(circle(12, 12, 9), LIGHT)
    for i in range(label_bars):
        x = 12 + (i - (label_bars - 1) / 2) * 4
        c.shape(rect(x - 1, 7, x + 1, 17), DARK)
    return c


def dial_arrow(up):
    c = Canvas(24, 24)
    c.shape(circle(12, 12, 11), GREY)
    c.shape(circle(12, 12, 9), LIGHT)
    tip, base = (6, 16) if up else (18, 8)
    c.shape(polygon([(6, base), (18, base), (12, tip)]), DARK)
    return c


def meter_mask(horizontal):
    """A frame with tick marks; the bar shows through the transparent middle."""
    w, h = (120, 16) if horizontal else (16, 120)
    c = Canvas(w, h)
    c.shape(lambda x, y: not (2 <= x <= w - 2 and 2 <= y <= h - 2), DARK)
    for i in range(1, 10):
        if horizontal:
            c.shape(rect(i * 12 - 0.5, 2, i * 12 + 0.5, 5), SHADOW)
        else:
            c.shape(rect(2, i * 12 - 0.5, 5, i * 12 + 0.5), SHADOW)
    return c


def thumb(horizontal):
    w, h = (14, 24) if horizontal else (24, 14)
    c = Canvas(w, h)
    c.shape(rect(1, 1, w - 1, h - 1), GREY)
    c.shape(rect(2, 2, w - 2, h - 2), LIGHT)
    if horizontal:
        c.shape(rect(w / 2 - 0.75, 4, w / 2 + 0.75, h - 4), DARK)
    else:
        c.shape(rect(4, h / 2 - 0.75, w - 4, h / 2 + 0.75), DARK)
    return c


def rotate_thumb():
    c = Canvas(40, 40)
    c.shape(circle(20, 20, 19), GREY)
    c.shape(circle(20, 20, 16), LIGHT)
    c.shape(line(20, 20, 20, 6, 3), DARK)
    return c


def toggle(on):
    c = Canvas(40, 20)
    c.shape(rect(1, 1, 39, 19), GREEN if on else GREY)
    c.shape(circle(30 if on else 10, 10, 7), WHITE)
    return c


def image_placeholder():
    c = Canvas(32, 32)
    c.shape(rect(1, 1, 31, 31), LIGHT)
    c.shape(ring(10, 10, 4, 2), GREY)
    c.shape(polygon([(3, 29), (13, 15), (20, 23), (24, 19), (29, 29)]), GREY)
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "embedded", "web")
    os.makedirs(folder, exist_ok=True)
    pictures = {
        "Dial1X.png": dial_button(1),
        "Dial5X.png": dial_button(2),
        "Dial10X.png": dial_button(3),
        "DialUp.png": dial_arrow(True),
        "DialDown.png": dial_arrow(False),
        "HMeterMask.png": meter_mask(True),
        "VMeterMask.png": meter_mask(False),
        "HorizontalThumb.png": thumb(True),
        "VerticalThumb.png": thumb(False),
        "RotateThumb.png": rotate_thumb(),
        "ToggleButtonOff.png": toggle(False),
        "ToggleButtonOn.png": toggle(True),
        "Image.png": image_placeholder(),
    }
    for name, canvas in pictures.items():
        canvas.write(os.path.join(folder, name))


if __name__ == "__main__":
    main()
