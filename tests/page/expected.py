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


def elements(trace_lines, difference):
    """Each kind's elements, in order, read from the text trace alone."""
    want = {kind: [] for kind in KINDS}
    last = None  # the transmission before: when it was handed over, and how long it takes on the wire
    ends = []  # when the last transmission drawn in each row is off the wire
    for line in trace_lines:
        match = LINE.match(line)
        if not match:
            continue
        source, text = match.groups()
        call = HOST_CALL.match(text + ' ')
        if source == 'host' and call:
            want['host-call'].append(Element(line, marks=['refused'] if call.group(2) in ('false', 'null') else []))
        elif source == 'driver' and TRANSMISSION.search(' ' + text):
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
            want['transmission'].append(Element(line, words, marks, row, wire))
            want['transmission'][-1].note = note
        elif source == 'driver' and POLL.search(' ' + text):
            marks = ['short'] if SHORT.search(text) else []
            folded = re.search(r' \(x(\d+)\)$', text)
            # A short poll's mark stands between its code and its result.
            code = re.search(r' -> (0x[0-9A-F]{8})(?: \(\d+ of \d+ bytes returned\))? S_OK', text)
            if ' -> no key ' in text:
                count = int(folded.group(1)) if folded else 1
                want['idle-polls'].append(Element(line, f'{count} idle poll' + ('' if count == 1 else 's'), marks))
            elif code:
                value = int(code.group(1), 16)
                label = 'held' if value == 0x10000 and 'TunerExt' in text else (
                    f'0x{value:02X}' if value <= 0xFF else f'0x{value:X}')
                want['key'].append(Element(line, label, marks))
            else:
                failed = not re.search(r' S_OK(?: \(x\d+\))?$', text)
                marks += ['failed'] if failed else []
                want['poll'].append(Element(line, 'failed' if failed else 'poll', marks))
        elif source == 'plugin' and text.startswith('OnCommand "'):
            want['command'].append(Element(line, text[len('OnCommand "'):-1]))
    if difference:
        want['difference'].append(Element(difference, 'first difference'))
    return want


def shown(text):
    """Text from outside as the page shows it, as the terminal does: each control character but the
    line end as \\u00xx."""
    return ''.join(f'\\u{ord(c):04x}' if (ord(c) < 0x20 and c != '\n') or 0x7F <= ord(c) <= 0x9F else c
                   for c in text)
