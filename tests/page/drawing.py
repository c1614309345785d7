"""How the page draws what it holds, read from the DOM and the pixels of a real browser: the lane each
kind of element is drawn in; each mark (a repeat, one early, a transmission the driver refused, hatched,
a host call refused, a failed poll, a short one) as the legend shows it; the legend holding every look
the chart draws; the summary whole; a command's box round its label at the edge; each element drawn
the chart's element of its place."""
import io
import re

from PIL import Image

import expected

LANE_OF = {'host-call': 'host', 'transmission': 'bus', 'poll': 'remote', 'idle-polls': 'remote', 'key': 'remote',
           'command': 'remote'}
VERMILLION, PAPER = (213, 94, 0), (255, 255, 255)

# The legend's looks, by the classes of a swatch's group and its node's class ("host-call refused/shape").
LEGEND = """
const looks = {};
for (const n of document.querySelectorAll('#legend svg g > :not(text)')) {
  const s = getComputedStyle(n);
  looks[n.parentNode.getAttribute('class') + '/' + n.getAttribute('class')] =
      {fill: s.fill, stroke: s.stroke, dash: s.strokeDasharray};
}
return looks;"""

# Every look the chart draws now, and every look the legend shows: a shape's fill, and its stroke with
# its dashes (a repeat handed over early is the repeat's fill and the early one's stroke).
LOOKS = """
// A focused or hovered element's outline is the pointer's, not a look of its own.
const looks = selector => Array.from(document.querySelectorAll(selector)).filter(n => (n.getBBox().width > 0 ||
    n.getBBox().height > 0) && !n.parentNode.matches(':focus, :hover')).flatMap(n => { const s = getComputedStyle(n);
  return [n.tagName + ' filled ' + s.fill, n.tagName + ' drawn ' + s.stroke + ' dashed ' + s.strokeDasharray]; });
return {chart: looks(arguments[0]), legend: looks(arguments[1])};"""
DRAWN_NODES = '#elements g:not([style*="none"]) > :is(.shape, .quiet, .held, .gap, .mark), #lanes .life'
LEGEND_NODES = '#legend svg g > :not(text), #legend .life'

# Each element given by its place, as drawn: brought into the view shown if it is not drawn there, by
# opening from the whole run the gathered mark it is in, as a user would, until it is drawn; then its
# line, its marks,
# its shapes' boxes and looks, and its lane's box. Or, where elements at one time stay gathered
# however far the view zooms in, the gathered mark it stays in: its marks, badge and tip.
READ = """
const byPlace = index => document.querySelector('#elements [data-place="' + index + '"]');
const drawn = e => e !== null && getComputedStyle(e).display !== 'none';
const look = n => { const s = getComputedStyle(n); return {fill: s.fill, stroke: s.stroke, dash: s.strokeDasharray}; };
const box = n => { const b = n.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; };
const viewSpan = () => parseFloat(document.getElementById('chart').getAttribute('data-view-end')) -
                       parseFloat(document.getElementById('chart').getAttribute('data-view-start'));
const holds = (g, index) => g.getAttribute('data-members').split(' ').some(part => {
  const [first, last] = part.split('-').map(Number);
  return first <= index && index <= (last === undefined ? first : last);
});
function reveal(index) {
  if (drawn(byPlace(index))) return null;
  const holder = () => Array.from(document.querySelectorAll('#elements .gathered')).find(g => holds(g, index));
  if (!holder()) document.dispatchEvent(new KeyboardEvent('keydown', {key: '0', bubbles: true}));
  let span = Infinity;
  while (!drawn(byPlace(index))) {
    const g = holder();
    if (!g) return {drawn: false};
    if (viewSpan() >= span) {
      g.dispatchEvent(new MouseEvent('mouseenter'));
      const tip = document.getElementById('tip').textContent.split('\\n');
      g.dispatchEvent(new MouseEvent('mouseleave'));
      return {drawn: false, marks: Array.from(g.classList), badge: g.querySelector('.badge') ?
              g.querySelector('.badge').textContent : '', short: g.querySelector('.mark') !== null, tip: tip};
    }
    span = viewSpan();
    g.dispatchEvent(new MouseEvent('click', {bubbles: true}));
  }
  return null;
}
return arguments[0].map(index => {
  const held = reveal(index);
  if (held) return held;
  const e = byPlace(index);
  const lanes = {};
  for (const r of document.querySelectorAll('#lanes .lane-bg')) lanes[r.getAttribute('data-lane')] = box(r);
  const shape = e.querySelector('.shape'), mark = e.querySelector('.mark'), badge = e.querySelector('.badge');
  const quiet = e.querySelector('.quiet');
  return {drawn: true, marks: Array.from(e.classList).filter(c => c !== 'el' && c !== e.getAttribute('data-kind')),
          shape: box(shape), look: look(shape), mark: mark ? {box: box(mark), look: look(mark)} : null,
          quiet: quiet ? box(quiet) : null, note: e.querySelector('.note') ? e.querySelector('.note').textContent : null,
          badge: badge ? badge.textContent : null, lanes: lanes, dpr: window.devicePixelRatio,
          trace: e.getAttribute('data-trace')};
});"""
SIGNS = {'repeat': 'R', 'early': '!', 'failed': '\u2715', 'refused': '\u2715'}


def inside(box, lane):
    return box[1] >= lane[1] - 0.5 and box[3] <= lane[3] + 0.5


def hatched(browser, box):
    """Whether the hatching is defined, and the pixels inside `box` (CSS px, in the window) show both
    its vermillion and its paper, a stripe of each."""
    if not browser.execute_script("return document.querySelector('#chart defs pattern#hatch-bad') !== null"):
        return False
    image = Image.open(io.BytesIO(browser.get_screenshot_as_png())).convert('RGB')
    left, top, right, bottom = (int(v) for v in (box[0] + 3, box[1] + 3, box[2] - 3, box[3] - 3))
    near = lambda pixel, colour: all(abs(p - c) <= 40 for p, c in zip(pixel, colour))
    pixels = [image.getpixel((x, y)) for x in range(left, right) for y in range(top, bottom)]
    ink = sum(near(p, VERMILLION) for p in pixels)
    paper = sum(near(p, PAPER) for p in pixels)
    return len(pixels) > 0 and ink > len(pixels) * 0.2 and paper > len(pixels) * 0.2


def check_marks(browser, name, fail, want, indices, seen, limit):
    """Each element's marks as the trace says, drawn in its lane as the legend shows them, the first
    `limit` of each kind. `indices` gives each kind's elements' places among all of them, in the page's
    order."""
    legend = browser.execute_script(LEGEND)
    for kind in want:
        read = browser.execute_script(READ, indices[kind][:min(len(want[kind]), limit)])
        for element, index, got in zip(want[kind], indices[kind], read):
            what = f'{kind} {element.line!r}'
            if kind == 'difference':
                if not (abs(got['shape'][1] - got['lanes']['host'][1]) < 24 and
                        got['shape'][3] >= got['lanes']['remote'][3] - 1):
                    fail(name, f'the first difference is drawn at {got["shape"]}, not across the lanes')
                continue
            if not got['drawn']:
                check_gathered(name, fail, what, element, got)
                continue
            if got['trace'] != element.line:
                fail(name, f'{what}: drawn with the line {got["trace"]!r}')
            if set(got['marks']) != element.marks:
                fail(name, f'{what}: marked {sorted(got["marks"])}, the trace says {sorted(element.marks)}')
            if not inside(got['shape'], got['lanes'][LANE_OF[kind]]):
                fail(name, f'{what}: drawn at {got["shape"]}, outside the {LANE_OF[kind]} lane')
            road = 'filter' if ' DeviceControl ' in element.line else 'pin'
            for mark in element.marks:
                seen.add(f'{kind} {mark}' + (f' {road}' if mark == 'short' else ''))
                seen.add(f'{kind} {mark}')
                problem = mark_problem(legend, kind, mark, got)
                if problem:
                    fail(name, f'{what}: {problem}')
            if kind == 'transmission':
                check_transmission(legend, name, fail, what, element, got)
                if 'failed' in element.marks and got['dpr'] == 1:
                    # The hatching on the screen, as drawn in the view the element was read in.
                    again = browser.execute_script(READ, [index])[0]
                    if not hatched(browser, again['shape']):
                        fail(name, f'{what}: a refused transmission is not hatched in vermillion and white on the '
                                   f'screen')
            if 'short' not in element.marks and got['mark'] is not None:
                fail(name, f'{what}: has the short poll\'s mark')
            if element.note is not None and not re.match(element.note, got['note'] or ''):
                fail(name, f'{what}: its note reads {got["note"]!r}, expected one like {element.note!r}')
            refused = legend['host-call refused/shape']
            if kind == 'host-call' and 'refused' not in element.marks and got['look'] == refused:
                fail(name, f'{what}: drawn as a refused call')


def check_gathered(name, fail, what, element, held):
    """An element that stays gathered with others at its time: its gathered mark shows its marks, and
    its tip its label."""
    if 'marks' not in held:
        fail(name, f'{what} is neither drawn nor gathered')
        return
    for mark in element.marks:
        if mark not in held['marks'] or (mark in SIGNS and SIGNS[mark] not in held['badge']) or (
                mark == 'short' and not held['short']):
            fail(name, f'{what} stays gathered in a mark that does not show it {mark}')
    if element.label is not None and '  ' + element.label not in held['tip']:
        fail(name, f'{what} stays gathered in a mark whose tip does not list it')


def check_transmission(legend, name, fail, what, element, got):
    badge = ('R' if 'repeat' in element.marks else '') + ('!' if 'early' in element.marks else '') + (
        '\u2715' if 'failed' in element.marks else '')
    if (got['badge'] or '') != badge:
        fail(name, f'{what}: badge {got["badge"]!r}, expected {badge!r}')
    # In the first row free when it was handed over: one early beneath the one before.
    top = got['lanes']['bus'][1] + 8 + 24 * element.row
    if abs(got['shape'][1] - top) > 1:
        fail(name, f'{what}: drawn at y {got["shape"][1]}, expected {top} (row {element.row})')
    # As long as it takes on the wire: 15 ms of quiet, then its bytes.
    quiet, body = got['quiet'][2] - got['quiet'][0], got['shape'][2] - got['shape'][0]
    if quiet > 2 and body > 3 and abs(quiet / (quiet + body) - expected.QUIET_MS / element.wire) > 2 / (quiet + body):
        fail(name, f'{what}: its quiet drawn {quiet:.1f} px of {quiet + body:.1f}, not {expected.QUIET_MS} ms of '
                   f'{element.wire} ms')
    plain = legend['transmission/shape']['fill']
    if not element.marks & {'repeat', 'failed'} and got['look']['fill'] != plain:
        fail(name, f'{what}: filled {got["look"]["fill"]}, not as the legend\'s transmission')


def mark_problem(legend, kind, mark, got):
    """What is wrong with how `got` shows `mark`, or None."""
    look = got['look']
    if kind == 'transmission' and mark == 'repeat' and 'failed' not in got['marks'] and (
            look['fill'] != legend['transmission repeat/shape']['fill']):
        return f'a repeat filled {look["fill"]}, not as the legend\'s'
    if kind == 'transmission' and mark == 'early' and look['dash'] != legend['transmission early/shape']['dash']:
        return f'one early drawn with dashes {look["dash"]}, not as the legend\'s'
    if kind == 'transmission' and mark == 'failed' and (
            look['fill'] != 'url("#hatch-bad")' or look['fill'] != legend['transmission failed/shape']['fill']):
        return f'a refused transmission drawn as {look}'
    if kind == 'host-call' and mark == 'refused' and look != legend['host-call refused/shape']:
        return f'a refused call drawn as {look}, not as the legend\'s'
    if kind == 'poll' and mark == 'failed' and look != legend['poll failed/shape']:
        return f'a failed poll drawn as {look}, not as the legend\'s'
    if mark == 'short':
        if got['mark'] is None:
            return 'a short poll without its mark'
        if got['mark']['look'] != legend['short/mark'] or not inside(got['mark']['box'], got['lanes']['remote']):
            return f'a short poll\'s mark drawn as {got["mark"]}'
    return None


def check_legend(browser, name, fail):
    """Every look drawn in the chart, at the view shown, is one the legend shows."""
    looks = browser.execute_script(LOOKS, DRAWN_NODES, LEGEND_NODES)
    missing = sorted(set(looks['chart']) - set(looks['legend']))
    for look in missing:
        fail(name, f'the chart draws {look}, which the legend does not show')
    return set(looks['chart'])


def check_summary(browser, name, fail):
    """The summary whole, without scrolling: in its box, and in the window when the page opens."""
    box = browser.execute_script("""const s = document.getElementById('summary');
        return [s.scrollWidth, s.clientWidth, s.scrollHeight, s.clientHeight, s.getBoundingClientRect().bottom,
                window.innerHeight];""")
    if box[0] > box[1] + 1 or box[2] > box[3] + 1 or box[4] > box[5]:
        fail(name, f'the summary needs scrolling: {box}')


def check_command_box(browser, name, fail):
    """A command whose time the view has just left on the left: its box drawn round its label. True
    when the page had a command drawn to try it on."""
    got = browser.execute_script("""
        const c = document.querySelector('#elements [data-kind="command"]');
        const key = k => document.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true}));
        key('0');
        if (!c || getComputedStyle(c).display === 'none') return null;
        const chart = document.getElementById('chart');
        const b = n => { const r = n.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
        // Zoomed in at the command with the wheel, then dragged until its time is 20 px left of the edge.
        for (let i = 0; i < 8; ++i) chart.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, bubbles: true,
            cancelable: true, clientX: b(c.querySelector('.label'))[0], clientY: 300}));
        // The chart's left edge: where the clip of its elements begins, 8 px before it for the labels.
        const edge = b(chart)[0] + parseFloat(document.getElementById('plot-area').getAttribute('x')) + 8;
        const by = b(c.querySelector('.label'))[0] - edge + 20;
        chart.dispatchEvent(new PointerEvent('pointerdown', {clientX: 600, bubbles: true}));
        window.dispatchEvent(new PointerEvent('pointermove', {clientX: 600 - by}));
        window.dispatchEvent(new PointerEvent('pointerup', {}));
        const result = {drawn: getComputedStyle(c).display !== 'none', box: b(c.querySelector('.shape')),
                        label: b(c.querySelector('.label')), edge: edge};
        key('0');
        return result;""")
    if got is None:
        return False
    box, label = got['box'], got['label']
    if not got['drawn'] or not (box[0] <= label[0] and label[2] <= box[2] and box[0] >= got['edge'] - 8.5):
        fail(name, f'a command just past the left edge has its box at {box}, its label at {label}')
    return True


def check_left_edge(browser, name, fail):
    """Nothing drawn over the lanes' names: a wide element dragged half past the chart's left edge is
    cut off there (the pointer finds the lane beneath, not the element). True when the page had an
    element wide enough to try it on."""
    got = browser.execute_script("""
        const key = k => document.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true}));
        const chart = document.getElementById('chart');
        const b = n => { const r = n.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
        key('0');
        const wide = Array.from(document.querySelectorAll('#elements [data-kind]')).filter(e =>
            getComputedStyle(e).display !== 'none' && ['idle-polls', 'transmission', 'host-call'].includes(
            e.getAttribute('data-kind')) && b(e.querySelector('.shape'))[2] - b(e.querySelector('.shape'))[0] > 20);
        if (!wide.length) return null;
        const e = wide[0], shape = e.querySelector('.shape');
        const edge = b(chart)[0] + parseFloat(document.getElementById('plot-area').getAttribute('x')) + 8;
        for (let i = 0; i < 30 && b(shape)[2] - b(shape)[0] < 160; ++i) {
          chart.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, bubbles: true, cancelable: true,
                                                      clientX: (b(shape)[0] + b(shape)[2]) / 2, clientY: 300}));
        }
        const by = b(shape)[0] - (edge - 60);
        chart.dispatchEvent(new PointerEvent('pointerdown', {clientX: 600, bubbles: true}));
        window.dispatchEvent(new PointerEvent('pointermove', {clientX: 600 - by}));
        window.dispatchEvent(new PointerEvent('pointerup', {}));
        const box = b(shape);
        const at = document.elementFromPoint(edge - 30, (box[1] + box[3]) / 2);
        const result = {box: box, edge: edge, hit: at ? at.closest('#elements') !== null : false,
                        drawn: getComputedStyle(e).display !== 'none'};
        key('0');
        return result;""")
    if got is None:
        return False
    if not got['drawn'] or got['box'][0] > got['edge'] - 40 or got['box'][2] < got['edge']:
        fail(name, f'an element could not be dragged across the left edge: {got}')
    elif got['hit']:
        fail(name, f'an element across the left edge is drawn over the lanes\' names: {got}')
    return True


def check_drawn_elements(browser, name, fail, got):
    """Each element drawn is one of the chart's (`got`, by place): in the chart, reached by Tab, its
    kind and line those of its place."""
    drawn = browser.execute_script("""
        return Array.from(document.querySelectorAll('[data-kind]')).map(e => ({
            kind: e.getAttribute('data-kind'), trace: e.getAttribute('data-trace'), place: e.getAttribute('data-place'),
            tabindex: e.getAttribute('tabindex'), inChart: e.closest('#elements') !== null}));""")
    for element in drawn:
        place = int(element['place']) if (element['place'] or '').isdigit() else -1
        mine = got[place] if 0 <= place < len(got) else None
        if element['kind'] not in expected.KINDS or not element['inChart'] or element['tabindex'] != '0':
            fail(name, f'element {element} is not a drawn element that Tab reaches')
        elif mine is None or (element['kind'], element['trace']) != (mine['kind'], mine['trace']):
            fail(name, f'element {element} is not the element of its place: {mine}')
