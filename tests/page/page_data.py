"""The chart's data as a page holds it, read from the file apart from the page's script: its elements
by place, a run (`times` of them, `every` ms apart) taking as many places as it stands for, each of
its marks with its own time and its trace line the first's with that time, as the trace writes it."""
import bisect
import json
import re

OPEN = '<script type="application/json" id="timeline-data">'
STAMP = re.compile(r'^\[ *(\d+)\.(\d) ms\] ')


def read(path):
    """The page's chart data."""
    with open(path, encoding='utf-8') as file:
        html = file.read()
    start = html.index(OPEN) + len(OPEN)
    return json.loads(html[start:html.index('</script>', start)])


def restamped(line, tenths):
    """`line` with its time `tenths` of a ms, as the trace writes it ("[%10.1f ms] ")."""
    stamp = STAMP.match(line)
    return f'[{tenths // 10:8d}.{tenths % 10} ms] ' + line[stamp.end():]


class Places:
    """The elements by place: len(), and for each place a dict of the element's fields with its own
    `t` and `trace`, `place`, `run` (whether it is one of a run's) and `n` (which of them)."""

    def __init__(self, data):
        self.elements = data['elements']
        self.starts = []
        total = 0
        for element in self.elements:
            self.starts.append(total)
            total += element.get('times', 1)
        self.total = total

    def __len__(self):
        return self.total

    def __getitem__(self, place):
        if not 0 <= place < self.total:
            raise IndexError(place)
        index = bisect.bisect_right(self.starts, place) - 1
        element = self.elements[index]
        n = place - self.starts[index]
        got = dict(element, place=place, n=n, run='times' in element, noted='note' in element)
        if n:
            stamp = STAMP.match(element['trace'])
            got['t'] = element['t'] + n * element['every']
            got['trace'] = restamped(element['trace'], int(stamp.group(1)) * 10 + int(stamp.group(2)) +
                                     n * round(element['every'] * 10))
        return got

    def __iter__(self):
        return (self[place] for place in range(self.total))

    def runs(self):
        """The runs: (first place, element)."""
        return [(start, element) for start, element in zip(self.starts, self.elements) if 'times' in element]


def ranges(members):
    """A gathered mark's `data-members` ("3 5-9 12") as [first, last] pairs of places."""
    out = []
    for part in members.split():
        first, _, last = part.partition('-')
        out.append((int(first), int(last or first)))
    return out


def expand(members):
    """The places a gathered mark's `data-members` names, in its order."""
    return [place for first, last in ranges(members) for place in range(first, last + 1)]
