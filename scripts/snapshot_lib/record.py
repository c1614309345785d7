"""One run of a tool kept in the snapshot: its standard output, its error output and its exit code,
each masked, as OUT.stdout, OUT.stderr and OUT.exit."""
import hashlib
import os
import re
import signal
import subprocess
import tempfile
import threading
import time

# A bound on one run: the longest (a day of simulated time under wine on a loaded machine) takes
# seconds. A run that reaches it is kept as such, so that the snapshot says where it stopped.
RUN_BOUND_S = 600
# Wine's exit 1 without a word comes about once in a few thousand runs on a loaded machine.
WINE_RETRIES = 2


class Stopped(Exception):
    """The take was interrupted: no run is started any more."""


# The runs under way, each the leader of a process group of its own (a test's script and what it
# starts), so that an interrupted take ends them and all theirs, and nothing else.
_running = set()
_lock = threading.Lock()
_stopping = threading.Event()


def run(argv, env, cwd, stdout, stderr, bound=RUN_BOUND_S, own_stdout=False):
    """The exit code's text, the streams written to the files named (with OWN_STDOUT the standard
    output is the caller's own, left to the run)."""
    with open(stdout, "wb") as out, open(stderr, "wb") as err, _lock:
        if _stopping.is_set():
            raise Stopped()
        process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=None if own_stdout else out, stderr=err, start_new_session=True)
        _running.add(process)
    try:
        return str(process.wait(timeout=bound))
    except subprocess.TimeoutExpired:
        _signal(process, signal.SIGKILL)
        process.wait()
        return f"did not end within {bound} s"
    finally:
        with _lock:
            _running.discard(process)


def _signal(process, number):
    try:
        os.killpg(process.pid, number)
    except ProcessLookupError:
        pass


def stop_all(grace_s=10):
    """Ctrl-C for every run under way, as a terminal gives it; what has not ended after GRACE_S is
    killed. No run starts after."""
    with _lock:
        _stopping.set()
        running = list(_running)
    for process in running:
        _signal(process, signal.SIGINT)
    deadline = time.monotonic() + grace_s
    for process in running:
        try:
            process.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            _signal(process, signal.SIGKILL)


def keep(argv, out, mask, env=None, cwd=None, scratch=None, under_wine=False, label=None, own_stdout=False):
    """Runs ARGV and keeps it at OUT; returns the raw streams' files (in SCRATCH) and the notes to
    show. Under wine a run once in a long while ends with exit 1 before the program writes a word,
    which is wine's doing and not the program's answer: it is run again, and said so. OWN_STDOUT:
    the run writes to the caller's standard output itself (a device, a closed one), whose failures
    are what the run is about, and its .stdout is left empty."""
    os.makedirs(os.path.dirname(out), exist_ok=True)
    fd, raw_out = tempfile.mkstemp(dir=scratch, suffix=".stdout")
    os.close(fd)
    raw_err = raw_out[: -len(".stdout")] + ".stderr"
    notes = []
    status = run(argv, env, cwd, raw_out, raw_err, own_stdout=own_stdout)
    for _ in range(WINE_RETRIES):
        if not (under_wine and status == "1" and os.path.getsize(raw_out) == 0 and os.path.getsize(raw_err) == 0):
            break
        notes.append(f"{label or out}: wine ended the run with exit 1 and no word; run once more")
        status = run(argv, env, cwd, raw_out, raw_err, own_stdout=own_stdout)
    for raw, suffix in ((raw_out, ".stdout"), (raw_err, ".stderr")):
        with open(raw, "rb") as source, open(out + suffix, "wb") as kept:
            kept.write(mask(source.read()))
    with open(out + ".exit", "w") as kept:
        kept.write(status + "\n")
    return raw_out, raw_err, notes


def keep_file(path, out, mask):
    """A file a run wrote (a page, a recording), masked, at OUT; nothing when the run wrote none, so
    that a file written in one snapshot and not in the other is a difference."""
    if os.path.isfile(path):
        with open(path, "rb") as source, open(out, "wb") as kept:
            kept.write(mask(source.read()))


def name_for(program, args, mask):
    """A run's name from its program and its arguments as masked: readable, and unique by a hash
    of the whole (a run made again with the same arguments gets the next free number)."""
    masked = [mask(arg.encode("utf-8", "surrogateescape")) for arg in args]
    words = b"\0".join(masked)
    # A path by its last name: the folders are the tree's or the temporary one.
    short = " ".join(re.split(rb"[/\\]", arg)[-1].decode("utf-8", "replace") for arg in masked)
    slug = re.sub(r"[^A-Za-z0-9.=+-]+", "_", short).strip("_")
    digest = hashlib.sha256(words).hexdigest()[:10]
    return f"{program}.{slug[:60]}.{digest}" if slug else f"{program}.{digest}"


def free_name(folder, name):
    """NAME in FOLDER, or NAME.2, NAME.3, ... when a run of that name is kept already; the name is
    taken at once (its .exit file made), so that two runs at the same time get two names."""
    os.makedirs(folder, exist_ok=True)
    candidate, count = name, 1
    while True:
        try:
            os.close(os.open(os.path.join(folder, candidate + ".exit"), os.O_CREAT | os.O_EXCL | os.O_WRONLY))
            return os.path.join(folder, candidate)
        except FileExistsError:
            count += 1
            candidate = f"{name}.{count}"
