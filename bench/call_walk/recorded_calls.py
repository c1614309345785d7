"""A run of the instrumented simulator (BDAEXT_CALL_WALK) as the tree of the project's calls, for
scripts/call-walk: the recorder's file (call_recorder.cpp) read, each function resolved to its name and
source file through addr2line, the calls that are not the project's own passed through to their caller,
and each thread hung under the call that started it. What counts as the project's own is said in
scripts/call-walk's header.
"""

import collections
import os
import re
import subprocess
import tempfile


class WalkError(Exception):
    """What went wrong, as one sentence for stderr."""


def record(program, root, arguments):
    """The events of one run of the simulator: (kind, thread, value) in the order they happened."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "calls")
        env = dict(os.environ, BDAEXT_CALL_WALK_OUT=out)
        try:
            done = subprocess.run([program] + arguments, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True, cwd=root)
        except OSError as error:
            raise WalkError(f"cannot run {program}: {error.strerror}") from error
        if done.returncode != 0:
            raise WalkError(f"bdaext-sim {' '.join(arguments)} ended with exit code {done.returncode}, not 0, "
                            f"so its flow is not the one measured: {done.stderr.strip()}")
        if not os.path.exists(out):
            raise WalkError(f"bdaext-sim {' '.join(arguments)} recorded no calls: {done.stderr.strip() or 'it has no recorder'}")
        events = []
        with open(out) as lines:
            for line in lines:
                if not line.startswith("M "):  # the module's name, last
                    kind, thread, value = line.split()
                    events.append((kind, int(thread), int(value, 16)))
        return events


def resolve(program, addresses):
    """Each function address's (name, file, line), through addr2line in one call."""
    addresses = sorted(addresses)
    try:
        done = subprocess.run(["addr2line", "-f", "-C", "-e", program], input="".join(f"{a:x}\n" for a in addresses),
                              capture_output=True, text=True)
    except OSError as error:
        raise WalkError(f"cannot run addr2line (binutils): {error.strerror}") from error
    if done.returncode != 0:
        raise WalkError(f"addr2line cannot read {program}: {done.stderr.strip()}")
    lines = done.stdout.splitlines()
    found = {}
    for i, address in enumerate(addresses):
        path, _, line = re.sub(r" \(discriminator \d+\)$", "", lines[2 * i + 1]).rpartition(":")
        found[address] = (lines[2 * i], path, int(line) if line.isdigit() else 0)
    return found


def split_top(text, separator):
    """`text` cut at each `separator` outside brackets."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        if text[i] in "<({[":
            depth += 1
        elif text[i] in ">)}]":
            depth -= 1
        elif depth == 0 and text.startswith(separator, i):
            parts.append(text[start:i])
            i += len(separator)
            start = i
            continue
        i += 1
    return parts + [text[start:]]


def shown(name):
    """A function's name without its parameters, return type and ABI tags: sim::RunOnce::{lambda#1}."""
    name = re.sub(r"\[abi:\w+\]", "", name)
    out, i = "", 0
    while i < len(name):
        if name.startswith("(anonymous namespace)", i):
            out += "(anonymous)"
            i += len("(anonymous namespace)")
        elif name[i] == "(":
            depth, j = 0, i
            while j < len(name):
                depth += {"(": 1, ")": -1}.get(name[j], 0)
                j += 1
                if depth == 0:
                    break
            if out.endswith("operator"):
                out += "()"  # the call operator's name; its parameters come next
            i = j
            # A member function's qualifiers after its parameters, as a lambda's enclosing function has
            # them: "Clock() const::{lambda()#1}".
            qualifier = re.match(r"( const\b| volatile\b| ?&&| ?&)+", name[i:])
            if qualifier:
                i += qualifier.end()
        else:
            out += name[i]
            i += 1
    out = re.sub(r"( const| volatile|&|&&)+$", "", out)
    # A template function's return type stands before it, outside the template's brackets.
    depth, cut = 0, 0
    for i, c in enumerate(out):
        depth += {"<": 1, ">": -1}.get(c, 0)
        if c == " " and depth == 0 and not out[:i].endswith("operator"):
            cut = i + 1
    return out[cut:]


_sources = {}


def source_line(path, number):
    if path not in _sources:
        try:
            with open(path, errors="replace") as file:
                _sources[path] = file.read().splitlines()
        except OSError:
            _sources[path] = []
    lines = _sources[path]
    return lines[number - 1] if 0 < number <= len(lines) else ""


def compiler_written(name, path, line):
    """True for a body the compiler writes: nothing of it stands in the source for a reader."""
    if name.startswith(("__static_initialization", "_GLOBAL__")):
        return True
    parts = split_top(shown(name), "::")
    last, owner = parts[-1], re.sub(r"<.*", "", parts[-2]) if len(parts) >= 2 else ""
    if owner.startswith("{lambda"):
        return last != "operator()"  # a lambda's copy, move or destruction
    if last == owner:
        written = rf"\b{re.escape(owner)}\s*\("
    elif last == "~" + owner:
        written = rf"~\s*{re.escape(owner)}\b"
    elif last == "operator=":
        written = r"\boperator\s*=\s*\("
    else:
        return False
    text = source_line(path, line)
    return not re.search(written, text) or "= default" in text


def folder_of(path, root, build_folder):
    """The folder a file belongs to, or None for a file that is not the project's own code."""
    for base in (build_folder, root):
        if path.startswith(base + os.sep):
            parts = os.path.relpath(path, base).split(os.sep)
            break
    else:
        return None
    if parts[0] in ("build", "platform") or len(parts) < 2:
        return None
    return "tools/" + parts[1] if parts[0] == "tools" and len(parts) > 2 else parts[0]


class Call:
    """A call of one of the project's functions, or (function None) a thread started from a call."""

    __slots__ = ("function", "calls", "caller")

    def __init__(self, function, caller):
        self.function, self.calls, self.caller = function, [], caller
        if caller is not None:
            caller.calls.append(self)


def call_tree(events, own):
    """The tree of the project's calls from the events, threads hung where they were started."""
    top = Call(None, None)
    stacks = collections.defaultdict(list)  # per thread: (function, its Call or None) from the outermost
    started = {}  # thread -> the Call standing for its start

    def innermost(thread):
        for _, call in reversed(stacks[thread]):
            if call is not None:
                return call
        return started.get(thread, top)

    for kind, thread, value in events:
        stack = stacks[thread]
        if kind == "E":
            stack.append((value, Call(value, innermost(thread)) if own.get(value) else None))
        elif kind == "X":
            # Frames left without their exit (a thread ended by a long jump) go with their caller's.
            for i in range(len(stack) - 1, -1, -1):
                if stack[i][0] == value:
                    del stack[i:]
                    break
        elif kind == "S":
            started[value] = Call(None, innermost(thread))
    return top


def calls_of(call):
    """A call's calls, a started thread's taken as the starting function's own."""
    for inner in call.calls:
        if inner.function is None:
            yield from calls_of(inner)
        else:
            yield inner


def preorder(call):
    stack = [call]
    while stack:
        call = stack.pop()
        yield call
        stack.extend(reversed(call.calls))


class Run:
    """One recorded run of the simulator, as a tree of the project's calls."""

    def __init__(self, program, root, build_folder, arguments):
        events = record(program, root, arguments)
        self.names = resolve(program, {value for kind, _, value in events if kind == "E"})
        self.own = {}
        for address, (name, path, line) in self.names.items():
            folder = folder_of(path, root, build_folder)
            self.own[address] = None if folder is None or compiler_written(name, path, line) else folder
        self.top = call_tree(events, self.own)
        mains = [c for c in preorder(self.top) if c.function is not None and self.name(c) == "main"]
        if not mains:
            raise WalkError(f"the run's calls hold no main of the tree's: the simulator has no recorder, or its "
                            f"functions' files lie outside {root}")
        self.main = mains[0]

    def name(self, call_or_function):
        """A function's name as the lists show it: a lambda without its operator()."""
        function = getattr(call_or_function, "function", call_or_function)
        return re.sub(r"(\{lambda#\d+\})::operator\(\)$", r"\1", shown(self.names[function][0]))

    def find(self, predicate):
        return [c for c in preorder(self.main) if c.function is not None and predicate(c)]
