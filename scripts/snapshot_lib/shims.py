"""The programs the tests' scripts call in place of the tools while a snapshot is taken. Each runs
the tool as it was asked to, keeps the run in the snapshot (record.py) and hands its output and exit
code on, so that the script goes on as it would: every case of the tests' tables is kept without the
snapshot holding a copy of the tables. `record PROGRAM ARGS...` stands for a native program, `wine`
(first in PATH) for wine, whose other programs (wineserver's, reg's) it leaves alone."""
import os
import shlex
import shutil
import stat
import sys

import masks
import record

INTO = "BDAEXT_SNAPSHOT_INTO"  # the snapshot's folder for this script's runs
NOTES = "BDAEXT_SNAPSHOT_NOTES"  # a file the notes of its runs are added to
ROOT = "BDAEXT_SNAPSHOT_ROOT"
SCRATCH = "BDAEXT_SNAPSHOT_SCRATCH"
WINE = "BDAEXT_SNAPSHOT_WINE"  # the real wine
TOOLS = ("bdaext-sim", "bdaext-probe")


class Shims:
    def __init__(self, folder):
        self.folder = folder  # to put first in PATH: its `wine`
        self.record = os.path.join(folder, "record")


def install(root, scratch):
    folder = os.path.join(scratch, "bin")
    os.makedirs(folder)
    snapshot = shlex.quote(os.path.join(root, "scripts", "snapshot"))
    for name in ("record", "wine"):
        path = os.path.join(folder, name)
        with open(path, "w") as script:
            script.write(f'#!/bin/sh\nexec {shlex.quote(sys.executable)} {snapshot} _{name} "$@"\n')
        os.chmod(path, 0o755)
    return Shims(folder)


def environment(env, into, notes, root, scratch):
    """ENV for a script whose runs are kept in INTO."""
    env = dict(env, **{INTO: into, NOTES: notes, ROOT: root, SCRATCH: scratch})
    env.setdefault(WINE, shutil.which("wine") or "wine")
    return env


def stdout_kept_apart():
    """Whether the standard output can be kept and handed on afterwards: a file or a pipe can; a
    device (/dev/full, /dev/null) or a closed descriptor cannot, since how the tool meets it is what
    a test of it asks, so the tool is given it itself."""
    try:
        return not stat.S_ISCHR(os.fstat(1).st_mode)
    except OSError:
        return False


def keep_through(argv, program, args, under_wine):
    mask = masks.Masks(os.environ[ROOT], os.environ[SCRATCH])
    # The probe runs on the machine's clock; the simulator's times are simulated and kept.
    masked = mask.real_time if program == "bdaext-probe" else mask.paths
    out = record.free_name(os.environ[INTO], record.name_for(program, args, mask.paths))
    own_stdout = not stdout_kept_apart()
    raw_out, raw_err, notes = record.keep(argv, out, masked, scratch=os.environ[SCRATCH], under_wine=under_wine,
                                          label=os.path.basename(out), own_stdout=own_stdout)
    keep_written(args, out, masked)
    if notes:
        with open(os.environ[NOTES], "a") as file:
            file.write("".join(note + "\n" for note in notes))
    for raw, stream in ((raw_out, None if own_stdout else sys.stdout.buffer), (raw_err, sys.stderr.buffer)):
        if stream is not None:
            with open(raw, "rb") as source:
                shutil.copyfileobj(source, stream)
            stream.flush()
        os.remove(raw)
    with open(out + ".exit") as status:
        code = status.read().strip()
    return int(code) if code.lstrip("-").isdigit() else 124


def keep_written(args, out, mask):
    """What the paths of --timeline and --record hold after the run: the page or the recordings it
    wrote, or what it left as it was (a refusal keeps the file there whole)."""
    for option, suffix in (("--timeline", ".timeline.html"), ("--record", ".record.json")):
        if option not in args[:-1]:
            continue
        path = args[args.index(option) + 1]
        stem, extension = os.path.splitext(path)
        # Several tuners' recordings are FILE-0.json, FILE-1.json, ...
        written = [(path, suffix)] + [(f"{stem}-{n}{extension}", f".record-{n}.json") for n in range(8)]
        for name, kept in written if option == "--record" else written[:1]:
            if os.path.isfile(name):
                record.keep_file(name, out + kept, mask)


def record_native(argv):
    return keep_through(argv, os.path.basename(argv[0]), argv[1:], under_wine=False)


def wine(argv):
    real = os.environ[WINE]
    program = os.path.basename(argv[0].replace("\\", "/")) if argv else ""
    if program.lower().endswith(".exe") and program[:-4] in TOOLS:
        return keep_through([real] + argv, program[:-4], argv[1:], under_wine=True)
    os.execv(real, [real] + argv)


ENTRIES = {"_record": record_native, "_wine": wine}
