#!/usr/bin/env python3
"""The layer check passes on a tree that follows the layer graph and names each include, link,
folder order or README diagram that does not, including uses a total order of the layers would
have allowed (sprite reaching texload, the legacy loader reaching cook)."""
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


def diagram():
    return subprocess.run([sys.executable, SCRIPT, "--diagram"], capture_output=True, text=True, check=True).stdout


LAYER_ORDER = ["api", "base", "dxt", "bcn", "astc", "pixel", "imageio", "cook", "platform", "texload", "sprite", "app", "tools"]

FOLLOWING = {
    "api/d3d8.h": "#pragma once\n",
    "pixel/format_table.h": '#include "api/d3d8.h"\n#include "pixel/other.h"\n#include <vector>\n',
    "platform/window/presentation.h": '#include "api/d3d8.h"\n',
    "platform/softdevice/soft_device.cpp": '#include "platform/window/presentation.h"\n',
    "texload/texture_from_file.cpp": '#include "pixel/format_table.h"\n#include "platform/file/file_control.h"\n',
    "sprite/sprite_renderer.cpp": '#include "base/com_ptr.h"\n',
    "cook/level_encode.cpp": '#include "imageio/dds_writer.h"\n#include "bcn/bcn.h"\n',
    "pixel/CMakeLists.txt": "add_library(plenvora_pixel STATIC a.cpp)\ntarget_link_libraries(plenvora_pixel PUBLIC plenvora_api)\n",
    "api/CMakeLists.txt": "add_library(plenvora_api STATIC guid.cpp)\n",
    "platform/CMakeLists.txt": "add_library(plenvora_platform STATIC file/a.cpp softdevice/b.cpp)\n"
                               "target_link_libraries(plenvora_platform PUBLIC plenvora_pixel)\n",
    "texload/CMakeLists.txt": "add_library(plenvora_texload STATIC a.cpp)\n"
                              "target_link_libraries(plenvora_texload PUBLIC plenvora_pixel plenvora_platform)\n",
    "sprite/CMakeLists.txt": "add_library(plenvora_sprite STATIC a.cpp)\n",
    "cook/CMakeLists.txt": "add_library(plenvora_cook STATIC a.cpp)\ntarget_link_libraries(plenvora_cook PUBLIC plenvora_pixel)\n",
    "CMakeLists.txt": "".join(f"add_subdirectory({folder})\n" for folder in LAYER_ORDER) + "add_subdirectory(tests)\n",
}


def with_readme(files):
    files = dict(files)
    files["README.md"] = "# x\n\n<!-- layer graph: scripts/check_layers.py --diagram -->\n```\n" + diagram() + "```\n"
    return files


class LayerCheck(unittest.TestCase):
    def test_the_repository_follows_the_graph(self):
        done = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_a_tree_following_the_graph_passes(self):
        self.assertEqual(run_on(FOLLOWING), (0, ""))
        self.assertEqual(run_on(with_readme(FOLLOWING)), (0, ""))

    def test_each_include_outside_the_graph_is_named_with_its_line(self):
        cases = [
            # Upward, as a total order of the layers refuses too.
            ("pixel/format_table.h", '#include "texload/convert_surface.h"', "texload", "pixel"),
            ("api/d3d8.h", '#include "base/unit_scale.h"', "base", "api"),
            ("platform/window/presentation.cpp", '#include "platform/softdevice/soft_device.h"',
             "platform/softdevice", "platform/window"),
            ("imageio/dds_reader.cpp", '#  include "tools/x.h"', "tools", "imageio"),
            # Downward, which a total order would have allowed but the graph does not.
            ("sprite/sprite_renderer.cpp", '#include "texload/texture_from_file.h"', "texload", "sprite"),
            ("cook/resample.cpp", '#include "platform/softdevice/soft_device.h"', "platform/softdevice", "cook"),
            ("texload/texture_from_file.cpp", '#include "dxt/block_codec.h"', "dxt", "texload"),
        ]
        for path, line, used, user in cases:
            with self.subTest(path=path, line=line):
                files = dict(FOLLOWING)
                files[path] = files.get(path, "") + "// a comment\n" + line + "\n"
                status, out = run_on(files)
                self.assertEqual(status, 1)
                lines = out.splitlines()
                self.assertEqual(len(lines), 1, out)
                self.assertRegex(lines[0], rf"^{path}:\d+: includes .* of layer {used}, which {user} may not use$")

    def test_two_planted_violations_a_total_order_allowed_are_both_named(self):
        files = dict(FOLLOWING)
        files["sprite/sprite_state.cpp"] = '#include "texload/texture_request.h"\n'
        files["texload/fill_mip_levels.cpp"] = '#include "texload/fill_mip_levels.h"\n#include "cook/mip_chain.h"\n'
        status, out = run_on(files)
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [
            "sprite/sprite_state.cpp:1: includes texload/texture_request.h of layer texload, which sprite may not use",
            "texload/fill_mip_levels.cpp:2: includes cook/mip_chain.h of layer cook, which texload may not use",
        ])

    def test_a_link_outside_the_graph_is_named(self):
        cases = [
            ("pixel/CMakeLists.txt",
             "add_library(plenvora_pixel STATIC a.cpp)\ntarget_link_libraries(plenvora_pixel\n  PUBLIC plenvora_api plenvora_texload)\n",
             "plenvora_pixel links plenvora_texload of layer texload, which pixel may not use"),
            ("sprite/CMakeLists.txt",
             "add_library(plenvora_sprite STATIC a.cpp)\ntarget_link_libraries(plenvora_sprite PRIVATE plenvora_texload)\n",
             "plenvora_sprite links plenvora_texload of layer texload, which sprite may not use"),
            ("cook/CMakeLists.txt",
             "add_library(plenvora_cook STATIC a.cpp)\ntarget_link_libraries(plenvora_cook PUBLIC plenvora_platform)\n",
             "plenvora_cook links plenvora_platform of layer platform/text / platform/file / platform/window / "
             "platform/softdevice, which cook may not use"),
        ]
        for path, text, message in cases:
            with self.subTest(path=path):
                files = dict(FOLLOWING)
                files[path] = text
                status, out = run_on(files)
                self.assertEqual(status, 1)
                self.assertEqual(out, f"{path}: {message}\n")

    def test_the_root_cmakelists_adds_the_layers_in_the_graphs_order(self):
        files = dict(FOLLOWING)
        swapped = list(LAYER_ORDER)
        swapped[6], swapped[8] = swapped[8], swapped[6]  # texload before cook
        files["CMakeLists.txt"] = "".join(f"add_subdirectory({folder})\n" for folder in swapped)
        status, out = run_on(files)
        self.assertEqual(status, 1)
        self.assertIn("CMakeLists.txt: adds the layers in the order", out)

    def test_a_readme_diagram_that_differs_from_the_graph_is_named(self):
        files = with_readme(FOLLOWING)
        files["README.md"] = files["README.md"].replace("  sprite/               api base", "  sprite/               api base texload")
        status, out = run_on(files)
        self.assertEqual((status, out), (1, "README.md: the layer graph differs from scripts/check_layers.py --diagram\n"))


if __name__ == "__main__":
    unittest.main()
