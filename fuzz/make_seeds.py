#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets whose inputs carry more than an image file.

load_texture: a 16-byte request (the layout of fuzz/load_texture_fuzzer.cpp) before a fixture of
fuzz/corpus/read_image; dds_round_trip: the five choice bytes of fuzz/dds_round_trip_fuzzer.cpp
before a fill pattern; cook: the four option bytes of fuzz/cook_fuzzer.cpp before a fixture of
fuzz/corpus/read_image or fuzz/corpus/dds_file. Run it after changing a layout: fuzz/make_seeds.py
"""
import os

ROOT = os.path.dirname(os.path.abspath(__file__))

# Request bytes: width, height, levels, format, filter, mip filter, colour key (4 bytes, 0 for
# none), pool, profile, fault place, fault skip, fault code, palette place. Format n is row n - 1
# of the format table (4: R5G6B5, 7: P8, 25: DXT1, 29: DXT5); fault place 4 or more: no fault.
NO_FAULT = 0xFF
REQUESTS = {
    "defaults": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_FAULT, 0, 0, 0],
    "linear_33x17_r5g6b5": [32, 16, 1, 4, 3, 4, 0, 0, 0, 0, 1, 2, NO_FAULT, 0, 0, 0],
    "tent_dither_dxt5_keyed": [0, 0, 0, 29, 0x14, 5, 0, 0xFF, 0, 0xFF, 1, 1, NO_FAULT, 0, 0, 0],
    "point_clamped_p8_palette": [7, 9, 3, 7, 0x62, 2, 0, 0, 0, 0, 2, 0, NO_FAULT, 0, 0, 1],
    "dxt1_lock_fails_later": [0, 0, 0, 25, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 1, 0],
}
# The fixtures each request is paired with, small ones of every reader.
FIXTURES = [
    "bmp_8bit_rle.bmp", "bmp_16bit_r5g6b5.bmp", "dds_dxt1_mips.dds", "dds_a8r8g8b8.dds", "jpeg_colour_420.jpg",
    "jpeg_grey.jpg", "png_palette_4bit_trns.png", "png_rgba_8bit.png", "ppm_raw.ppm", "tga_mapped_bottom_rle.tga",
]

# Choice bytes: format row, width - 1, height - 1, levels - 1, pitch padding.
ROUND_TRIPS = {
    "dxt1_13x6_full_chain": [24, 12, 5, 3, 3],
    "dxt5_64x64_two_levels": [28, 63, 63, 1, 0],
    "a8r8g8b8_7x3": [1, 6, 2, 0, 1],
    "r5g6b5_9x9_full_chain": [3, 8, 8, 3, 2],
    "p8_5x5_palette": [6, 4, 4, 0, 0],
    "yuy2_6x2": [23, 5, 1, 0, 0],
    "v8u8_4x4": [16, 3, 3, 2, 0],
}

# Option bytes: filters and switches, format row (+0x40: fast quality), size rules, swizzle (0xE4 keeps
# the channels; also the coverage reference). Rows 1: A8R8G8B8, 3: R5G6B5, 24: DXT1, 28: DXT5.
COOKS = {
    "srgb_box_dxt1_fast": [0x00, 24 | 0x40, 0x00, 0xE4],
    "linear_tent_wrap_dxt5_two_levels": [0x8D, 28, 0x00, 0xE4],
    "normal_map_lanczos_r5g6b5_pow2_up": [0x22, 3, 0x20, 0xE4],
    "premultiplied_coverage_a8r8g8b8_max8": [0x50, 1, 0x08, 0x80],
    "resized_to_17_dxt1": [0x00, 24, 0x80, 0xE4],
}
COOK_FIXTURES = [
    ("read_image", "png_rgba_8bit.png"), ("read_image", "jpeg_colour_420.jpg"), ("read_image", "bmp_8bit_rle.bmp"),
    ("read_image", "tga_mapped_bottom_rle.tga"), ("read_image", "ppm_raw.ppm"), ("dds_file", "cube_dxt1.dds"),
    ("dds_file", "volume_x8r8g8b8.dds"), ("dds_file", "dx10_bc5.dds"),
]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(bytes(data))


def main():
    fixtures = os.path.join(ROOT, "corpus", "read_image")
    for request_name, request in REQUESTS.items():
        assert len(request) == 16
        for fixture in FIXTURES:
            with open(os.path.join(fixtures, fixture), "rb") as f:
                image = f.read()
            stem = os.path.splitext(fixture)[0]
            write(os.path.join(ROOT, "corpus", "load_texture"), f"{request_name}__{stem}", request + list(image))
    for option_name, options in COOKS.items():
        assert len(options) == 4
        for folder, fixture in COOK_FIXTURES:
            with open(os.path.join(ROOT, "corpus", folder, fixture), "rb") as f:
                image = f.read()
            stem = os.path.splitext(fixture)[0]
            write(os.path.join(ROOT, "corpus", "cook"), f"{option_name}__{stem}", options + list(image))
    fill = [(i * 37 + 11) & 0xFF for i in range(256)]
    for name, choice in ROUND_TRIPS.items():
        write(os.path.join(ROOT, "corpus", "dds_round_trip"), name, choice + fill)


if __name__ == "__main__":
    main()
