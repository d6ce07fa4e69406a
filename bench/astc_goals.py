#!/usr/bin/env python3
"""ASTC through cook beside the astcenc command (Debian package astcenc, the same library) on the ten
bench images, and the goals table.

Both as whole processes on one core, one level: ours `plenvora-tex cook IMAGE -o x.astc -f ASTCnxn
--quality fast|normal|high --no-mips` with PLENVORA_THREADS=1, the peer `astcenc -cs IMAGE x.astc nxn
-fast|-medium|-thorough -j 1` (with `-a 0` for images with alpha: the library's alpha weighting at
radius 0, each texel's error weighted by its own alpha, which is how cook weighs by alpha; the
command's `-a 1` and up also weigh by the neighbours' alpha and give other blocks). CPU time is user + system of the process (wait4), the median of --runs runs.
Both files are decoded by `astcenc -ds` (the library's sRGB decoding) and compared with the source
through Pillow: RGB PSNR, and alpha PSNR for images with alpha.

Goals: per image, block size and preset, our PSNR within 0.05 dB of astcenc's and our CPU time within
1.1x of its.

Writes BUILD/bench-results/astc_goals.json (Google Benchmark's JSON shape, counters as above).
Usage: astc_goals.py BUILD [--images NAME...] [--runs N]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = os.path.join(ROOT, "bench", "images")
BLOCKS = ["4x4", "6x6", "8x8"]
PRESETS = [("fast", "-fast"), ("normal", "-medium"), ("high", "-thorough")]  # cook's --quality, astcenc's
PSNR_GOAL_DB = 0.05
TIME_GOAL = 1.1


def cpu_seconds(argv, env=None):
    """User + system CPU seconds of one run; stops on failure."""
    with tempfile.TemporaryFile() as errors:
        proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=errors, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            errors.seek(0)
            sys.exit("astc_goals: " + " ".join(argv) + " failed: " + errors.read().decode(errors="replace"))
    return usage.ru_utime + usage.ru_stime


def psnr(a, b):
    mse = float(np.mean((a - b) ** 2))
    return 99.0 if mse == 0 else 10 * np.log10(255.0 * 255.0 / mse)


def quality(source, astc_path, scratch):
    """RGB and alpha PSNR of an .astc file decoded by astcenc against the source (RGBA floats)."""
    png = os.path.join(scratch, "decoded.png")
    cpu_seconds(["astcenc", "-ds", astc_path, png, "-silent"])
    decoded = np.asarray(Image.open(png).convert("RGBA"), dtype=np.float64)
    return psnr(source[..., :3], decoded[..., :3]), psnr(source[..., 3], decoded[..., 3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--images", nargs="*")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    tool = os.path.join(args.build, "bin", "plenvora-tex")
    names = args.images or sorted(n[:-4] for n in os.listdir(IMAGES) if n.endswith(".png"))
    ours_env = dict(os.environ, PLENVORA_THREADS="1")
    rows, benchmarks = [], []
    with tempfile.TemporaryDirectory() as scratch:
        ours_file, peer_file = os.path.join(scratch, "ours.astc"), os.path.join(scratch, "peer.astc")
        for name in names:
            path = os.path.join(IMAGES, name + ".png")
            source = np.asarray(Image.open(path).convert("RGBA"), dtype=np.float64)
            translucent = bool((source[..., 3] < 255).any())
            for block in BLOCKS:
                for quality_name, preset in PRESETS:
                    ours_argv = [tool, "cook", path, "-o", ours_file, "-f", "astc" + block, "--quality", quality_name,
                                 "--no-mips", "-q"]
                    peer_argv = ["astcenc", "-cs", path, peer_file, block, preset, "-j", "1", "-silent"]
                    if translucent:
                        peer_argv += ["-a", "0"]
                    ours_cpu = statistics.median(cpu_seconds(ours_argv, ours_env) for _ in range(args.runs))
                    peer_cpu = statistics.median(cpu_seconds(peer_argv) for _ in range(args.runs))
                    with open(ours_file, "rb") as a, open(peer_file, "rb") as b:
                        same = a.read() == b.read()
                    ours_rgb, ours_alpha = quality(source, ours_file, scratch)
                    peer_rgb, peer_alpha = quality(source, peer_file, scratch)
                    row = {"image": name, "block": block, "preset": preset[1:], "ours_rgb": ours_rgb,
                           "peer_rgb": peer_rgb, "ours_alpha": ours_alpha if translucent else None,
                           "peer_alpha": peer_alpha if translucent else None, "ours_cpu": ours_cpu,
                           "peer_cpu": peer_cpu, "same_bytes": same}
                    rows.append(row)
                    for who in ("ours", "peer"):
                        counters = {"psnr_rgb": row[who + "_rgb"], "cpu_seconds": row[who + "_cpu"]}
                        if translucent:
                            counters["psnr_alpha"] = row[who + "_alpha"]
                        benchmarks.append({"name": "ASTC_%s/%s/%s_%s" % (block, name, who, preset[1:]),
                                           "run_type": "iteration", "iterations": args.runs, **counters})
                    print_row(row, flush=True)
    summarise(rows)
    out = os.path.join(args.build, "bench-results")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "astc_goals.json"), "w") as f:
        json.dump({"context": {"peer": "astcenc (Debian package astcenc), -j 1"}, "benchmarks": benchmarks}, f, indent=1)


HEADER = "%-24s %-5s %-9s %9s %9s %7s %8s %8s %6s %5s" % (
    "image", "block", "preset", "ours dB", "astcenc", "diff", "ours s", "peer s", "ratio", "bytes")


def print_row(row, flush=False):
    if not hasattr(print_row, "header"):
        print(HEADER)
        print_row.header = True
    print("%-24s %-5s %-9s %9.4f %9.4f %+7.4f %8.3f %8.3f %6.3f %5s" % (
        row["image"], row["block"], row["preset"], row["ours_rgb"], row["peer_rgb"], row["ours_rgb"] - row["peer_rgb"],
        row["ours_cpu"], row["peer_cpu"], row["ours_cpu"] / row["peer_cpu"], "same" if row["same_bytes"] else "diff"),
        flush=flush)


def summarise(rows):
    """Per block size and preset: the mean PSNRs, the largest gap, the CPU totals and their ratio."""
    print()
    print("%-5s %-9s %10s %10s %9s %9s %9s %7s  goals" % (
        "block", "preset", "ours dB", "astcenc", "max |d|", "ours s", "peer s", "ratio"))
    met = True
    for block in BLOCKS:
        for _, preset in PRESETS:
            group = [r for r in rows if r["block"] == block and r["preset"] == preset[1:]]
            if not group:
                continue
            gap = max(abs(r["ours_rgb"] - r["peer_rgb"]) for r in group)
            gap = max([gap] + [abs(r["ours_alpha"] - r["peer_alpha"]) for r in group if r["ours_alpha"] is not None])
            ours, peer = sum(r["ours_cpu"] for r in group), sum(r["peer_cpu"] for r in group)
            worst = max(r["ours_cpu"] / r["peer_cpu"] for r in group)
            ok = gap <= PSNR_GOAL_DB and worst <= TIME_GOAL
            met = met and ok
            print("%-5s %-9s %10.4f %10.4f %9.4f %9.2f %9.2f %7.3f  %s (worst image %.3fx)" % (
                block, preset[1:], statistics.mean(r["ours_rgb"] for r in group),
                statistics.mean(r["peer_rgb"] for r in group), gap, ours, peer, ours / peer,
                "met" if ok else "MISSED", worst))
    same = sum(r["same_bytes"] for r in rows)
    print("files byte for byte astcenc's: %d of %d; goals %s" % (same, len(rows), "met" if met else "missed"))


if __name__ == "__main__":
    main()
