#!/usr/bin/env python3
"""Checks that every include and every library link in the product points down the layer diagram.

The layers, lowest first, are listed once, here. A file belongs to the layer whose folder is the
longest prefix of its path; it may include headers of its own layer and of the layers below, and a
library defined in a layer's CMakeLists.txt may link only libraries of its own layer and below.
Tests, benchmarks and fuzz targets sit above everything and are not checked.

Usage: check_layers.py [ROOT]   (exit 0 when clean, 1 with one line per violation)
"""
import os
import re
import sys

LAYERS = [
    "api",                  # the legacy 3D and window API as declared here
    "base",                 # small facts and helpers every layer shares
    "dxt",                  # the DXT 4x4 block codec
    "bcn",                  # the BCn block encoder of quality levels
    "pixel",                # formats, codecs and conversion on memory
    "imageio",              # image readers and writers
    "cook",                 # the texture pipeline's image processing
    "platform/text",        # code pages
    "platform/file",        # file and system stand-ins
    "platform/window",      # window, message and presentation stand-ins
    "platform/softdevice",  # the software 3D device
    "texload",              # textures on a device from image files
    "sprite",               # the sprite renderer
    "app",                  # the application frame and the demo
    "tools",                # plenvora-tex
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
ADD_LIBRARY = re.compile(r"add_library\(\s*(\S+)")
ADD_EXECUTABLE = re.compile(r"add_executable\(\s*(\S+)")
LINK = re.compile(r"target_link_libraries\(\s*(\S+)([^)]*)\)", re.DOTALL)


def layer_of(path):
    """Index of the layer a repository-relative path belongs to, or None outside the product.

    A file in a folder that holds several layers (platform/CMakeLists.txt) belongs to the highest.
    """
    best = None
    for index, folder in enumerate(LAYERS):
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(LAYERS[best]):
                best = index
    if best is None:
        parent = os.path.dirname(path)
        inside = [i for i, folder in enumerate(LAYERS) if parent and folder.startswith(parent + "/")]
        best = max(inside) if inside else None
    return best


def product_files(root):
    top = {folder.split("/")[0] for folder in LAYERS}
    for folder in sorted(top):
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def include_violations(root):
    for path in product_files(root):
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        own = layer_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            target = layer_of(match.group(1))
            if target is not None and target > own:
                line = text.count("\n", 0, match.start()) + 1
                yield f"{path}:{line}: includes {match.group(1)} of layer {LAYERS[target]}, above {LAYERS[own]}"


def link_violations(root):
    defined = {}  # target name -> layer index
    links = []    # (cmake file, target, linked names)
    for path in product_files(root):
        if not path.endswith("CMakeLists.txt"):
            continue
        own = layer_of(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for match in list(ADD_LIBRARY.finditer(text)) + list(ADD_EXECUTABLE.finditer(text)):
            defined[match.group(1)] = own
        for match in LINK.finditer(text):
            links.append((path, match.group(1), match.group(2).split()))
    for path, target, names in links:
        own = defined.get(target, layer_of(path))
        for name in names:
            if name in defined and defined[name] > own:
                yield f"{path}: {target} links {name} of layer {LAYERS[defined[name]]}, above {LAYERS[own]}"


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = list(include_violations(root)) + list(link_violations(root))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
