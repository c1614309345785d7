#!/usr/bin/env python3
"""No function of the tree outside tests/ is over 60 lines: the plug-in, the platform layer, the
fakes, the tools, the fuzzers and the benchmarks alike, every build's files (the Windows build's
among them, which the native compiler never sees). A function's length runs from the line of its
name to its closing brace, a lambda's within it counting for both. The tests' own functions are
exempt: a test reads best as its table of cases and its steps in one place.

Universal Ctags finds the functions and their ends. Prints one sentence per function that is too
long and exits 1; exits 0 when there is none."""

import argparse
import os
import shutil
import subprocess
import sys

LIMIT = 60
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
# Not the tree's own code: the tests, the builds, the version control.
SKIPPED_TOP = {"tests", ".git", ".ci"}


def SourceFiles(root):
    files = []
    for folder, subfolders, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative == ".":
            subfolders[:] = [s for s in subfolders if s not in SKIPPED_TOP and not s.startswith("build")]
        subfolders.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                files.append(os.path.normpath(os.path.join(relative, name)))
    return files


def Functions(root, files):
    """(file, first line, last line, name) of every function defined in `files`."""
    # Debian's name for it first: plain "ctags" may be another program of that name.
    ctags = shutil.which("ctags-universal") or shutil.which("ctags")
    if ctags is None:
        raise RuntimeError("ctags is not installed: scripts/bootstrap installs Universal Ctags (universal-ctags)")
    command = [ctags, "--language-force=C++", "--kinds-C++=f", "--fields=+ne", "-x",
               "--_xformat=%{end}\t%{line}\t%F\t%N", "-L", "-"]
    done = subprocess.run(command, cwd=root, input="\n".join(files) + "\n", capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("ctags failed: " + done.stderr.strip())
    found = []
    for line in done.stdout.splitlines():
        end, first, path, name = line.split("\t", 3)
        if not end:  # a function ctags saw begin but not end: the compiler would refuse the file
            raise RuntimeError(f"{path}:{first}: ctags found no end of {name}")
        found.append((path, int(first), int(end), name))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)), help="the tree (this one's by default)")
    root = parser.parse_args().root
    try:
        functions = Functions(root, SourceFiles(root))
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 1
    long = sorted((path, first, end - first + 1, name) for path, first, end, name in functions if end - first + 1 > LIMIT)
    for path, first, lines, name in long:
        what = "a lambda" if name.startswith("__anon") else name
        print(f"{path}:{first}: {what} is {lines} lines, over {LIMIT}: split it by what its pieces do", file=sys.stderr)
    return 1 if long else 0


if __name__ == "__main__":
    sys.exit(main())
