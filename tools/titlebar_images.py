#!/usr/bin/env python3
"""Writes the pictures of the title-bar buttons, 13 by 13 pixel PNGs, into
resources/embedded/images/titlebar/.

Each picture is drawn below as a grid of characters: '#' is the glyph in light grey, '+' the
same grey at half strength (a softer edge or fill), '.' is transparent. A clear pixel below or
right of the glyph takes a dark shadow, so that the light glyph reads both on the dark grey of
the bars and on the white panel of the project bar (its mute buttons sit there).

    python3 tools/titlebar_images.py            rewrites the pictures
    python3 tools/titlebar_images.py --check    exits 1 when a picture differs
"""

import argparse
import os
import struct
import sys
import zlib

OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                      "resources", "embedded", "images", "titlebar")

SIZE = 13
GLYPH = (0xE8, 0xE8, 0xE8)
SHADOW = (0x20, 0x20, 0x20)
SHADOW_ALPHA = 170

PICTURES = {
    "CloseButton": [
        ".............",
        ".##.......##.",
        ".###.....###.",
        "..###...###..",
        "...###.###...",
        "....#####....",
        ".....###.....",
        "....#####....",
        "...###.###...",
        "..###...###..",
        ".###.....###.",
        ".##.......##.",
        ".............",
    ],
    "SaveButton": [
        ".............",
        ".##########..",
        ".#.+####+.#+.",
        ".#.+####+.##.",
        ".#.+####+..#.",
        ".#.+++++++.#.",
        ".#.........#.",
        ".#.#######.#.",
        ".#.#.....#.#.",
        ".#.#.....#.#.",
        ".#.#.....#.#.",
        ".###########.",
        ".............",
    ],
    "PinButton": [
        ".............",
        "....#####....",
        "....#...#....",
        "....#...#....",
        "....#...#....",
        "...#.....#...",
        "..#########..",
        "......#......",
        "......#......",
        "......#......",
        "......#......",
        "......+......",
        ".............",
    ],
    "PinnedButton": [
        ".............",
        ".............",
        ".............",
        "....#####....",
        "....#####....",
        "....#####....",
        "...#######...",
        "..#########..",
        "......#......",
        "......#......",
        "..+++++++++..",
        ".............",
        ".............",
    ],
    "TileButton": [
        ".............",
        ".#####.#####.",
        ".#...#.#...#.",
        ".#...#.#...#.",
        ".#...#.#...#.",
        ".#####.#####.",
        ".............",
        ".#####.#####.",
        ".#...#.#...#.",
        ".#...#.#...#.",
        ".#...#.#...#.",
        ".#####.#####.",
        ".............",
    ],
    "TileResumeButton": [
        "#######......",
        "#+++++#......",
        "#.....#......",
        "#..#######...",
        "#..#+++++#...",
        "#..#.....#...",
        "####..#######",
        "...#..#+++++#",
        "...#..#.....#",
        "...####.....#",
        "......#.....#",
        "......#.....#",
        "......#######",
    ],
    "MuteButton": [
        ".............",
        "....#........",
        "...##........",
        "..#+#........",
        "###+#..#...#.",
        "#++++#..#.#..",
        "#++++#...#...",
        "#++++#..#.#..",
        "###+#..#...#.",
        "..#+#........",
        "...##........",
        "....#........",
        ".............",
    ],
    "UnmuteButton": [
        ".............",
        "....#.....#..",
        "...##..#...#.",
        "..#+#...#..#.",
        "###+#....#..#",
        "#++++#.#.#..#",
        "#++++#.#.#..#",
        "#++++#.#.#..#",
        "###+#....#..#",
        "..#+#...#..#.",
        "...##..#...#.",
        "....#.....#..",
        ".............",
    ],
    "MaximizeButton": [
        ".............",
        ".###########.",
        ".###########.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".#.........#.",
        ".###########.",
        ".............",
    ],
    "MinimizeButton": [
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".............",
        ".###########.",
        ".###########.",
        ".............",
        ".............",
    ],
    "ResumeButton": [
        ".............",
        "....########.",
        "....########.",
        "....#......#.",
        ".########..#.",
        ".########..#.",
        ".#......#..#.",
        ".#......####.",
        ".#......#....",
        ".#......#....",
        ".#......#....",
        ".########....",
        ".............",
    ],
    "DeviceResource": [
        ".............",
        ".#...........",
        ".#.......##..",
        ".#.......##..",
        ".#...##..##..",
        ".#...##..##..",
        ".#...##..##..",
        ".#.#.##..##..",
        ".#.#.##..##..",
        ".#.#.##.###..",
        ".#.#.##.###..",
        ".###########.",
        ".............",
    ],
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(rows):
    def glyph_at(x, y):
        return 0 <= x < SIZE and 0 <= y < SIZE and rows[y][x] == "#"

    raw = bytearray()
    for y, row in enumerate(rows):
        raw.append(0)  # no filter
        for x, cell in enumerate(row):
            alpha = {"#": 255, "+": 128}.get(cell, 0)
            if alpha:
                raw += bytes(GLYPH) + bytes([alpha])
            elif glyph_at(x - 1, y - 1) or glyph_at(x, y - 1) or glyph_at(x - 1, y):
                raw += bytes(SHADOW) + bytes([SHADOW_ALPHA])
            else:
                raw += bytes(4)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    different = []
    os.makedirs(OUTPUT, exist_ok=True)
    for name, rows in sorted(PICTURES.items()):
        assert len(rows) == SIZE and all(len(r) == SIZE for r in rows), name
        path = os.path.join(OUTPUT, name + ".png")
        data = encode(rows)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            different.append(path)
            if not args.check:
                with open(path, "wb") as out:
                    out.write(data)
    if args.check and different:
        print("differs: " + ", ".join(different))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
