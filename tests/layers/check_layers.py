#!/usr/bin/env python3
"""Checks that the includes between the tree's folders follow the order written down in LAYERS.

Every #include "..." (and every #include <...> that names a file of the tree by a path with a folder in
it) of the C and C++ files outside tests/ and the build folders is resolved to the file it names, the
way the compiler finds it: beside the including file, then from the tree's root, then through the
include directories the build adds, which are taken to be any folder of the tree whose files end with
the name. Then:
  - a folder may include its own files and those of the folders on lines above its own, nothing else;
  - two folders on one line may not include each other;
  - a folder that holds sources must be on a line (a new room is placed when it lands);
  - nothing outside tests/ includes a file under tests/;
  - a name that fits files in two folders must be written out from the root.
Known exceptions are written in LAYERS as "allow FROM -> TO", each with who removes it; one that no
longer occurs is reported too, so that it is removed.

  check_layers.py [--root DIR] [--layers FILE]
Exits 0 when the tree keeps the order, 1 with one sentence a break on stderr, 2 when LAYERS itself
cannot be read.
"""

import argparse
import os
import re
import sys
from pathlib import PurePosixPath

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
# Not checked: the tests, which sit above everything and may include anything.
TESTS_ROOT = "tests"
UNCHECKED_ROOTS = (TESTS_ROOT,)
# tools/ is a shelf of rooms, each a folder of its own; every other top-level folder is one room.
SHELVES = ("tools",)
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


class LayersError(Exception):
    """LAYERS cannot be read (the sentence says where)."""


class Layers:
    def __init__(self, path, text):
        self.path = path
        self.level = {}  # folder -> its line's index, lowest first
        self.line_of = {}  # folder -> its line in the file
        self.allowed = {}  # (from, to) -> line in the file
        self.room = {}  # folder -> the room it belongs to ("plugin+device" for both)
        for number, raw in enumerate(text.splitlines(), 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("allow "):
                match = re.fullmatch(r"allow\s+(\S+)\s*->\s*(\S+)", line)
                if not match:
                    raise LayersError(f'{path}:{number}: "{raw.strip()}" is not of the form "allow FROM -> TO"')
                self.allowed[(match.group(1), match.group(2))] = number
                continue
            index = len(set(self.level.values()))
            for room in line.split():
                for folder in room.split("+"):
                    folder = folder.rstrip("/")
                    if folder in self.level:
                        raise LayersError(f"{path}:{number}: {folder} is on line {self.line_of[folder]} already; "
                                          "a folder has one place in the order")
                    self.level[folder] = index
                    self.line_of[folder] = number
                    self.room[folder] = room

    def folder_of(self, relative):
        """The listed folder that holds a file, the deepest one, or None."""
        parts = PurePosixPath(relative).parts
        for depth in range(len(parts) - 1, 0, -1):
            candidate = "/".join(parts[:depth])
            if candidate in self.level:
                return candidate
        return None


def room_of(relative):
    """The folder a file belongs to when LAYERS lists none of its folders: its room."""
    parts = PurePosixPath(relative).parts
    if len(parts) > 2 and parts[0] in SHELVES:
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else "."


def is_source(name):
    return name.endswith(SOURCE_SUFFIXES)


def tree_files(root):
    """Every source file of the tree, tests/ included, as paths from the root; the build folders at the
    root (build/, build-*) and hidden folders left out."""
    files = []
    for directory, subdirectories, names in os.walk(root):
        at_root = os.path.samefile(directory, root)
        subdirectories[:] = sorted(d for d in subdirectories
                                   if not d.startswith(".") and not (at_root and d.startswith("build")))
        relative_directory = PurePosixPath(os.path.relpath(directory, root))
        files += [(relative_directory / name).as_posix() for name in names if is_source(name)]
    return sorted(files)


class Tree:
    def __init__(self, root, layers):
        self.root = root
        self.layers = layers
        self.files = tree_files(root)
        self.present = set(self.files)

    def folder(self, relative):
        if PurePosixPath(relative).parts[0] == TESTS_ROOT:
            return TESTS_ROOT
        return self.layers.folder_of(relative) or room_of(relative)

    def resolve(self, including, name, quoted):
        """The files of the tree an include may name: one, several (ambiguous) or none (outside)."""
        if quoted:
            beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
            if beside in self.present:
                return [beside]
        elif "/" not in name:
            return []  # a system header, or one the build's include directories hold under a bare name
        from_root = os.path.normpath(name).replace(os.sep, "/")
        if from_root in self.present:
            return [from_root]
        suffix = "/" + from_root.lstrip("./")
        return [f for f in self.files if f.endswith(suffix)]

    def checked_files(self):
        return [f for f in self.files if PurePosixPath(f).parts[0] not in UNCHECKED_ROOTS]


def read_includes(path):
    with open(path, encoding="utf-8-sig", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1) or match.group(2), match.group(1) is not None


def check(root, layers_path):
    with open(layers_path, encoding="utf-8-sig") as file:
        layers = Layers(os.path.relpath(layers_path, root) if layers_path.startswith(root) else layers_path,
                        file.read())
    tree = Tree(root, layers)
    name = layers.path
    breaks = []
    unplaced = {}  # folder -> the first place it was met
    used_exceptions = set()

    for folder, number in layers.line_of.items():
        if not os.path.isdir(os.path.join(root, folder)):
            breaks.append(f"{name}:{number}: {folder} is no folder of the tree; remove it from {name} "
                          "or write the folder's new name")

    def place(folder, where):
        """False, with the first place it was met, for a folder LAYERS does not list."""
        if folder not in layers.level and folder != TESTS_ROOT:
            unplaced.setdefault(folder, where)
            return False
        return True

    for relative in tree.checked_files():
        source_folder = tree.folder(relative)
        includes = list(read_includes(os.path.join(root, relative)))
        if not includes:
            place(source_folder, f"{relative}:")
            continue
        for number, included, quoted in includes:
            spelled = f'"{included}"' if quoted else f"<{included}>"
            where = f"{relative}:{number}: #include {spelled}"
            if not place(source_folder, f"{where} is from {source_folder}, and"):
                break
            targets = tree.resolve(relative, included, quoted)
            if not targets:
                continue
            folders = sorted({tree.folder(t) for t in targets})
            if len(folders) > 1:
                breaks.append(f"{where} fits files in {len(folders)} folders ({', '.join(targets)}); "
                              "a name must say which, so write the path from the tree's root")
                continue
            target_folder = folders[0]
            if target_folder == source_folder or (target_folder in layers.room and
                                                   layers.room.get(source_folder) == layers.room[target_folder]):
                continue
            if target_folder == TESTS_ROOT:
                breaks.append(f"{where} names {targets[0]}, and nothing outside tests/ may include the tests' "
                              "files; move what it needs out of tests/ (fakes/ holds what the tools run on)")
                continue
            if not place(target_folder, f"{where} names {targets[0]}, and"):
                continue
            if (source_folder, target_folder) in layers.allowed:
                used_exceptions.add((source_folder, target_folder))
                continue
            source_level, target_level = layers.level[source_folder], layers.level[target_folder]
            if target_level == source_level:
                breaks.append(f"{where} makes {source_folder} include {target_folder}, which share line "
                              f"{layers.line_of[source_folder]} of {name} and so may not include each other; "
                              f"move {target_folder} to a line above")
            elif target_level > source_level:
                breaks.append(f"{where} reaches up from {source_folder} (line {layers.line_of[source_folder]} of "
                              f"{name}) to {target_folder} (line {layers.line_of[target_folder]}); a folder may "
                              "include only its own files and those of the lines above its own")

    for folder, where in unplaced.items():
        breaks.append(f"{where} {folder} is in no layer; add it to {name} on a line below every folder it "
                      "includes and above every folder that includes it")
    for pair, number in sorted(layers.allowed.items(), key=lambda item: item[1]):
        if pair not in used_exceptions:
            breaks.append(f"{name}:{number}: the exception {pair[0]} -> {pair[1]} is no longer needed, since no "
                          "such include is left; remove its line")
    return breaks


def main(arguments):
    parser = argparse.ArgumentParser(description="Checks the includes between folders against LAYERS.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."),
                        help="the source tree (default: the one holding this script)")
    parser.add_argument("--layers", help="the order (default: LAYERS at the tree's root)")
    options = parser.parse_args(arguments)
    root = os.path.realpath(options.root)
    layers_path = os.path.realpath(options.layers) if options.layers else os.path.join(root, "LAYERS")
    try:
        breaks = check(root, layers_path)
    except OSError as error:
        print(f"check_layers: {error.filename} cannot be read: {error.strerror}", file=sys.stderr)
        return 2
    except LayersError as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 2
    for sentence in breaks:
        print(sentence, file=sys.stderr)
    return 1 if breaks else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
