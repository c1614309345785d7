"""What a run's page should draw, read from the text trace the same run printed, apart from the page's
writer: each kind's elements in order with their trace lines, labels and marks.

The marks as the README states them: a repeat (its words end "(repeat)" or "; repeat)"), a transmission the driver
refused (a result other than S_OK), one handed over before the one before can have left the wire
(15 ms of quiet and 13.5 ms a byte after it was handed over), a host call that returned false or
null, a poll that failed and one answered with fewer bytes than its value holds.
"""
import re

LINE = re.compile(r'^\[\s*[\d.]+ ms\] (\S+)\s+(.*)$')
TIME = re.compile(r'^\[\s*([\d.]+) ms\]')
HOST_CALL = re.compile(r'^(BdaExt_GetOfflineInfo|BdaExt_CreateInstance2|GetInfo|SendDiSEqC|BdaExt_DestroyInstance)'
                       r' -> (\S+?),? ')
TRANSMISSION = re.compile(r' Set \S+:TUNEREXT_DISEQC | DeviceControl KSPROPSETID_FilterDiSEqC ')
# The message's bytes as the line shows them, and the result before the words.
MESSAGE = re.compile(r'(?:TUNEREXT_DISEQC|KSPROPSETID_FilterDiSEqC) ((?:[0-9A-F]{2} )*)length ')
RESULT = re.compile(r' (\S+)  ')
POLL = re.compile(r' Get \S+:TUNEREXT_REMOTE_CODE| DeviceControl KSPROPSETID_FilterRemote ')
SHORT = re.compile(r' \(\d+ of \d+ bytes returned\)')
# A poll's key code (a short poll's mark stands between its code and its result).
CODE = re.compile(r' -> (0x[0-9A-F]{8})(?: \(\d+ of \d+ bytes returned\))? S_OK')
KINDS = ['host-call', 'transmission', 'poll', 'idle-polls', 'key', 'command', 'difference']
QUIET_MS, BYTE_MS = 15.0, 13.5


ROWS = 3  # of transmissions on the bus


class Element:
    def __init__(self, line, label=None, marks=(), row=0, wire=0.0):
        self.line, self.label, self.marks, self.row, self.wire = line, label, set(marks), row, wire
        # The note beneath its label, as a pattern: a short poll's, or a transmission's gap and why
        # it is marked.
        self.note = None
        if 'short' in self.marks:
            self.note = 'fewer bytes returned than the value holds$'


def kind_of(line):
    """The kind of element a trace line is drawn as, or None."""
    match = LINE.match(line)
    if not match:
        return None
    source, text = match.groups()
    if source == 'host' and HOST_CALL.match(text + ' '):
        return 'host-call'
    if source == 'driver' and TRANSMISSION.search(' ' + text):
        return 'transmission'
    if source == 'driver' and POLL.search(' ' + text):
        if ' -> no key ' in text:
            return 'idle-polls'
        return 'key' if CODE.search(text) else 'poll'
    if source == 'plugin' and text.startswith('OnCommand "'):
        return 'command'
    return None


def elements(trace_lines, difference):
    """Each kind's elements, in order, read from the text trace alone."""
    want = {kind: [] for kind in KINDS}
    last = None  # the transmission before: when it was handed over, and how long it takes on the wire
    ends = []  # when the last transmission drawn in each row is off the wire
    for line in trace_lines:
        kind = kind_of(line)
        if kind is None:
            continue
        text = LINE.match(line).group(2)
        if kind == 'host-call':
            call = HOST_CALL.match(text + ' ')
            want[kind].append(Element(line, marks=['refused'] if call.group(2) in ('false', 'null') else []))
        elif kind == 'transmission':
            words = text.split('  ', 1)[1]
            marks = ['repeat'] if re.search(r'[(; ]repeat\)$', words) else []
            if RESULT.search(text).group(1) != 'S_OK':
                marks.append('failed')
            handed = float(TIME.match(line).group(1))
            wire = QUIET_MS + BYTE_MS * len(MESSAGE.search(text).group(1).split())
            note = 'refused by the driver' if 'failed' in marks else None
            if last:
                note = (note + '; ' if note else '') + r'gap -?\d+\.\d ms after the one before'
                if last[0] + last[1] - handed > 0.05:
                    marks.append('early')
                    note += r'; early: \d+\.\d ms before the one before can have left the wire'
            note = note + '$' if note else None
            last = (handed, wire)
            # Drawn in the first row free when it is handed over: one early beneath the one before.
            row = next((i for i, end in enumerate(ends) if end <= handed + 0.05), min(len(ends), ROWS - 1))
            ends[row:row + 1] = [max(ends[row] if row < len(ends) else -1e300, handed + wire)]
            want[kind].append(Element(line, words, marks, row, wire))
            want[kind][-1].note = note
        elif kind in ('idle-polls', 'key', 'poll'):
            marks = ['short'] if SHORT.search(text) else []
            folded = re.search(r' \(x(\d+)\)$', text)
            if kind == 'idle-polls':
                count = int(folded.group(1)) if folded else 1
                want[kind].append(Element(line, f'{count} idle poll' + ('' if count == 1 else 's'), marks))
            elif kind == 'key':
                value = int(CODE.search(text).group(1), 16)
                label = 'held' if value == 0x10000 and 'TunerExt' in text else (
                    f'0x{value:02X}' if value <= 0xFF else f'0x{value:X}')
                want[kind].append(Element(line, label, marks))
            else:
                failed = not re.search(r' S_OK(?: \(x\d+\))?$', text)
                marks += ['failed'] if failed else []
                want[kind].append(Element(line, 'failed' if failed else 'poll', marks))
        else:
            want[kind].append(Element(line, text[len('OnCommand "'):-1]))
    if difference:
        want['difference'].append(Element(difference, 'first difference'))
    return want


FOLD = re.compile(r'^ +\u2026 (\d+) lines? more: the (?:line|(\d+) lines) above again every (\d+\.\d) ms$')


def trace_problems(page_lines, trace_lines):
    """What is wrong with the trace beneath a page's chart, against the trace the run printed: each
    line as printed, but where lines repeat together at one period, the first of them, one line saying
    how many more came, each of those K lines above again every P ms, and the last of them."""
    events = [shown(line) for line in trace_lines if LINE.match(line)]
    at = 0
    for index, line in enumerate(page_lines):
        fold = FOLD.match(line)
        if fold:
            more, lines, every = int(fold.group(1)), int(fold.group(2) or 1), round(float(fold.group(3)) * 10)
            for line_at in range(at, at + more):
                before = events[line_at - lines] if line_at >= lines else None
                if line_at >= len(events) or before is None or shifted(before, every) != events[line_at]:
                    return [f'the {line!r} after line {index} stands for {events[line_at:line_at + 1]}']
            at += more
        elif at >= len(events) or events[at] != line:
            return [f'line {index} of the page\'s trace is {line!r}, the trace has {events[at:at + 1]}']
        else:
            at += 1
    return [] if at == len(events) else [f'the page\'s trace ends before {events[at]!r}']


def shifted(line, tenths):
    """A trace line `tenths` of a ms later."""
    stamp = re.match(r'^\[ *(\d+)\.(\d) ms\] ', line)
    time = int(stamp.group(1)) * 10 + int(stamp.group(2)) + tenths
    return f'[{time // 10:8d}.{time % 10} ms] ' + line[stamp.end():]


def shown(text):
    """Text from outside as the page shows it, as the terminal does: each control character but the
    line end as \\u00xx."""
    return ''.join(f'\\u{ord(c):04x}' if (ord(c) < 0x20 and c != '\n') or 0x7F <= ord(c) <= 0x9F else c
                   for c in text)
