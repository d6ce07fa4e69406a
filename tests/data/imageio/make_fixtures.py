#!/usr/bin/python3
"""Writes the image-reader fixtures: small files made by Pillow and ImageMagick, each beside the
RGBA bytes Pillow decodes from it (NAME.rgba, width x height x 4, rows top to bottom).

Run from anywhere: /usr/bin/python3 tests/data/imageio/make_fixtures.py
Needs python3-pil and imagemagick. The outputs are committed; the tests only read them. The same
files seed the fuzz corpus (fuzz/corpus/read_image).
"""
import os
import shutil
import struct
import subprocess
import tempfile

from PIL import Image, PngImagePlugin

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "..", "..", "fuzz", "corpus", "read_image")
MAGICK = "/usr/bin/convert-im6.q16"
W, H = 19, 11  # odd sizes, so every row padding rule is exercised


def colour_source():
    im = Image.new("RGBA", (W, H))
    im.putdata([((x * 13) & 255, (y * 23) & 255, ((x + y) * 7) & 255, (x * 29 + y * 5) & 255)
                for y in range(H) for x in range(W)])
    return im


def grey_source():
    im = Image.new("L", (W, H))
    im.putdata([(x * 13 + y * 17) & 255 for y in range(H) for x in range(W)])
    return im


def reference_rgba(path):
    """Pillow's decode of the file as RGBA bytes; 16-bit grey keeps its high byte."""
    im = Image.open(path)
    im.load()
    if im.mode in ("I", "I;16"):
        grey = Image.new("L", im.size)
        grey.putdata([v >> 8 for v in im.getdata()])
        im = grey
    return im.convert("RGBA").tobytes()


def save_reference(name):
    path = os.path.join(HERE, name)
    with open(path + ".rgba", "wb") as f:
        f.write(reference_rgba(path))


def magick(src_image, name, *options):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src.png")
        src_image.save(src)
        subprocess.run([MAGICK, src, *options, os.path.join(HERE, name.split(":")[-1])], check=True)


def write_ppm_text(name, maximum):
    # Channels rounded to multiples of 51 scale to whole samples of a maximum of 1000 and back,
    # so the reader's truncating scale and Pillow's agree exactly.
    im = colour_source().convert("RGB")
    samples = []
    for pixel in im.getdata():
        samples += [round(v / 51) * 51 * maximum // 255 for v in pixel]
    with open(os.path.join(HERE, name), "w") as f:
        f.write(f"P3\n# made by make_fixtures.py\n{W} {H}\n{maximum}\n")
        for i in range(0, len(samples), 12):
            f.write(" ".join(str(s) for s in samples[i:i + 12]) + "\n")


def main():
    rgba = colour_source()
    rgb = rgba.convert("RGB")
    grey = grey_source()
    pal16 = rgb.quantize(16)
    pal200 = rgb.quantize(200)
    made = []

    def pil(image, name, **options):
        image.save(os.path.join(HERE, name), **options)
        made.append(name)

    def im(image, name, *options):
        magick(image, name, *options)
        made.append(name.split(":")[-1])

    # BMP: every depth, RLE8, bit fields.
    pil(rgb.convert("1"), "bmp_1bit.bmp")
    im(pal16, "BMP3:bmp_4bit.bmp", "-type", "palette", "-colors", "16")
    pil(pal200, "bmp_8bit.bmp")
    im(pal200, "BMP3:bmp_8bit_rle.bmp", "-type", "palette", "-compress", "RLE")
    im(rgb, "BMP:bmp_16bit_r5g6b5.bmp", "-define", "bmp:subtype=RGB565")
    im(rgba, "BMP:bmp_16bit_a1r5g5b5.bmp", "-define", "bmp:subtype=ARGB1555")
    pil(rgb, "bmp_24bit.bmp")
    im(rgba, "BMP:bmp_32bit_bitfields_alpha.bmp")
    # PNG: every colour type and depth, with and without tRNS, interlaced.
    pil(rgb.convert("1"), "png_grey_1bit.png")
    im(grey, "PNG:png_grey_2bit.png", "-strip", "-depth", "2", "-type", "grayscale")
    im(grey, "PNG:png_grey_4bit.png", "-strip", "-depth", "4", "-type", "grayscale")
    pil(grey, "png_grey_8bit.png")
    pil(grey, "png_grey_8bit_trns.png", transparency=grey.getpixel((3, 2)))
    grey16 = Image.new("I;16", (W, H))
    grey16.putdata([(v << 8) | (255 - v) for v in grey.getdata()])
    pil(grey16, "png_grey_16bit.png")
    pil(rgb, "png_rgb_8bit.png")
    pil(rgb, "png_rgb_8bit_trns.png", transparency=rgb.getpixel((5, 4)))
    im(rgb, "PNG48:png_rgb_16bit.png", "-strip", "-define", "png:color-type=2", "-define", "png:bit-depth=16")
    pil(rgb.quantize(2), "png_palette_1bit.png", bits=1)
    pil(rgb.quantize(4), "png_palette_2bit.png", bits=2)
    pil(pal16, "png_palette_4bit_trns.png", bits=4, transparency=bytes([0, 128, 255]))
    pil(pal200, "png_palette_8bit.png")
    pil(rgba.convert("LA"), "png_grey_alpha_8bit.png")
    im(rgba.convert("LA"), "PNG:png_grey_alpha_16bit.png", "-strip", "-define", "png:color-type=4",
       "-define", "png:bit-depth=16")
    pil(rgba, "png_rgba_8bit.png")
    im(rgba, "PNG64:png_rgba_16bit.png", "-strip", "-define", "png:color-type=6", "-define", "png:bit-depth=16")
    im(rgba, "PNG32:png_rgba_interlaced.png", "-strip", "-interlace", "PNG", "-define", "png:color-type=6")
    # JPEG: grey and colour, baseline and progressive, with subsampling.
    pil(grey, "jpeg_grey.jpg", quality=90)
    pil(rgb, "jpeg_colour_420.jpg", quality=85)
    pil(rgb, "jpeg_colour_444_progressive.jpg", quality=95, subsampling=0, progressive=True)
    pil(rgb.convert("CMYK"), "jpeg_cmyk.jpg", quality=90)
    # PNG gamma: palette and RGB images with gAMA (no sRGB), and a palette image with sRGB.
    for name, chunk, payload in (("png_palette_gamma100.png", b"gAMA", struct.pack(">I", 100000)),
                                 ("png_palette_gamma045.png", b"gAMA", struct.pack(">I", 45455)),
                                 ("png_palette_srgb.png", b"sRGB", bytes([0]))):
        extra = PngImagePlugin.PngInfo()
        extra.add(chunk, payload)
        pil(pal16, name, bits=4, pnginfo=extra)
    extra = PngImagePlugin.PngInfo()
    extra.add(b"gAMA", struct.pack(">I", 100000))
    pil(rgb, "png_rgb_gamma100.png", pnginfo=extra)
    # TGA: every type Pillow writes, both vertical origins, plain and RLE.
    for rle in (False, True):
        suffix = "_rle" if rle else ""
        for orientation, origin in ((-1, "bottom"), (1, "top")):
            pil(grey, f"tga_grey_{origin}{suffix}.tga", rle=rle, orientation=orientation)
            pil(pal200, f"tga_mapped_{origin}{suffix}.tga", rle=rle, orientation=orientation)
            pil(rgb, f"tga_rgb_{origin}{suffix}.tga", rle=rle, orientation=orientation)
            pil(rgba, f"tga_rgba_{origin}{suffix}.tga", rle=rle, orientation=orientation)
    # DDS: uncompressed from Pillow, DXT with mip chains from ImageMagick.
    pil(rgba, "dds_a8r8g8b8.dds")
    square = rgba.resize((32, 16))  # DDS mip chains need power-of-two sides
    im(square, "DDS:dds_dxt1_mips.dds", "-define", "dds:compression=dxt1", "-define", "dds:mipmaps=3")
    im(square, "DDS:dds_dxt5_mips.dds", "-define", "dds:compression=dxt5", "-define", "dds:mipmaps=3")
    # PPM: raw and text.
    pil(rgb, "ppm_raw.ppm")
    write_ppm_text("ppm_text_max1000.ppm", 1000)
    made.append("ppm_text_max1000.ppm")

    for name in made:
        if name != "jpeg_cmyk.jpg":  # refused by our reader; nothing to compare
            save_reference(name)
    os.makedirs(CORPUS, exist_ok=True)
    for name in made:
        shutil.copy(os.path.join(HERE, name), os.path.join(CORPUS, name))


if __name__ == "__main__":
    main()
