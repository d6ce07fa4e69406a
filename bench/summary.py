#!/usr/bin/env python3
"""One table of every benchmark that has a goal, each beside its peer or limit from the same run.

Reads the Google Benchmark JSON files bench/run.sh keeps in BUILD/bench-results, prints the table
and writes BUILD/bench/summary.json: a list of {name, ours, peer, peer_value, unit, ratio}, where
ratio = ours / peer_value. For rates (MPix/s, dB) above 1 is better; for times (ms) and errors (RMSLE)
below 1 is.
"""
import glob
import json
import math
import os
import re
import sys

MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# What each of our benchmarks is measured against: (ours, peer, metric, peer label, group).
# ours: regex over benchmark names. peer: the peer benchmark's name (regex groups of ours
# substituted), "+NAME,NAME,..." for the sum of several such benchmarks, "=COUNTER" for a counter
# of our own entry, or a number for a fixed limit.
# metric: a counter name, or "ms" for the wall time per iteration. group: regex group whose
# matches are combined into one row by their geometric mean, or None for a row per match.
PEERS = [
    (r"BM_(A8R8G8B8_to_R5G6B5(_Dither)?|X8R8G8B8_to_A8R8G8B8|CopyRaw|HalveRaw|HalveFloat)", "=memcpy_MPix/s", "MPix",
     "memcpy", None),
    (r"BM_ReadImage_Jpeg", "BM_Libjpeg_Jpeg", "MPix/s", "libjpeg-turbo", None),
    (r"BM_ReadImage_Png", "BM_Libpng_Png", "MPix/s", "libpng", None),
    (r"(DXT[15])/.+/ours_block", r"\1/{image}/stb_dxt", "MPix/s", "stb_dxt", None),
    (r"(DXT[15])/.+/ours_block", r"\1/{image}/squish_range", "MPix/s", "libsquish range fit", 1),
    (r"(DXT[15])/.+/ours_block", r"\1/{image}/stb_dxt", "PSNR", "stb_dxt", 1),
    (r"(.+/\d+to\d+)/ours_tent", r"\1/stbir_triangle", "MPix/s", "stb_image_resize", None),
    (r"MipChain/(.+)/box/ours_1thread", r"MipChain/\1/box/stbir_box", "MPix/s", "stb_image_resize", None),
    (r"MipChain/(.+)/windowed/ours_lanczos3_1thread", r"MipChain/\1/windowed/stbir_catmullrom", "MPix/s",
     "stb_image_resize", None),
    # bcn: each quality level against the peer its goal names, PSNR per image, speed over images.
    (r"(BC1)/.+/ours_high", r"\1/{image}/squish_iterative", "PSNR", "libsquish iterative cluster fit", None),
    (r"(BC1)/.+/ours_high", r"\1/{image}/squish_iterative", "MPix/s", "libsquish iterative cluster fit", 1),
    (r"(BC1)/.+/ours_normal", r"\1/{image}/stb_hq", "PSNR", "stb_dxt high quality", None),
    (r"(BC1)/.+/ours_normal", r"\1/{image}/stb_fast", "MPix/s", "stb_dxt", 1),
    (r"(BC1)/.+/ours_fast", r"\1/{image}/stb_fast", "PSNR", "stb_dxt", None),
    (r"(BC1)/.+/ours_fast", r"\1/{image}/stb_fast", "MPix/s", "stb_dxt", 1),
    (r"(BC[345])/.+/ours_normal", r"\1/{image}/stb_fast", "PSNR", "stb_dxt", None),
    (r"Threads/(.+)/ours_normal/2", r"Threads/\1/ours_normal/1", "MPix/s", "one worker", None),
    # bc6h: each level's RMSLE per image against astcenc 4x4 -medium's (the goal is the ratio's upper
    # bound) and its speed per image against its goal; SF16's RMSLE against the same yardstick.
    (r"BC6H_UF16/.+/ours_fast", r"BC6H_UF16/{image}/astcenc_medium", "RMSLE", "astcenc -medium (goal <= 1.3)", None),
    (r"BC6H_UF16/.+/ours_normal", r"BC6H_UF16/{image}/astcenc_medium", "RMSLE", "astcenc -medium (goal <= 1.15)",
     None),
    (r"BC6H_UF16/.+/ours_high", r"BC6H_UF16/{image}/astcenc_medium", "RMSLE", "astcenc -medium (goal <= 1.05)", None),
    (r"BC6H_UF16/.+/ours_fast", 6.0, "MPix/s", "goal 6 MPix/s", None),
    (r"BC6H_UF16/.+/ours_normal", 1.7, "MPix/s", "goal 1.7 MPix/s", None),
    (r"BC6H_UF16/.+/ours_high", 0.5, "MPix/s", "goal 0.5 MPix/s", None),
    (r"BC6H_SF16/.+/ours_(fast|normal|high)", r"BC6H_UF16/{image}/astcenc_medium", "RMSLE",
     "astcenc -medium (UF16)", None),
    # BC7 beside bc7enc (bench/bc7_goals.py): each level against the setting its goal names.
    (r"(BC7)/.+/ours_fast", r"\1/{image}/bc7enc-u1", "PSNR", "bc7enc -u1", None),
    (r"(BC7)/.+/ours_fast", r"\1/{image}/bc7enc-u1", "MPix/s", "bc7enc -u1 (encode-only)", 1),
    (r"(BC7)/.+/ours_normal", r"\1/{image}/bc7enc-u4", "PSNR", "bc7enc -u4", None),
    (r"(BC7)/.+/ours_normal", r"\1/{image}/bc7enc-u4", "MPix/s", "bc7enc -u4 (encode-only)", 1),
    (r"(BC7)/.+/ours_high", r"\1/{image}/bc7enc-u5", "PSNR", "bc7enc -u5", None),
    (r"(BC7)/.+/ours_high", r"\1/{image}/bc7enc-u5", "MPix/s", "bc7enc -u5 (encode-only)", 1),
    (r"Threads/(.+)/bc7_normal/2", r"Threads/\1/bc7_normal/1", "MPix/s", "one worker", None),
    (r"SoftwareFrame", "PixmanFrame", "MPix/s", "pixman", None),
    (r"SoftwareFrame", 16.0, "ms", "16 ms frame budget", None),
    (r"BM_LoadTextureFromFile/(.+)", r"BM_Decode/\1", "ms", "decode alone", None),
    (r"BM_LoadTextureFromFile/(.+)",
     r"+BM_Decode/\1,BM_TopLevelConversion/\1,BM_MipLevels/\1,BM_UpdateTexture/\1", "ms", "sum of its parts", None),
    (r"BM_(Point|Linear)_2048_to_1000_(A8R8G8B8|X8R8G8B8)(_2threads)?", "=memcpy_MPix/s", "MPix", "memcpy", None),
    (r"Dxt1FullChain/2048/threads:2", "Dxt1FullChain/2048/threads:1", "ms", "one thread", None),
    (r"Dxt1(TopLevel|MipLevels)/2048/threads:2", r"Dxt1\1/2048/threads:1", "ms", "one thread", None),
    (r"BM_LinearKernel_2048_to_1000/sse2_avx2_avx512:[12]", "BM_LinearKernel_2048_to_1000/sse2_avx2_avx512:0", "MPix",
     "the SSE2 kernel", None),
    # Whole processes (bench/whole_process.py): plenvora-tex beside its peers.
    (r"Process/(dxt[15])_chain/(.+)/ours", r"Process/\1_chain/\2/nvcompress_fast", "ms", "nvcompress -fast", None),
    (r"Process/(dxt[15])_chain/(.+)/ours", r"Process/\1_chain/\2/imagemagick", "ms", "ImageMagick", None),
    # cook's chains in CPU time (user + system) beside both peers, and its top level's PSNR beside ImageMagick's.
    (r"Process/(dxt[15])_chain/(.+)/cook_(fast|normal)", r"Process/\1_chain/\2/nvcompress_fast", "cpu_ms",
     "nvcompress -fast", None),
    (r"Process/(dxt[15])_chain/(.+)/cook_(fast|normal)", r"Process/\1_chain/\2/imagemagick", "cpu_ms", "ImageMagick",
     None),
    (r"Process/(dxt[15])_chain/(.+)/cook_(fast|normal)", r"Process/\1_chain/\2/imagemagick", "PSNR", "ImageMagick",
     None),
    (r"Process/same_format/(.+)/convert", r"Process/same_format/\1/decode_alone", "cpu_ms", "decoding alone (info)",
     None),
    (r"Process/png_write/(.+)/ours", r"Process/png_write/\1/imagemagick", "ms", "ImageMagick", None),
    (r"Process/png_write/(.+)/ours", r"Process/png_write/\1/imagemagick", "file_MiB", "ImageMagick", None),
    (r"Process/threads/(.+)/two", r"Process/threads/\1/one", "ms", "one thread", None),
    (r"Process/memory_16384/(.+)/ours", "=limit_MiB", "peak_rss_MiB", "decoded image + chain + 10 %", None),
]

UNITS = {"MPix": "MPix/s", "MPix/s": "MPix/s", "PSNR": "dB", "ms": "ms", "cpu_ms": "ms CPU", "file_MiB": "MiB",
         "peak_rss_MiB": "MiB", "RMSLE": "log2"}


def load_results(folder):
    runs = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        if os.path.basename(path) == "summary.json":
            continue
        with open(path) as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue
        for entry in data.get("benchmarks", []):
            if entry.get("run_type", "iteration") != "iteration" or entry.get("error_occurred"):
                continue
            name = re.sub(r"(/min_time:[0-9.]+|/iterations:[0-9]+|/real_time|/manual_time)+$", "", entry["name"])
            runs[name] = entry
    return runs


def metric(entry, name):
    if name == "ms":
        return entry["real_time"] * MS.get(entry.get("time_unit", "ns"), 1e-6)
    return entry.get(name)


def geomean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def rows_for(rule, runs):
    pattern, peer, counter, label, group = rule
    matched = {}
    for name, entry in runs.items():
        m = re.fullmatch(pattern, name)
        if not m:
            continue
        if isinstance(peer, float):
            peer_value = peer
        elif peer.startswith("="):
            peer_value = entry.get(peer[1:])
        elif peer.startswith("+"):
            parts = [runs.get(m.expand(part)) for part in peer[1:].split(",")]
            peer_value = all(parts) and sum(metric(part, counter) for part in parts)
        else:
            image = name.split("/")[1] if name.count("/") >= 2 else ""
            peer_entry = runs.get(m.expand(peer).replace("{image}", image))
            peer_value = peer_entry and metric(peer_entry, counter)
        ours = metric(entry, counter)
        if ours is None or not peer_value:
            continue
        key = (m.group(group) + " (geometric mean over images)") if group else name
        matched.setdefault(key, []).append((ours, peer_value))
    for key, pairs in matched.items():
        ours = geomean([o for o, _ in pairs])
        peer_value = geomean([p for _, p in pairs])
        yield {"name": key + ("" if counter in ("MPix", "MPix/s", "ms", "cpu_ms") else " " + counter),
               "ours": round(ours, 3), "peer": label, "peer_value": round(peer_value, 3),
               "unit": UNITS[counter], "ratio": round(ours / peer_value, 3)}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = load_results(os.path.join(build, "bench-results"))
    rows = [row for rule in PEERS for row in rows_for(rule, runs)]
    out_dir = os.path.join(build, "bench")
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "summary.json"), "w") as f:
        json.dump(rows, f, indent=1)
    width = max([len(r["name"]) for r in rows] + [9])
    print("\n== summary (ratio = ours / peer)")
    print(f"{'benchmark':<{width}}  {'ours':>10}  {'peer':>10}  unit    ratio  peer")
    for r in rows:
        print(f"{r['name']:<{width}}  {r['ours']:>10.3f}  {r['peer_value']:>10.3f}  {r['unit']:<6} {r['ratio']:>6.2f}  {r['peer']}")
    if not rows:
        print("(no benchmark results found in " + os.path.join(build, "bench-results") + ")")


if __name__ == "__main__":
    main()
