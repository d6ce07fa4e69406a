#!/usr/bin/env python3
"""plenvora-tex cook as a whole process beside nvcompress -fast and ImageMagick's DDS writer, in one run.

Every bench image becomes a DXT1 and a DXT5 DDS with its full mip chain, by each tool; each case runs
several times and the medians of wall time and CPU time (the child's user + system time) are kept.
Quality is the top level's RGB PSNR against the source image, both decoded by Pillow (an independent
decoder for all three tools' files). The peers are Debian's libnvtt-bin and imagemagick, benchmark
only; a missing peer leaves its rows out.

cook runs with its defaults (normal quality, uniform weights, sRGB-correct mips), and once more with
--quality fast; nvcompress with
-fast (colour, mipmaps on); ImageMagick 6 with -define dds:compression=dxt1|dxt5 (its default cluster
fit and mipmaps).

The results go to BUILD/bench-results/cook_whole_process.json in Google Benchmark's JSON shape
(real_time in ms, counters cpu_ms and PSNR).

Usage: cook_whole_process.py BUILD [--runs N] [--images NAME...]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IMAGES = os.path.join(ROOT, "bench", "images")
PYTHON = "/usr/bin/python3"  # Debian's interpreter, which carries python3-pil
# ImageMagick's own program: a `convert` found on PATH may be something else.
IMAGEMAGICK = next((p for p in ("/usr/bin/magick", "/usr/bin/convert-im6.q16") if os.path.exists(p)), None)
NVCOMPRESS = shutil.which("nvcompress")

PSNR_SCRIPT = r"""
import math, sys
from PIL import Image
a = Image.open(sys.argv[1]).convert('RGB'); b = Image.open(sys.argv[2]).convert('RGB')
assert a.size == b.size, (a.size, b.size)
pa, pb = a.tobytes(), b.tobytes()
se = sum((x - y) * (x - y) for x, y in zip(pa, pb))
print('inf' if se == 0 else 10 * math.log10(255 * 255 * len(pa) / se))
"""


def run_once(argv):
    """Wall ms and CPU ms of one run; stops the benchmark on failure."""
    start = time.monotonic()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = (time.monotonic() - start) * 1e3
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("cook_whole_process: " + " ".join(argv) + " failed")
    return wall, (usage.ru_utime + usage.ru_stime) * 1e3


def psnr(source, dds):
    out = subprocess.run([PYTHON, "-c", PSNR_SCRIPT, source, dds], capture_output=True, text=True, check=True)
    return float(out.stdout)


def commands(tex, fmt, source, out):
    """(tool, argv) for each tool present, writing `out`."""
    tools = [("cook", [tex, "cook", source, "-o", out, "-f", fmt, "-q", "-j", "1"]),
             ("cook_fast", [tex, "cook", source, "-o", out, "-f", fmt, "-q", "-j", "1", "--quality", "fast"])]
    if NVCOMPRESS:
        tools.append(("nvcompress_fast", [NVCOMPRESS, "-fast", "-silent", "-bc1" if fmt == "DXT1" else "-bc3",
                                          source, out]))
    if IMAGEMAGICK:
        tools.append(("imagemagick", [IMAGEMAGICK, source, "-define", "dds:compression=" + fmt.lower(), out]))
    return tools


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--images", nargs="*")
    args = parser.parse_args()
    tex = os.path.join(os.path.abspath(args.build), "bin", "plenvora-tex")
    images = args.images or sorted(n for n in os.listdir(IMAGES) if n.endswith(".png"))
    entries = []
    with tempfile.TemporaryDirectory() as scratch:
        for image in images:
            source = os.path.join(IMAGES, image)
            for fmt in ("DXT1", "DXT5"):
                for tool, argv in commands(tex, fmt, source, os.path.join(scratch, "out.dds")):
                    out = argv[argv.index("-o") + 1] if tool.startswith("cook") else argv[-1]
                    samples = [run_once(argv) for _ in range(args.runs)]
                    quality = psnr(source, out)
                    name = f"CookWholeProcess/{fmt}/{image[:-4]}/{tool}"
                    entries.append({"name": name, "run_type": "iteration", "iterations": args.runs,
                                    "real_time": statistics.median(s[0] for s in samples),
                                    "cpu_time": statistics.median(s[1] for s in samples), "time_unit": "ms",
                                    "cpu_ms": statistics.median(s[1] for s in samples), "PSNR": quality})
                    print(f"{name:<52} {entries[-1]['real_time']:8.1f} ms wall {entries[-1]['cpu_ms']:8.1f} ms CPU "
                          f"{quality:7.3f} dB", flush=True)
                    os.remove(out)
    results = os.path.join(args.build, "bench-results")
    os.makedirs(results, exist_ok=True)
    with open(os.path.join(results, "cook_whole_process.json"), "w") as f:
        json.dump({"context": {"runs": args.runs}, "benchmarks": entries}, f, indent=1)


if __name__ == "__main__":
    main()
