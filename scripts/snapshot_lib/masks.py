"""What a snapshot masks in the tools' outputs, and why: only what differs from one take to the next,
or between two trees that behave alike. Everything else is kept byte for byte, the Windows build's
CR LF line ends included."""
import re


def spellings(path):
    """A folder as the tools may name it: as given, as wine names it to a Windows program (drive Z:
    is the root of the Unix tree), and that name written in a JSON string."""
    windows = "Z:" + path.replace("/", "\\")
    return [path, windows, windows.replace("\\", "\\\\")]


# The names mktemp gives (tmp. and ten letters or digits) inside the take's temporary folder.
MKTEMP_NAME = re.compile(rb"(<tmp>(?:[/\\]{1,2}))tmp\.[A-Za-z0-9]{10}")

# The probe runs on the machine's clock: a line's time, a JSON line's "ms", and a recording's event
# times and how long a call held the driver change from run to run. What the run did, its order and
# its waits' time-outs, are kept.
TRACE_TIME = re.compile(rb"^\[ *[0-9]+\.[0-9] ms\]", re.M)
JSON_TIME = re.compile(rb'"ms":[0-9]+(?:\.[0-9]+)?')
RECORDED_TIME = re.compile(rb'"(time|heldMs)": ?[0-9]+(?:\.[0-9]+)?')
# A recording names the SHA-256 of the DLL that made it. It is kept once, in the snapshot's
# windows/plugin.sha256: a DLL rebuilt from changed sources is one difference there, not one in
# every recording.
PLUGIN_SHA = re.compile(rb'"pluginSha256": ?"[0-9a-f]{64}"')


class Masks:
    def __init__(self, root, scratch):
        # The tree's own folder differs between the two trees compared (another worktree, another
        # machine) and the take's temporary folder from take to take; the tools name both where a
        # path was given (a --dll, a page, the tests' temporary files). Longest first, so that a
        # folder inside the other is replaced as itself.
        pairs = [(path, "<root>") for path in spellings(root)] + [(path, "<tmp>") for path in spellings(scratch)]
        pairs.sort(key=lambda pair: -len(pair[0]))
        self._paths = [(path.encode(), token.encode()) for path, token in pairs]

    def paths(self, data):
        for path, token in self._paths:
            data = data.replace(path, token)
        # A temporary file's random name, which the tests' scripts take with mktemp.
        return MKTEMP_NAME.sub(rb"\1tmp.XXXXXXXXXX", data)

    def real_time(self, data):
        data = TRACE_TIME.sub(b"[T ms]", self.paths(data))
        data = JSON_TIME.sub(b'"ms":T', data)
        data = RECORDED_TIME.sub(rb'"\1":T', data)
        return PLUGIN_SHA.sub(b'"pluginSha256":"<windows/plugin.sha256>"', data)
