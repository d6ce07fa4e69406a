#!/usr/bin/env python3
"""Writes tests/bcn/bc6h_reference_data.h from the BC6H format tables (bc6h_tables.json).

What it writes, all as C++ tables for tests/bcn/bc6h_decode_test.cpp:
  - every mode's bit layout as the JSON lists it, one entry per block bit ("field.bit"), which the
    test builds blocks from without the codec's own layout table;
  - the 15 test vectors (a block for each mode code and a reserved one, with its 16 texels as
    UF16 and SF16 half bits);
  - hand-built blocks, one or more per mode: chosen field values (distinctive bit patterns, negative
    deltas, wrap-around, the unquantizing edges) with the texels a decoder must give, computed by
    the small decoder below. That decoder is written from the format description and must first
    reproduce every test vector, or nothing is written.

Usage: make_bc6h_reference_data.py PATH/bc6h_tables.json > tests/bcn/bc6h_reference_data.h
"""
import json
import sys

FIELDS = ["R0", "G0", "B0", "R1", "G1", "B1", "R2", "G2", "B2", "R3", "G3", "B3"]


def sext(v, n):
    v &= (1 << n) - 1
    return v - (1 << n) if v >> (n - 1) else v


def unquantize(x, bits, signed):
    if not signed:
        if bits >= 15:
            return x
        if x == 0:
            return 0
        if x == (1 << bits) - 1:
            return 0xFFFF
        return ((x << 15) + 0x4000) >> (bits - 1)
    if bits >= 16:
        return x
    a = abs(x)
    if a == 0:
        u = 0
    elif a >= (1 << (bits - 1)) - 1:
        u = 0x7FFF
    else:
        u = ((a << 15) + 0x4000) >> (bits - 1)
    return -u if x < 0 else u


def finish(t, signed):
    if not signed:
        return (t * 31) >> 6
    return (((-t) * 31) >> 5) | 0x8000 if t < 0 else (t * 31) >> 5


class Tables:
    def __init__(self, data):
        self.modes = {m["code"]: m for m in data["modes"]}
        self.partitions = data["partitions2_first32"]
        self.anchors = data["anchor2_subset1_first32"]
        self.w3, self.w4 = data["weights3"], data["weights4"]

    def mode_of(self, block):
        low = block & 3
        code = low if low < 2 else block & 31
        return self.modes.get(code)

    def anchor(self, mode, partition, i):
        return i == 0 or (mode["subsets"] == 2 and i == self.anchors[partition])

    def decode(self, block, signed):
        mode = self.mode_of(block)
        if mode is None:
            return [[0, 0, 0] for _ in range(16)]
        fields = {name: 0 for name in FIELDS + ["partition"]}
        for b, (name, bit) in enumerate(mode["layout"]):
            if name != "mode":
                fields[name] |= (block >> b & 1) << bit
        bits, regions = mode["endpoint_bits"], mode["subsets"]
        ends = []
        for e in range(2 * regions):
            ends.append([fields[FIELDS[3 * e + c]] for c in range(3)])
        for c in range(3):
            if signed:
                ends[0][c] = sext(ends[0][c], bits)
            for e in range(1, 2 * regions):
                v = ends[e][c]
                if mode["transformed"]:
                    v = (ends[0][c] + sext(v, mode["delta_bits_rgb"][c])) & ((1 << bits) - 1)
                ends[e][c] = sext(v, bits) if signed else v
        unq = [[unquantize(v, bits, signed) for v in end] for end in ends]
        weights = self.w3 if mode["index_bits"] == 3 else self.w4
        position = mode["index_start_bit"]
        texels = []
        for i in range(16):
            width = mode["index_bits"] - (1 if self.anchor(mode, fields["partition"], i) else 0)
            index = block >> position & ((1 << width) - 1)
            position += width
            region = int(self.partitions[fields["partition"]][i]) if regions == 2 else 0
            w = weights[index]
            u0, u1 = unq[2 * region], unq[2 * region + 1]
            texels.append([finish(((64 - w) * u0[c] + w * u1[c] + 32) >> 6, signed) for c in range(3)])
        return texels

    def build(self, code, values, partition, indices):
        """A block of mode `code` with the stored field values and the texels' indices."""
        mode = self.modes[code]
        block = 0
        for b, (name, bit) in enumerate(mode["layout"]):
            value = code if name == "mode" else partition if name == "partition" else values[name]
            block |= (value >> bit & 1) << b
        position = mode["index_start_bit"]
        for i in range(16):
            width = mode["index_bits"] - (1 if self.anchor(mode, partition, i) else 0)
            assert indices[i] < 1 << width, "an anchor's index has its top bit clear"
            block |= indices[i] << position
            position += width
        assert position == 128
        return block


# Hand-built blocks: (name, mode code, stored fields (missing ones 0), partition, indices). Texel 0
# has index 0 and so shows E0; the texels with the largest index show E1 (and E3 in region 1).
def hand_built(t):
    cases = []
    for code, mode in sorted(t.modes.items()):
        bits, regions, deltas = mode["endpoint_bits"], mode["subsets"], mode["delta_bits_rgb"]
        top = (1 << mode["index_bits"]) - 1
        # Distinctive stored values: every channel different, the top bit of E0 set in red (a
        # negative SF16 endpoint), E1's red delta negative, the others positive or wrapping.
        values = {
            "R0": (1 << (bits - 1)) | 0x155 & ((1 << (bits - 1)) - 1),
            "G0": 0x2AA & ((1 << (bits - 1)) - 1),
            "B0": (1 << bits) - 3,
        }
        for e in range(1, 2 * regions):
            for c in range(3):
                width = deltas[c]
                values[FIELDS[3 * e + c]] = (0x2D + 7 * e + 3 * c) & ((1 << width) - 1)
        values["R1"] |= 1 << (deltas[0] - 1)
        partition = 0b10110 if regions == 2 else 0
        indices = [(5 * i + 3) % (top + 1) for i in range(16)]
        indices[0] = 0
        # One texel of each region at the largest index (after the anchors, which stay at 0).
        for region in range(regions):
            members = [i for i in range(16) if not t.anchor(mode, partition, i)
                       and (regions == 1 or int(t.partitions[partition][i]) == region)]
            anchor = 0 if region == 0 else t.anchors[partition]
            indices[anchor] = 0
            indices[members[0]] = top
        cases.append(("mode%d_distinct_fields" % code, code, values, partition, indices))
    # The unquantizing edges in the direct modes: 0, the largest code (UF16 0xFFFF; SF16 its
    # magnitude 2^(bits-1) - 1 and above is 0x7FFF), the smallest negative.
    cases.append(("mode3_zero_and_largest", 3, {"R0": 0, "G0": 1023, "B0": 511, "R1": 1023, "G1": 0, "B1": 512},
                  0, [0] + [15] * 15))
    cases.append(("mode30_largest_and_negative", 30, {"R0": 63, "G0": 31, "B0": 32, "R1": 33, "G1": 1, "B1": 62,
                                                     "R2": 0, "G2": 30, "B2": 2, "R3": 40, "G3": 20, "B3": 10},
                  13, [0, 7, 3, 4] + [7] * 11 + [0]))
    # E0 + delta wrapping past the top and below 0 (the sum is taken modulo 2^bits).
    cases.append(("mode0_delta_wraps", 0, {"R0": 1020, "G0": 3, "B0": 512, "R1": 5, "G1": 0b11100, "B1": 0,
                                          "R2": 0b10000, "G2": 0b01111, "B2": 1, "R3": 31, "G3": 1, "B3": 0},
                  0, [0] + [7] * 14 + [0]))
    # 16-bit endpoints: E0 = 0x8000 is -32768 signed, the one value that decodes to -Inf (0xFC00).
    cases.append(("mode15_sixteen_bits", 15, {"R0": 0x8000, "G0": 0x7BFF, "B0": 0xFFFF, "R1": 7, "G1": 8,
                                             "B1": 0}, 0, [0, 15, 8, 7] + [0] * 12))
    return cases


def cxx_block(block):
    return "{" + ", ".join("0x%02X" % (block >> (8 * k) & 255) for k in range(16)) + "}"


def cxx_halves(texels):
    values = ["0x%04X" % v for texel in texels for v in texel]
    rows = [", ".join(values[k:k + 12]) for k in range(0, 48, 12)]  # four texels a line
    return "{" + ",\n      ".join(rows) + "}"


def main():
    data = json.load(open(sys.argv[1]))
    t = Tables(data)
    for v in data["test_vectors"]:
        block = int.from_bytes(bytes.fromhex(v["block_hex"]), "little")
        assert t.decode(block, False) == v["uf16_half_bits_rgb"], "UF16 test vector %d" % v["code"]
        assert t.decode(block, True) == v["sf16_half_bits_rgb"], "SF16 test vector %d" % v["code"]

    out = ["// Generated by tests/bcn/make_bc6h_reference_data.py from the BC6H format tables; do not edit.",
           "#pragma once", "", "#include <cstdint>", "", "namespace bc6h_reference {", "",
           "// Each mode's block bits before the indices, lowest first: the field and its bit.",
           "struct ModeLayout {", "  int code;", "  int indexStart;",
           "  const char* bits;  // \"field.bit\" per block bit, space-separated; field: m (mode), p, R0..B3",
           "};", "inline constexpr ModeLayout kLayouts[] = {"]
    for code, mode in sorted(t.modes.items()):
        names = ["m" if n == "mode" else "p" if n == "partition" else n for n, _ in mode["layout"]]
        tokens = ["%s.%d" % (n, b) for n, (_, b) in zip(names, mode["layout"])]
        lines = []
        while tokens:
            lines.append(" ".join(tokens[:14]))
            tokens = tokens[14:]
        out.append("    {%d, %d,\n     %s}," % (code, mode["index_start_bit"],
                                               "\n     ".join('"%s "' % l for l in lines)))
    out += ["};", "", "// A block and its texels, R G B half bits per texel, texel i = x + 4y.",
            "struct DecodedBlock {", "  const char* name;", "  std::uint8_t block[16];",
            "  std::uint16_t uf16[48];", "  std::uint16_t sf16[48];", "};", "",
            "// The format tables' test vectors: one block for each mode code and reserved code 19.",
            "inline constexpr DecodedBlock kTestVectors[] = {"]
    for v in data["test_vectors"]:
        block = int.from_bytes(bytes.fromhex(v["block_hex"]), "little")
        out.append('    {"code%d", %s,\n     %s,\n     %s},' % (v["code"], cxx_block(block),
                                                               cxx_halves(v["uf16_half_bits_rgb"]),
                                                               cxx_halves(v["sf16_half_bits_rgb"])))
    out += ["};", "", "// Hand-built blocks (the generator lists their fields).", "inline constexpr DecodedBlock kHandBuilt[] = {"]
    for name, code, values, partition, indices in hand_built(t):
        full = {n: 0 for n in FIELDS}
        full.update(values)
        block = t.build(code, full, partition, indices)
        out.append('    {"%s", %s,\n     %s,\n     %s},' % (name, cxx_block(block), cxx_halves(t.decode(block, False)),
                                                           cxx_halves(t.decode(block, True))))
    out += ["};", "", "}  // namespace bc6h_reference", ""]
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
