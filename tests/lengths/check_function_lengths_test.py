#!/usr/bin/env python3
"""The function-length check on small trees of its own: each case writes a few sources into a fresh
folder and expects the sentences the check prints (or none)."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_function_lengths  # noqa: E402


def Function(name, lines, header="void {name}() {{", indent=""):
    """A definition of exactly `lines` lines, its name on the first and its brace on the last."""
    body = [indent + header.format(name=name)] + [indent + "  ++x;"] * (lines - 2) + [indent + "}"]
    return "\n".join(body) + "\n"


SENTENCE = "is {lines} lines, over 60: split it by what its pieces do"

# (name, the tree's files, the sentences expected, in order)
CASES = [
    ("sixty lines pass", {"tools/a.cpp": Function("Sixty", 60)}, []),
    ("sixty-one fail", {"tools/a.cpp": "int x;\n" + Function("Long", 61)},
     ["tools/a.cpp:2: Long " + SENTENCE.format(lines=61)]),
    ("a member defined in its class, in a header", {
        "fakes/f.h": "class F {\n public:\n" + Function("Member", 62, indent="  ") + "};\n"},
     ["fakes/f.h:3: Member " + SENTENCE.format(lines=62)]),
    ("a lambda counts for its function and for itself", {
        "bench/b.cpp": "void Outer() {\n  auto l = [] {\n" + "    ++x;\n" * 60 + "  };\n}\n"},
     ["bench/b.cpp:1: Outer " + SENTENCE.format(lines=64), "bench/b.cpp:2: a lambda " + SENTENCE.format(lines=62)]),
    ("a Windows build's file and a C file", {
        "tools/t_win32.cpp": Function("Win", 70), "platform/p.c": Function("Plain", 61)},
     ["platform/p.c:1: Plain " + SENTENCE.format(lines=61), "tools/t_win32.cpp:1: Win " + SENTENCE.format(lines=70)]),
    ("the tests and the builds are exempt", {
        "tests/t.cpp": Function("Test", 200), "build/native/gen.cpp": Function("Generated", 200),
        "tools/tests/own.cpp": Function("Kept", 61)},
     ["tools/tests/own.cpp:1: Kept " + SENTENCE.format(lines=61)]),
]


class FunctionLengths(unittest.TestCase):
    def Check(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as out:
                    out.write(text)
            err = io.StringIO()
            with redirect_stderr(err), mock.patch.object(sys, "argv", ["check", "--root", root]):
                code = check_function_lengths.main()
        return code, err.getvalue().splitlines()

    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name):
                code, sentences = self.Check(files)
                self.assertEqual(sentences, expected)
                self.assertEqual(code, 1 if expected else 0)

    def test_without_ctags_it_says_so(self):
        with mock.patch("shutil.which", return_value=None):
            code, sentences = self.Check({"tools/a.cpp": Function("Short", 3)})
        self.assertEqual(code, 1)
        self.assertEqual(sentences, ["ctags is not installed: scripts/bootstrap installs Universal Ctags (universal-ctags)"])


if __name__ == "__main__":
    unittest.main()
