"""The Windows probe among fake tuners that a wine prefix of the snapshot's own lists as it lists real
ones (tests/probe/registered_tuners/): the tuners the probe's tests register, and the runs whose
outputs are the same on every take but for the machine's clock, which masks.py masks. The remote's
keys for --remote's seconds are left out: how many polls fit in a second of the machine's clock
differs from run to run. Each recording is kept, and replayed with --check by both builds."""
import fcntl
import glob
import os
import subprocess

import record

CLSID = "{6B1D4F2A-93C7-4E0B-A8D5-2F7C91E34B60}"
# As tests/probe/tuner_cases.sh registers them (a USB and a PCI device path, a name that is not
# ASCII, a tuner of another vendor without a device path, one in use without a name), but that the
# filter-road tuner reports no key: the command a key gives reaches the host on the worker's thread
# while the host's own thread goes on, the two lines in either order.
TUNERS = (
    ("Fake Tuner A", r"\\?\usb#vid_1234&pid_0001#6&1a2b3c4d&0&1#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\{a2e3074f-6c3d-11d3-b653-00c04f79498e}", "pin-a"),
    ("Fake Tüner Filter", r"\\?\pci#ven_9022&dev_d650&subsys_00000000#4&2f3e1d0c&0&00e0#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\global", "filter"),
    ("Other Vendor Tuner", "", "other-vendor"),
    ("", r"\\?\usb#vid_1234&pid_0001#6&1a2b3c4d&0&2#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}", "in-use"),
)
DISEQC = ["--diseqc", "E0 10 38 F0"]
# Name, options; RECORD stands for the recording's path.
RECORD = "RECORD"
RUNS = (
    ("list", ["--list"]),
    ("list-json", ["--list", "--json"]),
    ("every-tuner", DISEQC),
    ("every-tuner-json", ["--json"] + DISEQC),
    ("filter-repeats", ["--device", "1"] + DISEQC + ["--repeat", "2", "--pause", "20"]),
    ("pin-a-json", ["--device", "0", "--json"]),
    ("other-vendor", ["--device", "2"]),
    ("in-use", ["--device", "3"]),
    ("past-the-last", ["--device", "4"] + DISEQC),
    ("record-every-tuner", ["--diseqc", "switch 2 horizontal high", "--record", RECORD]),
    ("record-filter", ["--device", "1", "--diseqc", "goto 3", "--record", RECORD]),
)


def among_fake_tuners(context):
    prefix = context.tuners_prefix
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    # Registering tuners rewrites the prefix's list: one take at a time.
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        context.make_prefix(prefix)
        env = context.env("windows", prefix)
        words = [word for tuner in TUNERS for word in tuner]
        registered = subprocess.run(["sh", os.path.join(context.root, "tests/probe/registered_tuners/register_tuners.sh"),
                                     context.path("windows", "tests/probe/bdaext_fake_tuners.dll"), CLSID] + words,
                                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if registered.returncode != 0:
            raise SystemExit(f"snapshot: the fake tuners cannot be registered in {prefix}:\n{registered.stderr}")
        return [note for name, options in RUNS for note in run(context, env, name, options)]


def run(context, env, name, options):
    folder = os.path.join(context.scratch, "probe", name)
    os.makedirs(folder)
    recording = os.path.join(folder, "probe.json")
    argv = ["wine", "./bdaext-probe.exe"] + [recording if option == RECORD else option for option in options]
    notes = context.keep(argv, f"probe/{name}", "windows", mask=context.mask.real_time, env=env,
                         cwd=context.path("windows", "tools/probe"))
    # One recording for one tuner, FILE-N.json for each of several.
    for path in sorted(glob.glob(os.path.join(folder, "probe*.json"))):
        kept = f"probe/{name}.recording{os.path.basename(path)[len('probe'):]}"
        record.keep_file(path, os.path.join(context.out, "windows", kept), context.mask.real_time)
        for build in context.chosen:
            # The replay's times follow the recording's, which the machine's clock made.
            notes += context.keep(context.sim(build) + ["--check", path], f"{kept[:-len('.json')]}.check", build,
                                  mask=context.mask.real_time)
    return notes
