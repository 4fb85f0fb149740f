#!/usr/bin/env python3
"""Draws the navigation icons of the web browser item on control pages (home, back, forward,
refresh) into resources/embedded/images/controlviews/. Neutral shapes drawn with the canvas
tool's shapes; run again after changing a drawing and commit the PNG files. Needs only the
standard library."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_canvas_images import Canvas, DARK, GREY, LIGHT, circle, ring, rect, polygon  # noqa: E402

SIZE = 25


def button_face():
    c = Canvas(SIZE, SIZE)
    c.shape(circle(12.5, 12.5, 12), GREY)
    c.shape(circle(12.5, 12.5, 10.5), LIGHT)
    return c


def home():
    c = button_face()
    c.shape(polygon([(5.5, 12.5), (12.5, 5.5), (19.5, 12.5)]), DARK)
    c.shape(rect(7.5, 12, 17.5, 19), DARK)
    c.shape(rect(11, 14.5, 14, 19), LIGHT)
    return c


def arrow(pointing_right):
    c = button_face()
    if pointing_right:
        c.shape(polygon([(13, 6.5), (19.5, 12.5), (13, 18.5)]), DARK)
        c.shape(rect(6, 10.5, 14, 14.5), DARK)
    else:
        c.shape(polygon([(12, 6.5), (5.5, 12.5), (12, 18.5)]), DARK)
        c.shape(rect(11, 10.5, 19, 14.5), DARK)
    return c


def refresh():
    c = button_face()
    c.shape(ring(12.5, 12.5, 6, 2), DARK)
    c.shape(rect(12.5, 4, 20, 12.5), LIGHT)
    c.shape(polygon([(12.5, 3.5), (17, 6.5), (12.5, 9.5)]), DARK)
    return c


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "resources", "embedded", "images", "controlviews")
    os.makedirs(folder, exist_ok=True)
    pictures = {
        "WebHome.png": home(),
        "WebBack.png": arrow(False),
        "WebForward.png": arrow(True),
        "WebRefresh.png": refresh(),
    }
    for name, canvas in pictures.items():
        canvas.write(os.path.join(folder, name))


if __name__ == "__main__":
    main()
