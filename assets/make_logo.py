#!/usr/bin/python3
"""Draws the demo's logo.jpg: our own 256 x 256 picture, made entirely by this script.

A dark blue tile with an orange ring and a white "P" drawn from plain shapes, and two
markers that make the tile's orientation visible on screen: red in the top-left corner,
yellow in the bottom-right. The end-to-end test of the demo samples those markers, so keep
their places (LOGO_MARKERS) in step with tests/app/demo_screenshot_test.cpp.

Run with Debian's python3 and python3-pil:  /usr/bin/python3 assets/make_logo.py
"""
from pathlib import Path

from PIL import Image, ImageDraw

SIZE = 256
BACKGROUND = (28, 48, 112)
RING = (245, 140, 30)
LETTER = (250, 250, 250)
# name: (box, colour); the test reads each box's centre.
LOGO_MARKERS = {
    "red": ((24, 24, 72, 72), (220, 30, 30)),
    "yellow": ((184, 184, 232, 232), (240, 220, 40)),
}


def draw_logo() -> Image.Image:
    image = Image.new("RGB", (SIZE, SIZE), BACKGROUND)
    draw = ImageDraw.Draw(image)
    draw.ellipse((40, 40, 216, 216), outline=RING, width=14)
    # The letter P: a stem and a bowl.
    draw.rectangle((100, 78, 122, 178), fill=LETTER)
    draw.ellipse((100, 78, 160, 134), fill=LETTER)
    draw.ellipse((118, 96, 142, 116), fill=BACKGROUND)
    for box, colour in LOGO_MARKERS.values():
        draw.rectangle(box, fill=colour)
    return image


if __name__ == "__main__":
    out = Path(__file__).resolve().parent / "logo.jpg"
    draw_logo().save(out, "JPEG", quality=95, subsampling=0)
    print(out)
