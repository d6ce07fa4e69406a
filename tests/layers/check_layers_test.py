#!/usr/bin/env python3
"""The layer check passes on a tree whose includes and links point down and names each upward one."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


def run_on(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


DOWNWARD = {
    "api/d3d8.h": "#pragma once\n",
    "pixel/format_table.h": '#include "api/d3d8.h"\n#include "pixel/other.h"\n#include <vector>\n',
    "platform/window/presentation.h": '#include "api/d3d8.h"\n',
    "platform/softdevice/soft_device.cpp": '#include "platform/window/presentation.h"\n',
    "texload/texture_from_file.cpp": '#include "pixel/format_table.h"\n#include "platform/softdevice/x.h"\n',
    "pixel/CMakeLists.txt": "add_library(plenvora_pixel STATIC a.cpp)\ntarget_link_libraries(plenvora_pixel PUBLIC plenvora_api)\n",
    "api/CMakeLists.txt": "add_library(plenvora_api STATIC guid.cpp)\n",
    "texload/CMakeLists.txt": "add_library(plenvora_texload STATIC a.cpp)\n"
                              "target_link_libraries(plenvora_texload PUBLIC plenvora_pixel)\n",
}


class LayerCheck(unittest.TestCase):
    def test_the_repository_is_layered(self):
        done = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_a_tree_pointing_down_passes(self):
        self.assertEqual(run_on(DOWNWARD), (0, ""))

    def test_each_upward_include_is_named_with_its_line(self):
        cases = [
            ("pixel/format_table.h", '#include "texload/convert_surface.h"', "texload", "pixel"),
            ("api/d3d8.h", '#include "base/unit_scale.h"', "base", "api"),
            ("platform/window/presentation.cpp", '#include "platform/softdevice/soft_device.h"',
             "platform/softdevice", "platform/window"),
            ("imageio/dds_reader.cpp", '#  include "tools/x.h"', "tools", "imageio"),
        ]
        for path, line, upper, lower in cases:
            with self.subTest(path=path):
                files = dict(DOWNWARD)
                files[path] = files.get(path, "") + "// a comment\n" + line + "\n"
                status, out = run_on(files)
                self.assertEqual(status, 1)
                lines = out.splitlines()
                self.assertEqual(len(lines), 1, out)
                self.assertRegex(lines[0], rf"^{path}:\d+: includes .* of layer {upper}, above {lower}$")

    def test_an_upward_link_is_named(self):
        files = dict(DOWNWARD)
        files["pixel/CMakeLists.txt"] = ("add_library(plenvora_pixel STATIC a.cpp)\n"
                                         "target_link_libraries(plenvora_pixel\n  PUBLIC plenvora_api plenvora_texload)\n")
        status, out = run_on(files)
        self.assertEqual(status, 1)
        self.assertIn("plenvora_pixel links plenvora_texload of layer texload, above pixel", out)


if __name__ == "__main__":
    unittest.main()
