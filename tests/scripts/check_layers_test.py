#!/usr/bin/env python3
"""The layer check on small trees of its own: what it refuses and how it says so."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_layers.py")


def tree(test, files):
    root = tempfile.mkdtemp(prefix="hush-layers-")
    test.addCleanup(shutil.rmtree, root)
    files = {"engine/CMakeLists.txt": "set(HUSH_ENGINE_MODULES math core physics render)\n", **files}
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


def run(root):
    r = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return r.returncode, r.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_includes_down_the_order_and_library_headers_pass(self):
        root = tree(self, {
            "engine/physics/Body.h": '#include <btBulletDynamicsCommon.h>\n#include "engine/core/World.h"\n'
                                     '#include "engine/math/Math.h"\n#include "Shape.h"\n',
            "engine/physics/Shape.h": "#pragma once\n",
            "engine/render/Draw.cpp": '#include "engine/physics/Body.h"\n',
            "game/Player.cpp": '#include "engine/render/Draw.h"\n',
        })
        self.assertEqual(run(root), (0, []))

    def test_each_upward_include_is_refused_with_its_file_and_line(self):
        cases = [
            ("engine/core/World.cpp", '// x\n#include "engine/physics/Body.h"\n', "engine/core/World.cpp:2: "),
            ("engine/physics/Body.cpp", '#include "game/player/Player.h"\n', "engine/physics/Body.cpp:1: "),
            ("engine/core/World.cpp", '#include "../render/Draw.h"\n', "engine/core/World.cpp:1: "),
            ("engine/math/M.h", '#include "engine/sound/Mix.h"\n', "engine/math/M.h:1: "),
            ("engine/sound/Mix.cpp", "int x;\n", "engine/sound/Mix.cpp:1: "),
        ]
        for path, text, prefix in cases:
            with self.subTest(path=path, text=text):
                root = tree(self, {path: text, "engine/render/Draw.h": "", "game/player/Player.h": ""})
                code, lines = run(root)
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(prefix), lines[0])


if __name__ == "__main__":
    unittest.main()
