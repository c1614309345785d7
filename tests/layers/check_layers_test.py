#!/usr/bin/env python3
"""The include-layering check on small trees of its own: each case writes a LAYERS file and a few
sources into a fresh folder and expects the sentences the check prints (or none)."""

import io
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# The order most cases run against: a platform, a core over it, two rooms side by side over that.
ORDER = """# lowest first
platform
core+parts
tools/low tools/side
tools/program
"""
UNPLACED = "is in no layer; add it to LAYERS on a line below every folder it includes and above every folder that includes it"

# (name, the tree's files, the sentences expected on their own lines, in order)
CASES = [
    ("a clean tree", {
        "platform/p.h": "",
        "platform/native/platform/platform.h": "",
        "platform/win32/platform/platform.h": "",
        "core/c.h": '#include <platform/platform.h>\n#include "platform/p.h"\n#include <vector>\n',
        "parts/a.cpp": '#include "core/c.h"\n',
        "core/c.cpp": '#include "parts/a.h"\n',
        "parts/a.h": "",
        "tools/low/l.h": '#include "core/c.h"\n#include "l_detail.h"\n#include "nlohmann/json.hpp"\n',
        "tools/low/l_detail.h": "",
        "tools/program/main.cpp": '  #  include "tools/low/l.h"\n#include "side.h"\n// #include "tools/program/later.h"\n',
        "tools/side/side.h": "",
        "tests/t.cpp": '#include "tools/program/main.cpp"\n',
    }, []),
    ("an include up to a higher line", {
        "tools/low/l.cpp": '#include "core/c.h"\n\n#include "tools/program/run.h"\n',
        "tools/program/run.h": "",
        "core/c.h": "",
    }, ['tools/low/l.cpp:3: #include "tools/program/run.h" reaches up from tools/low (line 4 of LAYERS) to '
        'tools/program (line 5); a folder may include only its own files and those of the lines above its own']),
    ("an include up from the lowest line by an angle-bracketed path", {
        "platform/p.cpp": "#include <tools/low/l.h>\n",
        "tools/low/l.h": "",
    }, ['platform/p.cpp:1: #include <tools/low/l.h> reaches up from platform (line 2 of LAYERS) to tools/low '
        '(line 4); a folder may include only its own files and those of the lines above its own']),
    ("a circle between two folders of one line", {
        "tools/low/l.h": '#include "tools/side/s.h"\n',
        "tools/side/s.h": '#include "tools/low/l.h"\n',
    }, ['tools/low/l.h:1: #include "tools/side/s.h" makes tools/low include tools/side, which share line 4 of '
        'LAYERS and so may not include each other; move tools/side to a line above',
        'tools/side/s.h:1: #include "tools/low/l.h" makes tools/side include tools/low, which share line 4 of '
        'LAYERS and so may not include each other; move tools/low to a line above']),
    ("a room of the tools that LAYERS does not list", {
        "tools/newroom/a.h": "",
        "tools/newroom/b.cpp": '#include "a.h"\n#include "tools/low/l.h"\n',
        "tools/low/l.h": "",
    }, [f"tools/newroom/a.h: tools/newroom {UNPLACED}"]),
    ("an unlisted room found through its includes", {
        "tools/newroom/b.cpp": '#include "tools/low/l.h"\n',
        "tools/low/l.h": "",
    }, [f'tools/newroom/b.cpp:1: #include "tools/low/l.h" is from tools/newroom, and tools/newroom {UNPLACED}']),
    ("a listed folder including one that is not listed", {
        "tools/program/main.cpp": '#include "vendor/v.h"\n',
        "vendor/v.h": "",
    }, [f'tools/program/main.cpp:1: #include "vendor/v.h" names vendor/v.h, and vendor {UNPLACED}']),
    ("a bare name that fits files of two folders", {
        "tools/program/main.cpp": '#include "names.h"\n',
        "tools/low/names.h": "",
        "tools/side/names.h": "",
    }, ['tools/program/main.cpp:1: #include "names.h" fits files in 2 folders (tools/low/names.h, '
        "tools/side/names.h); a name must say which, so write the path from the tree's root"]),
    ("a bare name that fits a file of the tests too", {
        "tools/program/main.cpp": '#include "fake.h"\n',
        "tools/low/fake.h": "",
        "tests/fakes/fake.h": "",
    }, ['tools/program/main.cpp:1: #include "fake.h" fits files in 2 folders (tests/fakes/fake.h, '
        "tools/low/fake.h); a name must say which, so write the path from the tree's root"]),
    ("one name in two subfolders of one folder, each platform's", {
        "tools/low/l.h": '#include "extras.h"\n',
        "platform/native/extras.h": "",
        "platform/win32/extras.h": "",
    }, []),
    ("the file beside the includer before any other of its name", {
        "tools/program/tuners.h": "",
        "tools/program/main.cpp": '#include "tuners.h"\n',
        "tools/side/tuners.h": "",
        "tools/low/sub/x.h": '#include "../l.h"\n',
        "tools/low/l.h": "",
    }, []),
    ("a tool including a file of the tests", {
        "tools/program/main.cpp": '#include "tests/fakes/fake_filter.h"\n',
        "tests/fakes/fake_filter.h": "",
    }, ['tools/program/main.cpp:1: #include "tests/fakes/fake_filter.h" names tests/fakes/fake_filter.h, and nothing '
        "outside tests/ may include the tests' files; move what it needs out of tests/ (fakes/ holds what the "
        "tools run on)"]),
    ("a tool reaching a file of the tests through an include directory", {
        "tools/program/main.cpp": '#include "fake_filter.h"\n',
        "tests/fakes/fake_filter.h": "",
    }, ['tools/program/main.cpp:1: #include "fake_filter.h" names tests/fakes/fake_filter.h, and nothing '
        "outside tests/ may include the tests' files; move what it needs out of tests/ (fakes/ holds what the "
        "tools run on)"]),
    ("the folders of one room including each other", {
        "core/c.h": '#include "parts/p.h"\n',
        "parts/p.cpp": '#include "core/c.h"\n',
        "parts/p.h": "",
    }, []),
    ("the build folders and hidden folders at the root left alone", {
        "build/native/generated.cpp": '#include "tools/program/main.h"\n',
        "build-windows/x.cpp": '#include "tools/program/main.h"\n',
        ".cache/x.cpp": '#include "tools/program/main.h"\n',
        "tools/program/main.h": "",
    }, []),
    ("a file saved by Notepad: a byte-order mark and CRLF line ends", {
        "tools/low/l.cpp": '\ufeff#include "tools/program/x.h"\r\n#include "tools/low/l.h"\r\n'
                           '#include "tools/program/y.h"\r\n',
        "tools/low/l.h": "",
        "tools/program/x.h": "",
        "tools/program/y.h": "",
    }, ['tools/low/l.cpp:1: #include "tools/program/x.h" reaches up from tools/low (line 4 of LAYERS) to '
        'tools/program (line 5); a folder may include only its own files and those of the lines above its own',
        'tools/low/l.cpp:3: #include "tools/program/y.h" reaches up from tools/low (line 4 of LAYERS) to '
        'tools/program (line 5); a folder may include only its own files and those of the lines above its own']),
]


class Tree:
    """A fresh source tree in a temporary folder, with a non-Latin name, as a user's may have."""

    def __init__(self, files, layers=ORDER):
        self.root = tempfile.mkdtemp(prefix="слои-")
        self.write("LAYERS", layers)
        for path, text in files.items():
            self.write(path, text)
        for folder in ("platform", "core", "parts", "tools/low", "tools/side", "tools/program"):
            os.makedirs(os.path.join(self.root, folder), exist_ok=True)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8", newline="") as file:
            file.write(text)

    def run(self, *arguments):
        """The check's exit code and what it printed on stderr, line by line."""
        stderr = io.StringIO()
        with redirect_stderr(stderr):
            code = check_layers.main(["--root", self.root, *arguments])
        return code, stderr.getvalue().splitlines()

    def close(self):
        shutil.rmtree(self.root)


class CheckLayersTest(unittest.TestCase):
    def tree(self, files, layers=ORDER):
        tree = Tree(files, layers)
        self.addCleanup(tree.close)
        return tree

    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name):
                code, printed = self.tree(files).run()
                self.assertEqual(printed, expected)
                self.assertEqual(code, 1 if expected else 0)

    def test_an_exception_admits_its_include_until_it_is_no_longer_needed(self):
        layers = ORDER + "allow tools/low -> tools/program  # the next change removes it\n"
        upward = {"tools/low/l.cpp": '#include "tools/program/run.h"\n', "tools/program/run.h": ""}
        self.assertEqual(self.tree(upward, layers).run(), (0, []))
        self.assertEqual(self.tree({"tools/program/run.h": ""}, layers).run(),
                         (1, ["LAYERS:6: the exception tools/low -> tools/program is no longer needed, since no "
                              "such include is left; remove its line"]))

    def test_a_folder_listed_but_not_in_the_tree(self):
        layers = ORDER.replace("tools/program", "tools/program tools/renamed")
        self.assertEqual(self.tree({}, layers).run(),
                         (1, ["LAYERS:5: tools/renamed is no folder of the tree; remove it from LAYERS or write "
                              "the folder's new name"]))

    def test_layers_that_cannot_be_read(self):
        cases = [
            ("a folder on two lines", ORDER + "tools/low\n",
             "check_layers: LAYERS:6: tools/low is on line 4 already; a folder has one place in the order"),
            ("an exception of another form", ORDER + "allow tools/low\n",
             'check_layers: LAYERS:6: "allow tools/low" is not of the form "allow FROM -> TO"'),
        ]
        for name, layers, sentence in cases:
            with self.subTest(name):
                self.assertEqual(self.tree({}, layers).run(), (2, [sentence]))
        tree = self.tree({})
        os.remove(os.path.join(tree.root, "LAYERS"))
        code, printed = tree.run()
        self.assertEqual(code, 2)
        self.assertEqual(printed, [f"check_layers: {os.path.join(os.path.realpath(tree.root), 'LAYERS')} cannot be "
                                   "read: No such file or directory"])

    def test_a_layers_file_given_by_path_saved_by_notepad(self):
        tree = self.tree({"tools/low/l.cpp": '#include "tools/program/run.h"\n', "tools/program/run.h": ""})
        tree.write("order.txt", "\ufeff" + ORDER.replace("\n", "\r\n"))
        code, printed = tree.run("--layers", os.path.join(tree.root, "order.txt"))
        self.assertEqual(code, 1)
        self.assertEqual(printed, ['tools/low/l.cpp:1: #include "tools/program/run.h" reaches up from tools/low '
                                   "(line 4 of order.txt) to tools/program (line 5); a folder may include only its "
                                   "own files and those of the lines above its own"])


if __name__ == "__main__":
    unittest.main()
