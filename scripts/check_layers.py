#!/usr/bin/env python3
"""Checks that every include and every library link in the product follows the layer graph.

The graph is written once, here: each layer, lowest first, with the layers it may use. A file
belongs to the layer whose folder is the longest prefix of its path; it may include headers of its
own layer and of the layers its layer may use, nothing else (a layer's uses are not passed on: a
layer that includes another one's headers lists it). A library defined in a layer's CMakeLists.txt
may link libraries of the same rule. plenvora_platform is built from the four platform layers'
folders (platform/CMakeLists.txt): a library may link it when it may use any one of them, and it may
link what any one of them may use; the include rule still holds each of its files to its own layer.
Tests, benchmarks and fuzz targets sit above everything and are not checked.

The root CMakeLists.txt adds the layers' folders in the order written here, and the README's layer
diagram is the one this script prints with --diagram; both are checked too (when the tree has them).

Usage: check_layers.py [ROOT]        exit 0 when clean, 1 with one line per violation
       check_layers.py --diagram     the graph as the README shows it
"""
import os
import re
import sys

# Each layer and the layers it may use, lowest first; a layer uses only layers listed before it, so
# the graph has no cycle.
GRAPH = {
    "api": [],                                                   # the legacy 3D and window API as declared here
    "base": ["api"],                                             # small facts and helpers every layer shares
    "dxt": ["base"],                                             # the legacy DXT 4x4 block codec
    "bcn": ["base"],                                             # the BCn block encoder (and base's float texels)
    "astc": ["base"],                                            # ASTC blocks through Arm's astcenc library
    "pixel": ["api", "base", "dxt", "bcn", "astc"],              # formats, codecs and conversion on memory
    "imageio": ["api", "base", "pixel"],                         # image readers and writers
    "cook": ["api", "base", "bcn", "pixel", "imageio"],          # the texture pipeline
    "platform/text": [],                                         # code pages
    "platform/file": ["api", "platform/text"],                   # file and system stand-ins
    "platform/window": ["api", "platform/text", "imageio"],      # window, message and presentation stand-ins (screenshots as PNG)
    "platform/softdevice": ["api", "base", "pixel", "platform/window"],  # the software 3D device
    "texload": ["api", "base", "pixel", "imageio", "platform/file"],     # textures on a device from image files
    "sprite": ["api", "base"],                                   # the sprite renderer
    "app": ["api", "imageio", "platform/window", "texload", "sprite"],   # the application frame and the demo
    "tools": ["api", "base", "bcn", "pixel", "imageio", "cook", "platform/softdevice", "texload"],  # plenvora-tex
}
LAYERS = list(GRAPH)

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
ADD_LIBRARY = re.compile(r"add_library\(\s*(\S+)")
ADD_EXECUTABLE = re.compile(r"add_executable\(\s*(\S+)")
LINK = re.compile(r"target_link_libraries\(\s*(\S+)([^)]*)\)", re.DOTALL)
ADD_SUBDIRECTORY = re.compile(r"^\s*add_subdirectory\(\s*([\w/]+)", re.MULTILINE)
DIAGRAM = re.compile(r"<!-- layer graph: scripts/check_layers.py --diagram -->\n```\n(.*?)```", re.DOTALL)


def may_use(layer, other):
    return other == layer or other in GRAPH[layer]


def layers_of(path):
    """The layers a repository-relative path belongs to: the one whose folder is its longest
    prefix, or every layer below a folder that holds several (platform/CMakeLists.txt); empty
    outside the product."""
    best = None
    for folder in LAYERS:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    if best is not None:
        return [best]
    parent = os.path.dirname(path)
    return [folder for folder in LAYERS if parent and folder.startswith(parent + "/")]


def product_files(root):
    for top in sorted({folder.split("/")[0] for folder in LAYERS}):
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def include_violations(root):
    for path in product_files(root):
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        own = layers_of(path)[0]
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            target = layers_of(match.group(1))
            if len(target) == 1 and not may_use(own, target[0]):
                line = text.count("\n", 0, match.start()) + 1
                yield f"{path}:{line}: includes {match.group(1)} of layer {target[0]}, which {own} may not use"


def link_violations(root):
    defined = {}  # target name -> the layers it is built in
    links = []    # (cmake file, target, linked names)
    for path in product_files(root):
        if not path.endswith("CMakeLists.txt"):
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for match in list(ADD_LIBRARY.finditer(text)) + list(ADD_EXECUTABLE.finditer(text)):
            defined[match.group(1)] = layers_of(path)
        for match in LINK.finditer(text):
            links.append((path, match.group(1), match.group(2).split()))
    for path, target, names in links:
        own = defined.get(target, layers_of(path))
        for name in names:
            if name not in defined or any(may_use(a, b) for a in own for b in defined[name]):
                continue
            yield f"{path}: {target} links {name} of layer {' / '.join(defined[name])}, which {' / '.join(own)} may not use"


def order_violations(root):
    """The root CMakeLists.txt adds the layers' top folders in the graph's order."""
    path = os.path.join(root, "CMakeLists.txt")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        added = [d for d in ADD_SUBDIRECTORY.findall(f.read()) if d in {l.split("/")[0] for l in LAYERS}]
    expected = list(dict.fromkeys(layer.split("/")[0] for layer in LAYERS))
    if added != expected:
        yield f"CMakeLists.txt: adds the layers in the order {' '.join(added)}, not {' '.join(expected)}"


def diagram():
    width = max(len(layer) for layer in LAYERS) + 1
    lines = [f"  {'layer':<{width}}  may use"]
    for layer in reversed(LAYERS):
        uses = " ".join(GRAPH[layer]) or "-"
        lines.append(f"  {layer + '/':<{width}}  {uses}")
    return "\n".join(lines) + "\n"


def diagram_violations(root):
    path = os.path.join(root, "README.md")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        match = DIAGRAM.search(f.read())
    if match is None:
        yield "README.md: no layer graph (the block after <!-- layer graph: scripts/check_layers.py --diagram -->)"
    elif match.group(1) != diagram():
        yield "README.md: the layer graph differs from scripts/check_layers.py --diagram"


def main(argv):
    if len(argv) > 1 and argv[1] == "--diagram":
        sys.stdout.write(diagram())
        return 0
    for layer, uses in GRAPH.items():
        assert all(LAYERS.index(u) < LAYERS.index(layer) for u in uses), f"{layer} uses a layer listed after it"
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = [*include_violations(root), *link_violations(root), *order_violations(root), *diagram_violations(root)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
