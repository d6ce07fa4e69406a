#!/usr/bin/env python3
"""plenvora-tex as a whole process beside its peers, nvcompress -fast and ImageMagick, in one run.

Every case runs several times; the medians of wall time, CPU time (the child's user + system time)
and peak resident memory (the child's largest RSS, as GNU time reports it) are kept. The peers are Debian's
nvidia-texture-tools (nvcompress) and ImageMagick 6 (/usr/bin/convert): benchmark-only, installed by
`./dev bench`. A missing peer leaves its rows out.

Cases:
  dxt1_chain, dxt5_chain  every bench image into a DXT1 / DXT5 DDS with its full mip chain: convert (ours),
                          cook --quality fast (cook_fast, against nvcompress's fast mode) and cook with its
                          defaults (cook_normal: normal quality, sRGB-correct mips); each with the top level's
                          RGB PSNR against the source, both decoded by Pillow (independent of all three tools)
  same_format             convert of a 2048^2 PNG into X8R8G8B8, one level, beside `info` (decoding alone)
  png_write               a PNG out of a bench image (`convert IN --levels 1 -o OUT.png`) beside
                          ImageMagick's `convert IN OUT.png`;
                          the file size is kept as file_MiB
  threads                 the 2048^2 DXT1 chain with PLENVORA_THREADS=1 and =2
  memory_16384            a 16384^2 RGBA PNG (made here from hubble_2048_rgba, never committed) into an
                          A8R8G8B8 DDS and a DXT5 DDS with their chains: peak RSS beside the decoded
                          image plus one chain plus 10 %

The results go to BUILD/bench-results/whole_process.json in Google Benchmark's JSON shape (real_time in
ms, counters cpu_ms, peak_rss_MiB, file_MiB, limit_MiB, PSNR), so bench/summary.py puts them beside the
library benchmarks.

Usage: whole_process.py BUILD [--runs N] [--skip-large] [--chains-only] [--images NAME...]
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ROOT, "bench", "images")
IMAGEMAGICK = "/usr/bin/convert"  # /usr/local/bin/convert may be something else entirely
MIB = 1024.0 * 1024.0
PYTHON = "/usr/bin/python3"  # Debian's interpreter, which carries python3-pil

# Top-level RGB PSNR of a file against its source, both decoded by Pillow; the squared differences
# are summed by Pillow's C code (ImageStat of the difference), so a 2048^2 image takes a moment.
PSNR_SCRIPT = r"""
import math, sys
from PIL import Image, ImageChops, ImageStat
a = Image.open(sys.argv[1]).convert('RGB'); b = Image.open(sys.argv[2]).convert('RGB')
assert a.size == b.size, (a.size, b.size)
se = sum(ImageStat.Stat(ImageChops.difference(a, b)).sum2)
print('inf' if se == 0 else 10 * math.log10(255 * 255 * 3 * a.size[0] * a.size[1] / se))
"""


def run_once(argv, env=None):
    """Wall ms, CPU ms and peak RSS in MiB of one run of argv; stops the benchmark on failure.

    GNU time starts the program and reports its largest RSS (a child started straight from here
    would count this interpreter's RSS, which it has at the fork); the CPU time comes from wait4,
    which adds the program's time to that of GNU time, in microseconds.
    """
    with tempfile.NamedTemporaryFile("r") as report, tempfile.TemporaryFile() as errors:
        timed = ["/usr/bin/time", "-f", "%M", "-o", report.name] + argv
        actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_DUP2, errors.fileno(), 2)]
        start = time.monotonic()
        pid = os.posix_spawn(timed[0], timed, os.environ if env is None else env, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = (time.monotonic() - start) * 1e3
        if os.waitstatus_to_exitcode(status) != 0:
            errors.seek(0)
            sys.exit("whole_process: " + " ".join(argv) + " failed: " + errors.read().decode(errors="replace"))
        rss_kib = report.read().split()[-1]
    return wall, (usage.ru_utime + usage.ru_stime) * 1e3, float(rss_kib) / 1024.0


def psnr(source, output):
    out = subprocess.run([PYTHON, "-c", PSNR_SCRIPT, source, output], capture_output=True, text=True, check=True)
    return float(out.stdout)


def measure(name, argv, runs, env=None, output=None, source=None):
    """One Google Benchmark style entry: medians over the runs; with a source, the PSNR of output against it."""
    samples = [run_once(argv, env) for _ in range(runs)]
    entry = {
        "name": name,
        "run_type": "iteration",
        "iterations": runs,
        "real_time": statistics.median(s[0] for s in samples),
        "cpu_time": statistics.median(s[1] for s in samples),
        "time_unit": "ms",
        "cpu_ms": statistics.median(s[1] for s in samples),
        "peak_rss_MiB": statistics.median(s[2] for s in samples),
    }
    if output is not None and source is not None:
        entry["PSNR"] = psnr(source, output)
    elif output is not None:
        entry["file_MiB"] = os.path.getsize(output) / MIB
    quality = f" {entry['PSNR']:7.3f} dB" if "PSNR" in entry else ""
    print(f"{name:<58} {entry['real_time']:9.1f} ms wall {entry['cpu_ms']:9.1f} ms CPU "
          f"{entry['peak_rss_MiB']:8.1f} MiB{quality}", flush=True)
    return entry


def bench_images(only=None):
    names = sorted(os.path.splitext(f)[0] for f in os.listdir(IMAGES) if f.endswith(".png"))
    return [n for n in names if not only or n in only]


def chain_cases(tex, work, runs, have_nv, have_im, images):
    entries = []
    for fmt, nv, im in (("dxt1", "-bc1", "dxt1"), ("dxt5", "-bc3", "dxt5")):
        for image in bench_images(images):
            source = os.path.join(IMAGES, image + ".png")
            out = os.path.join(work, f"{image}_{fmt}.dds")
            group = f"Process/{fmt}_chain/{image}"
            cook = [tex, "cook", source, "-f", fmt.upper(), "-o", out, "-q", "-j", "1"]
            tools = [("ours", [tex, "convert", source, "-f", fmt.upper(), "-o", out, "-q"]),
                     ("cook_fast", cook + ["--quality", "fast"]), ("cook_normal", cook)]
            if have_nv:
                tools.append(("nvcompress_fast", ["nvcompress", "-fast", nv, source, out]))
            if have_im:
                tools.append(("imagemagick", [IMAGEMAGICK, source, "-define", "dds:compression=" + im, out]))
            for tool, argv in tools:
                entries.append(measure(f"{group}/{tool}", argv, runs, output=out, source=source))
    return entries


def same_format_cases(tex, work, runs):
    source = os.path.join(IMAGES, "retina_2048.png")
    out = os.path.join(work, "same_format.dds")
    return [
        measure("Process/same_format/retina_2048/decode_alone", [tex, "info", source], runs),
        measure("Process/same_format/retina_2048/convert",
                [tex, "convert", source, "-f", "X8R8G8B8", "--levels", "1", "-o", out, "-q"], runs),
    ]


def png_write_cases(tex, work, runs, have_im):
    entries = []
    for image in ("retina_2048", "hubble_2048_rgba", "kodim01"):
        source = os.path.join(IMAGES, image + ".png")
        ours = os.path.join(work, image + "_ours.png")
        # One level, RGB when the image has no alpha, as ImageMagick writes it.
        entries.append(measure(f"Process/png_write/{image}/ours",
                               [tex, "convert", source, "--levels", "1", "-o", ours, "-q"], runs, output=ours))
        if have_im:
            theirs = os.path.join(work, image + "_imagemagick.png")
            entries.append(measure(f"Process/png_write/{image}/imagemagick", [IMAGEMAGICK, source, theirs], runs,
                                   output=theirs))
    return entries


def thread_cases(tex, work, runs):
    source = os.path.join(IMAGES, "retina_2048.png")
    out = os.path.join(work, "threads.dds")
    entries = []
    for label, count in (("one", "1"), ("two", "2")):
        env = dict(os.environ, PLENVORA_THREADS=count)
        entries.append(measure(f"Process/threads/retina_2048_dxt1_chain/{label}",
                               [tex, "convert", source, "-f", "DXT1", "-o", out, "-q"], runs, env=env))
    return entries


def chain_bytes(side, bytes_per_block, block):
    total = 0
    while True:
        blocks = max(1, (side + block - 1) // block)
        total += blocks * blocks * bytes_per_block
        if side == 1:
            return total
        side = max(1, side // 2)


def memory_cases(tex, work):
    """The 16384^2 RGBA PNG is made once in the work folder (about a minute) and kept there."""
    side = 16384
    source = os.path.join(work, "rgba_16384.png")
    if not os.path.exists(source):
        script = ("import sys\nfrom PIL import Image\nImage.MAX_IMAGE_PIXELS = None\n"
                  "im = Image.open(sys.argv[1]).convert('RGBA').resize((16384, 16384), Image.BILINEAR)\n"
                  "im.save(sys.argv[2] + '.part', format='PNG', compress_level=1)\n")
        subprocess.run(["/usr/bin/python3", "-c", script, os.path.join(IMAGES, "hubble_2048_rgba.png"), source],
                       check=True)
        os.replace(source + ".part", source)
    decoded = side * side * 4
    entries = []
    for fmt, chain in (("A8R8G8B8", chain_bytes(side, 4, 1)), ("DXT5", chain_bytes(side, 16, 4))):
        out = os.path.join(work, f"memory_{fmt}.dds")
        entry = measure(f"Process/memory_16384/{fmt}/ours", [tex, "convert", source, "-f", fmt, "-o", out, "-q"], 1)
        entry["limit_MiB"] = (decoded + chain) * 1.1 / MIB
        entries.append(entry)
        os.remove(out)
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-large", action="store_true", help="leave out the 16384^2 memory cases")
    parser.add_argument("--chains-only", action="store_true", help="only the dxt1_chain and dxt5_chain cases")
    parser.add_argument("--images", nargs="+", metavar="NAME", help="chain cases of these bench images only")
    args = parser.parse_args()
    tex = os.path.join(os.path.abspath(args.build), "bin", "plenvora-tex")
    if not os.access(tex, os.X_OK):
        sys.exit("whole_process: no " + tex + " (build it first)")
    have_nv = shutil.which("nvcompress") is not None
    have_im = os.access(IMAGEMAGICK, os.X_OK)
    for name, present in (("nvcompress (libnvtt-bin)", have_nv), ("ImageMagick (imagemagick)", have_im)):
        if not present:
            print("whole_process: " + name + " is not installed; its rows are left out", file=sys.stderr)
    work = os.path.join(os.path.abspath(args.build), "bench-work")
    os.makedirs(work, exist_ok=True)

    entries = []
    if not args.chains_only:
        entries += same_format_cases(tex, work, args.runs)
        entries += thread_cases(tex, work, args.runs)
        entries += png_write_cases(tex, work, args.runs, have_im)
    entries += chain_cases(tex, work, args.runs, have_nv, have_im, args.images)
    if not args.skip_large and not args.chains_only:
        entries += memory_cases(tex, work)

    results = os.path.join(os.path.abspath(args.build), "bench-results")
    os.makedirs(results, exist_ok=True)
    with open(os.path.join(results, "whole_process.json"), "w") as f:
        json.dump({"context": {"runs": args.runs}, "benchmarks": entries}, f, indent=1)


if __name__ == "__main__":
    main()
