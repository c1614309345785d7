"""Two snapshots compared file by file, byte for byte: each file that differs with its first differing
lines, each file that only one holds; logs/ (the tests' scripts' own verdicts) is left out."""
import difflib
import os

SHOWN_LINES = 3  # the differing lines shown of each file
SHOWN_WIDTH = 160  # a long line (a page's data) is shown around its first difference
MATCHED_WINDOW = 400


def files(folder):
    found = set()
    for here, folders, names in os.walk(folder):
        folders[:] = [name for name in folders if not (here == folder and name == "logs")]
        found.update(os.path.relpath(os.path.join(here, name), folder) for name in names)
    return found


def excerpt(line, column):
    """LINE around COLUMN, its control characters (the line's end among them, so that CR LF shows)
    written as escapes."""
    start = max(0, column - SHOWN_WIDTH // 2)
    text = "".join(c if c.isprintable() else repr(c)[1:-1] for c in line[start:start + SHOWN_WIDTH])
    return ("..." if start else "") + text + ("..." if start + SHOWN_WIDTH < len(line) else "")


def first_differences(before, after):
    """The first differing lines of two files' texts, as lines to print."""
    old = before.decode("utf-8", "backslashreplace").splitlines(keepends=True)
    new = after.decode("utf-8", "backslashreplace").splitlines(keepends=True)
    # Lines are matched in a window from the first one that differs: a day's JSON lines are far too
    # many to match whole, and the first differences are what is shown.
    start = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
    window = slice(start, start + MATCHED_WINDOW)
    shown = []
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, old[window], new[window], autojunk=False).get_opcodes():
        # (Past half the window the match may be cut at the window's end, not at the files'.)
        if tag == "equal" or (shown and min(i1, j1) > MATCHED_WINDOW // 2):
            continue
        i1, i2, j1, j2 = i1 + start, i2 + start, j1 + start, j2 + start
        for k in range(max(i2 - i1, j2 - j1)):
            a = old[i1 + k] if i1 + k < i2 else None
            b = new[j1 + k] if j1 + k < j2 else None
            column = next((c for c, (x, y) in enumerate(zip(a or "", b or "")) if x != y), min(len(a or ""), len(b or "")))
            line = i1 + k + 1 if a is not None else j1 + k + 1
            shown.append(f"  line {line}:")
            shown.append("    - " + (excerpt(a, column) if a is not None else "(no line)"))
            shown.append("    + " + (excerpt(b, column) if b is not None else "(no line)"))
            if len(shown) >= 3 * SHOWN_LINES:
                return shown
    return shown


def compare(first, second):
    one, two = files(first), files(second)
    differing = 0
    for name in sorted(one | two):
        if name not in two or name not in one:
            print(f"only in {first if name in one else second}: {name}")
            differing += 1
            continue
        with open(os.path.join(first, name), "rb") as a, open(os.path.join(second, name), "rb") as b:
            before, after = a.read(), b.read()
        if before != after:
            print(f"differs: {name}")
            print("\n".join(first_differences(before, after)))
            differing += 1
    if differing:
        print(f"{differing} of {len(one | two)} files differ")
        return 1
    print(f"{len(one)} files compared: no difference")
    return 0
