#!/usr/bin/env python3
"""Refuses includes that go up the layer order.

The engine never includes the game, and an engine module includes only
itself and the modules before it in HUSH_ENGINE_MODULES (engine/CMakeLists.txt).
Every violation is printed as file:line; the exit status is 1 when there is one.

Usage: check_layers.py [project root]   (default: this script's project)
"""

import os
import re
import sys

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
MODULES = re.compile(r"set\s*\(\s*HUSH_ENGINE_MODULES\s+([^)]*)\)")


def engine_modules(root):
    path = os.path.join(root, "engine", "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        found = MODULES.search(f.read())
    if not found:
        raise SystemExit(f"{path}: no HUSH_ENGINE_MODULES list")
    return found.group(1).split()


def target_of(root, source_dir, included):
    """The project path an include names: rooted at the project, or beside the file."""
    if included.startswith(("engine/", "game/")):
        return included
    beside = os.path.normpath(os.path.join(source_dir, included))
    if os.path.isfile(beside):
        return os.path.relpath(beside, root).replace(os.sep, "/")
    return None  # a system or library header


def violation(order, module, target):
    parts = target.split("/")
    if parts[0] == "game":
        return "the engine never includes the game"
    if parts[0] != "engine" or len(parts) < 3:
        return None
    used = parts[1]
    if used not in order:
        return f"engine/{used} is not in HUSH_ENGINE_MODULES"
    if order.index(used) > order.index(module):
        return f"engine/{module} may not include engine/{used}, which comes after it"
    return None


def check(root):
    order = engine_modules(root)
    problems = []
    engine_dir = os.path.join(root, "engine")
    for dirpath, dirnames, filenames in os.walk(engine_dir):
        dirnames.sort()
        rel_dir = os.path.relpath(dirpath, engine_dir).replace(os.sep, "/")
        if rel_dir == ".":
            continue
        module = rel_dir.split("/")[0]
        for name in sorted(filenames):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            path = os.path.join(dirpath, name)
            shown = os.path.relpath(path, root).replace(os.sep, "/")
            if module not in order:
                problems.append(f"{shown}:1: engine/{module} is not in HUSH_ENGINE_MODULES")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = target_of(root, dirpath, m.group(1))
                    why = violation(order, module, target) if target else None
                    if why:
                        problems.append(f"{shown}:{number}: includes {m.group(1)}: {why}")
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
