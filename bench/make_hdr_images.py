#!/usr/bin/env python3
"""HDR test images from the bench photographs, for the BC6H benchmark and its astcenc yardstick.

Each photograph of bench/images (colour only; an alpha channel is dropped) becomes a linear-light
image with a range real scenes have:
  1. sRGB decoded to linear light (the sRGB transfer curve, per channel);
  2. times an exposure ramp down the image: 2^-4 at the top row to 2^8 at the bottom row, the
     exponent linear in the row;
  3. plus two Gaussian lights: peak 2000 (warm white) with a radius of 4 % of the shorter side
     at (30 %, 25 %) of the width and height, and peak 300 (cool white), radius 8 %, at
     (70 %, 60 %); the peak is the light's largest channel.

Each image is written twice, holding the same values:
  NAME.hdr  Radiance RGBE (new run-length scanlines with literal packets only), what astcenc reads;
  NAME.pfm  the values astcenc decodes from it, as 32-bit floats: Portable Float Map (a "PF"
            line, "W H", "-1.0" for little-endian, then rows bottom to top, R G B), which the
            benchmark reads without any HDR reader of the product's.
The RGBE values are decoded as mantissa x 2^(E - 136), without Radiance's own half-step: that is
astcenc's reading (a flat (128, 64, 200, 128) image comes back from it as 0.5, 0.25, 0.78125),
so both encoders start from exactly the same floats.

Usage: make_hdr_images.py OUT_DIR [IMAGES_DIR]   (needs python3-numpy and python3-pil)
"""
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

RAMP_STOPS = (-4.0, 8.0)  # exposure exponent at the top and at the bottom row
LIGHTS = (
    # centre (x, y) as fractions of the size, radius (sigma) as a fraction of the shorter side, peak, colour
    ((0.30, 0.25), 0.04, 2000.0, (1.0, 0.9, 0.75)),
    ((0.70, 0.60), 0.08, 300.0, (0.8, 0.9, 1.0)),
)


def srgb_to_linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def hdr_image(png_path):
    rgb = np.asarray(Image.open(png_path).convert("RGB"), dtype=np.float64) / 255.0
    h, w, _ = rgb.shape
    linear = srgb_to_linear(rgb)
    stops = RAMP_STOPS[0] + (RAMP_STOPS[1] - RAMP_STOPS[0]) * np.arange(h) / max(h - 1, 1)
    image = linear * np.exp2(stops)[:, None, None]
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    for (cx, cy), radius, peak, colour in LIGHTS:
        sigma = radius * min(w, h)
        falloff = np.exp(-((x - cx * w) ** 2 + (y - cy * h) ** 2) / (2 * sigma * sigma))
        image += peak * falloff[:, :, None] * np.array(colour) / max(colour)
    return image.astype(np.float32)


def to_rgbe(image):
    """Radiance's encoding: the largest channel's frexp exponent, mantissas truncated."""
    largest = image.max(axis=2).astype(np.float64)
    frac, exp = np.frexp(largest)
    scale = np.where(largest > 1e-32, frac * 256.0 / np.where(largest > 0, largest, 1.0), 0.0)
    mantissas = np.clip(np.floor(image * scale[:, :, None]), 0, 255).astype(np.uint8)
    exponents = np.where(largest > 1e-32, exp + 128, 0).astype(np.uint8)
    return np.concatenate([mantissas, exponents[:, :, None]], axis=2)


def from_rgbe(rgbe):
    scale = np.where(rgbe[:, :, 3] > 0, np.ldexp(1.0, rgbe[:, :, 3].astype(np.int32) - 136), 0.0)
    return (rgbe[:, :, :3] * scale[:, :, None]).astype(np.float32)


def write_hdr(path, rgbe):
    h, w, _ = rgbe.shape
    assert 8 <= w <= 32767, "new run-length scanlines need 8 to 32767 pixels"
    # Each component of a scanline as literal packets of at most 128 bytes: a count byte, the bytes.
    starts = np.arange(0, w, 128)
    counts = np.minimum(128, w - starts).astype(np.uint8)
    with open(path, "wb") as f:
        f.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (h, w))
        for row in rgbe:
            parts = [bytes([2, 2, w >> 8, w & 255])]
            for c in range(4):
                component = row[:, c].tobytes()
                for start, count in zip(starts, counts):
                    parts.append(bytes([count]) + component[start:start + count])
            f.write(b"".join(parts))


def write_pfm(path, image):
    h, w, _ = image.shape
    with open(path, "wb") as f:
        f.write(b"PF\n%d %d\n-1.0\n" % (w, h))
        f.write(np.ascontiguousarray(image[::-1], dtype="<f4").tobytes())


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[-1])
    out = sys.argv[1]
    images = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "images")
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(images)):
        if not name.endswith(".png"):
            continue
        stem = name[:-4]
        rgbe = to_rgbe(hdr_image(os.path.join(images, name)))
        write_hdr(os.path.join(out, stem + ".hdr"), rgbe)
        write_pfm(os.path.join(out, stem + ".pfm"), from_rgbe(rgbe))


if __name__ == "__main__":
    main()
