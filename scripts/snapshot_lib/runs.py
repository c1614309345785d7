"""What a snapshot runs: every input of the tree in every mode, each tool's help, and the tests'
scripts of error cases, faulty plug-ins, the two planted races and the hang, each run of them kept through
the shims; the probe among fake tuners is probe.py's."""
import glob
import hashlib
import os
import re
import subprocess

import probe
import record
import shims

# The inputs: the examples, the tests' scenarios, the probe's recordings, those written by hand and
# those altered to fail --check, and the planted races' scenarios.
INPUT_GLOBS = ("examples/*.json", "tests/sim/scenarios/*.json", "tests/sim/racy/*.json", "tests/sim/recorded/*.json",
               "tests/sim/written/*.json", "tests/sim/altered/*.json")
SCHEDULES = ["--schedules", "5"]
PAGE = "PAGE"  # stands for the page's path in a mode's options
# Every input's modes, and a recording's besides. --real-time runs on the machine's clock and is
# left out: its times and idle polls differ from run to run.
MODES = (("trace", []), ("json", ["--json"]), ("timeline", ["--timeline", PAGE]), ("schedules", SCHEDULES),
         ("schedules-json", ["--json"] + SCHEDULES), ("seed", ["--seed", "7"]))
RECORDING_MODES = (("check", ["--check"]), ("check-json", ["--json", "--check"]),
                   ("check-timeline", ["--check", "--timeline", PAGE]), ("check-schedules", ["--check"] + SCHEDULES))
SCRIPTS = ("help", "error-cases", "faulty-cases", "planted-race", "deep-race", "hang", "probe-program", "probe-tuners")
WINDOWS_ONLY = ("faulty-cases", "probe-program", "probe-tuners")


def programs(build, builds):
    """The files a take of BUILD cannot do without."""
    if build == "native":
        return [os.path.join(builds, "native/tools/sim/bdaext-sim")]
    return [os.path.join(builds, "windows/tools", path) for path in
            ("sim/bdaext-sim.exe", "sim/BdaExtOrlisk.dll", "probe/bdaext-probe.exe")]


def every_input(root):
    return [os.path.relpath(path, root) for pattern in INPUT_GLOBS for path in sorted(glob.glob(os.path.join(root, pattern)))]


def is_recording(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as file:
        return re.search(r'"version"\s*:', file.read()) is not None


class Task:
    """One pool job; run() returns the notes to show."""

    def __init__(self, weight, job):
        self.weight, self.run = weight, job


class Context:
    """What the runs of a take share: the tree, the builds, the snapshot being made, the temporary
    folder, the masks and the shims."""

    def __init__(self, root, builds, chosen, out, scratch, mask, shim):
        self.root, self.builds, self.chosen, self.out = root, builds, chosen, out
        self.scratch, self.mask, self.shims = scratch, mask, shim
        with open(os.path.join(root, "CMakeLists.txt")) as file:
            self.version = re.search(r"project\(\S+ VERSION (\S+)", file.read()).group(1)
        cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        # The tests' prefix, as scripts/demo and ctest use it; the fake tuners get one of their own.
        self.prefix = os.path.join(cache, "bdaext", "wineprefix")
        self.tuners_prefix = os.path.join(cache, "bdaext", "wineprefix-snapshot-tuners")

    def path(self, build, *names):
        return os.path.join(self.builds, build, *names)

    def env(self, build, prefix=None):
        # The C library's messages and wine's code pages follow the locale: one locale on every machine.
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        env.pop("BDAEXT_SIM_BOUND", None)
        if build == "windows":
            # As the Windows tests run it (tests/windows/CMakeLists.txt): the stand-in ksproxy.ax beside
            # the program in wine's place, and the error cases told that this build loads a DLL.
            env.update(WINEPREFIX=prefix or self.prefix, WINEDEBUG="-all", DISPLAY="", WINEDLLOVERRIDES="ksproxy.ax=n",
                       BDAEXT_SIM_LOADS_DLL="1")
        return env

    def sim(self, build):
        if build == "native":
            return [self.path("native", "tools/sim/bdaext-sim")]
        return ["wine", self.path("windows", "tools/sim/bdaext-sim.exe")]

    def make_prefix(self, prefix):
        env = dict(self.env("windows", prefix), WINEDLLOVERRIDES="mscoree,mshtml=")
        made = subprocess.run(["sh", os.path.join(self.root, "tests/windows/wine_prefix.sh")], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if made.returncode != 0:
            raise SystemExit(f"snapshot: the wine prefix {prefix} cannot be made:\n{made.stderr}")

    def prepare(self, build):
        if build != "windows":
            return
        self.make_prefix(self.prefix)
        dll = self.path("windows", "tools/probe/BdaExtOrlisk.dll")
        os.makedirs(os.path.join(self.out, "windows"), exist_ok=True)
        with open(dll, "rb") as file, open(os.path.join(self.out, "windows/plugin.sha256"), "w") as kept:
            kept.write(f"{hashlib.sha256(file.read()).hexdigest()}  BdaExtOrlisk.dll\n")

    def keep(self, argv, out, build, mask=None, cwd=None, env=None):
        _, _, notes = record.keep(argv, os.path.join(self.out, build, out), mask or self.mask.paths,
                                  env=env or self.env(build), cwd=cwd or self.root, scratch=self.scratch,
                                  under_wine=build == "windows", label=f"{build}/{out}")
        return notes


def input_task(context, build, path, mode, options):
    stem = os.path.splitext(path)[0]
    page = os.path.join(context.scratch, "pages", build, f"{stem}.{mode}.html")
    argv = context.sim(build) + [page if option == PAGE else option for option in options] + [path]

    def job():
        os.makedirs(os.path.dirname(page), exist_ok=True)
        notes = context.keep(argv, f"{stem}.{mode}", build)
        if PAGE in options:
            record.keep_file(page, os.path.join(context.out, build, f"{stem}.{mode}.html"), context.mask.paths)
        return notes

    # A day of simulated time is the longest run: started first.
    return Task(50 if "a-day" in path else 1, job)


def input_tasks(context, build, inputs):
    tasks = []
    for path in inputs:
        modes = MODES + (RECORDING_MODES if is_recording(context.root, path) else ())
        tasks += [input_task(context, build, path, mode, options) for mode, options in modes]
    return tasks


def help_task(context, build):
    def job():
        sim = context.sim(build)
        notes = context.keep(sim + ["--help"], "help/bdaext-sim.help", build)
        notes += context.keep(sim + ["--version"], "help/bdaext-sim.version", build)
        if build == "windows":
            exe = ["wine", context.path("windows", "tools/probe/bdaext-probe.exe")]
            for name, options in (("help", ["--help"]), ("version", ["--version"]), ("diseqc-help", ["--diseqc", "help"])):
                notes += context.keep(exe + options, f"help/bdaext-probe.{name}", build)
        return notes

    return Task(1, job)


def script_task(context, build, name, argv):
    """One of the tests' scripts, its runs kept in BUILD/NAME through the shims; its own words (the
    verdicts) in logs/, which compare leaves out."""
    def job():
        folder = os.path.join(context.out, build, name)
        notes_file = os.path.join(context.scratch, f"{build}.{name}.notes")
        open(notes_file, "w").close()
        run_env = shims.environment(context.env(build), folder, notes_file, context.root, context.scratch)
        run_env.update(PATH=context.shims.folder + os.pathsep + run_env["PATH"], TMPDIR=context.scratch,
                       BDAEXT_VERSION=context.version)
        log = os.path.join(context.out, "logs", f"{build}.{name}.log")
        os.makedirs(os.path.dirname(log), exist_ok=True)
        # In a folder of its own, as ctest runs it in the build's: a file a case names by a relative
        # path is never written into the tree.
        cwd = os.path.join(context.scratch, "cwd", build, name)
        os.makedirs(cwd)
        status = record.run(argv, run_env, cwd, log, log + ".stderr", bound=1800)
        with open(log, "rb") as file:
            said = context.mask.paths(file.read())
        with open(log + ".stderr", "rb") as file:
            said += context.mask.paths(file.read())
        os.remove(log + ".stderr")
        with open(log, "wb") as file:
            file.write(said)
        with open(notes_file) as file:
            notes = file.read().splitlines()
        if status != "0":
            script = os.path.relpath(argv[1], context.root)
            notes.append(f"{script} ({build}) ended with {status}: its words in logs/{build}.{name}.log")
        return notes

    return Task(100, job)


def script_tasks(context, build, names):
    tests = os.path.join(context.root, "tests")
    examples = os.path.join(context.root, "examples")
    sim = [context.shims.record] + context.sim(build) if build == "native" else context.sim(build)
    racy_scenario = os.path.join(tests, "sim/racy/destroy-after-polls.json")
    if build == "native":
        racy = [context.shims.record, context.path("native", "tests/sim/racy/bdaext-sim-racy")]
        deep = [context.shims.record, context.path("native", "tests/sim/deep-race/bdaext-sim-deep-race")]
        hanging = [context.shims.record, context.path("native", "tests/sim/bdaext-sim-self-wait")]
    else:
        racy = sim + ["--dll", context.path("windows", "tests/sim/racy/racy-destruction.dll")]
        deep = sim + ["--dll", context.path("windows", "tests/sim/deep-race/racy-deep.dll")]
        hanging = sim + ["--dll", context.path("windows", "tests/sim/faulty/faulty-self-wait.dll")]
    crashing = context.path("windows", "tests/probe/crashing-plugin.dll")
    scripts = {
        "error-cases": ["bash", os.path.join(tests, "sim/error_cases.sh")] + sim,
        "faulty-cases": ["bash", os.path.join(tests, "sim/faulty_cases.sh"), sim[-1],
                         context.path("windows", "tests/sim/faulty"), os.path.join(tests, "sim"), examples, crashing],
        "planted-race": ["bash", os.path.join(tests, "sim/racy/planted_race.sh"), racy_scenario] + sim + ["--"] + racy,
        "deep-race": ["bash", os.path.join(tests, "sim/racy/deep_race.sh"), os.path.join(tests, "sim/racy/destroy-at-once.json")]
        + sim + ["--"] + deep,
        "hang": ["bash", os.path.join(tests, "sim/single_run_hangs.sh"), os.path.join(examples, "power-off.json")] + hanging,
        "probe-program": ["bash", os.path.join(tests, "probe/program_cases.sh"),
                          context.path("windows", "tools/probe/bdaext-probe.exe"), crashing,
                          context.path("windows", "tests/probe/plugin-32-bit.dll")],
    }
    tasks = []
    for name in names:
        if build == "native" and name in WINDOWS_ONLY:
            continue
        if name == "help":
            tasks.append(help_task(context, build))
        elif name == "probe-tuners":
            tasks.append(Task(100, lambda: probe.among_fake_tuners(context)))
        else:
            missing = [word for word in scripts[name] if word.startswith(context.builds) and not os.path.exists(word)]
            if missing:
                raise SystemExit(f"snapshot: {missing[0]} is missing: build every target of the {build} preset")
            tasks.append(script_task(context, build, name, scripts[name]))
    return tasks
