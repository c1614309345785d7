"""No label silently dropped: at the view shown, each element in it (each of a run's marks in its own
place) is drawn with its label in view and overlapping no other label, or is gathered into a mark
that is drawn with its count and the marks of what it holds; a gathered mark's tip lists the labels
of the first ten it holds, and a click on it zooms in until every element it holds is drawn or in a
gathered mark of fewer, whose tips list them in turn."""
import page_data

# What a gathered mark of each kind calls what it holds.
PLURAL = {'host-call': 'host calls', 'transmission': 'transmissions', 'key': 'keys', 'command': 'commands'}
SIGNS = [('repeat', 'R'), ('early', '!'), ('failed', '\u2715'), ('refused', '\u2715')]

# Each element and gathered mark as drawn: whether it is, and where its label lies.
DRAWN = """
const svg = document.getElementById('chart').getBoundingClientRect();
const box = node => { const b = node.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; };
const view = [parseFloat(document.getElementById('chart').getAttribute('data-view-start')),
              parseFloat(document.getElementById('chart').getAttribute('data-view-end'))];
return {
  chart: [svg.left, svg.top, svg.right, svg.bottom], view: view,
  elements: Array.from(document.querySelectorAll('#elements [data-kind]')).map(e => {
    const label = e.querySelector('.label');
    return {drawn: getComputedStyle(e).display !== 'none', label: label.textContent, place: e.getAttribute('data-place'),
            labelShown: getComputedStyle(label).display !== 'none', box: box(label)};
  }),
  gathered: Array.from(document.querySelectorAll('#elements .gathered')).map(g => ({
    members: g.getAttribute('data-members'), count: parseInt(g.getAttribute('data-count')),
    label: g.querySelector('.label').textContent, box: box(g.querySelector('.label')),
    badge: g.querySelector('.badge') ? g.querySelector('.badge').textContent : '',
    short: g.querySelector('.mark') !== null})),
};"""

# From the whole run, each gathered mark with more than it lists opened by a click, and its tip and
# what it parted into read; a path of clicks from the whole run leads back to each mark to open.
EXPLORE = """
const listed = arguments[0], budget = arguments[1];
const problems = [];
let opened = 0, listedChecked = 0;
// The elements' labels by place, from the chart's data, a run's in each of its places.
const data = JSON.parse(document.getElementById('timeline-data').textContent);
const starts = [];
let total = 0;
for (const e of data.elements) { starts.push(total); total += e.times || 1; }
const labelOf = i => {
  let lo = 0, hi = starts.length - 1;
  while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (starts[mid] <= i) lo = mid; else hi = mid - 1; }
  return data.elements[lo].label;
};
const placesOf = members => members.split(' ').flatMap(part => {
  const [first, last] = part.split('-').map(Number);
  return Array.from({length: (last === undefined ? first : last) - first + 1}, (_, k) => first + k);
});
const key = k => document.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true}));
const marks = () => Array.from(document.querySelectorAll('#elements .gathered'));
const find = members => marks().find(g => g.getAttribute('data-members') === members);
const tipLines = g => {
  g.dispatchEvent(new MouseEvent('mouseenter'));
  const lines = document.getElementById('tip').textContent.split('\\n');
  g.dispatchEvent(new MouseEvent('mouseleave'));
  return lines;
};
const queue = [[]];
while (queue.length && opened < budget) {
  const path = queue.shift();
  key('0');
  let lost = false;
  for (const members of path) {
    const g = find(members);
    if (!g) { lost = true; break; }
    g.dispatchEvent(new MouseEvent('click', {bubbles: true}));
  }
  if (lost) { problems.push('a gathered mark is not there again on the way back to it'); continue; }
  const parent = path.length ? new Set(placesOf(path[path.length - 1])) : null;
  if (parent) {
    opened++;
    const shown = new Set(Array.from(document.querySelectorAll('#elements [data-kind]')).filter(
        e => getComputedStyle(e).display !== 'none').map(e => Number(e.getAttribute('data-place'))));
    const held = new Set(marks().flatMap(g => placesOf(g.getAttribute('data-members'))));
    for (const i of parent) {
      if (!shown.has(i) && !held.has(i)) {
        problems.push('opening a mark of ' + parent.size + ' left ' + labelOf(i) + ' neither drawn nor gathered');
      }
    }
  }
  for (const g of marks()) {
    const members = g.getAttribute('data-members');
    const list = placesOf(members);
    if (parent && !list.some(i => parent.has(i))) continue;
    if (parent && list.length >= parent.size) {
      problems.push('opening a mark of ' + parent.size + ' gathered ' + list.length + ' again');
      continue;
    }
    const lines = tipLines(g);
    for (const i of list.slice(0, listed)) {
      if (!lines.includes('  ' + labelOf(i))) problems.push('the tip of ' + g.querySelector('.label').textContent +
                                                           ' does not list ' + labelOf(i));
      else listedChecked++;
    }
    if (list.length > listed) {
      if (!lines.includes('  and ' + (list.length - listed) + ' more')) {
        problems.push('the tip of a mark of ' + list.length + ' hides how many more');
      }
      queue.push(path.concat([members]));
    }
  }
}
if (queue.length) problems.push(queue.length + ' gathered marks left unopened after ' + budget);
key('0');
return {problems: problems, opened: opened, listed: listedChecked};"""

LISTED = 10  # as the page's tip lists them


def overlaps(a, b):
    return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5


def gathered_label(members):
    """A gathered mark's label: the polls it stands for, counted; one label and its repeats, or the
    same label throughout, with their count; else their count and what they are. `members` as
    (element, how many of it) in the mark's order."""
    first = members[0][0]
    count = sum(times for _, times in members)
    if first['kind'] in ('idle-polls', 'poll'):
        polls = sum((int(m['label'].split()[0]) if m['kind'] == 'idle-polls' else 1) * times for m, times in members)
        return f'{polls} idle polls' if all(m['kind'] == 'idle-polls' for m, _ in members) else f'{polls} polls'
    if all(m['label'] == first['label'] or ('repeat' in m.get('marks', []) and m['label'].startswith(first['label']))
           for m, _ in members):
        return f'{first["label"]} \u00d7{count}'
    return f'{count} {PLURAL[first["kind"]]}'


def members_of(mark, got):
    """What a gathered mark holds, as (element, how many of it): a run's marks in it counted at once."""
    members = []
    for first, last in mark['ranges']:
        place = first
        while place <= last:
            element = got[place]
            end = min(last, place + element.get('times', 1) - element['n'] - 1)
            members.append((element, end - place + 1))
            place = end + 1
    return members


def check_gathered_marks(name, fail, width, drawn, got):
    """Each gathered mark's count, label and marks as those of what it holds say."""
    for mark in drawn['gathered']:
        members = members_of(mark, got)
        count = sum(times for _, times in members)
        if mark['count'] != count:
            fail(name, f'at {width} a gathered mark says {mark["count"]} of {count}')
        if mark['label'] != gathered_label(members):
            fail(name, f'at {width} a gathered mark reads {mark["label"]!r}, expected {gathered_label(members)!r}')
        has = lambda mark_name: any(mark_name in m.get('marks', []) for m, _ in members)
        badge = ''.join(sorted({sign for mark_name, sign in SIGNS if has(mark_name)}))
        if ''.join(sorted(set(mark['badge']))) != badge:
            fail(name, f'at {width} {mark["label"]!r} shows {mark["badge"]!r} for what it holds, expected {badge!r}')
        if mark['short'] != has('short'):
            fail(name, f'at {width} {mark["label"]!r} shows the short poll\'s mark: {mark["short"]}')


def check_labels(browser, name, fail, width, got, explore=True):
    """At the view shown (the whole run): every label of `got` (the chart's elements by place) shown or
    reached from its gathered mark, which with `explore` are opened in turn (not on paper); returns how
    many gathered marks there were."""
    drawn = browser.execute_script(DRAWN)
    chart = drawn['chart']
    held = []
    for mark in drawn['gathered']:
        mark['ranges'] = page_data.ranges(mark['members'])
        held += [(first, last) for first, last in mark['ranges']]
    held.sort()
    for (_, last), (first, _) in zip(held, held[1:]):
        if first <= last:
            fail(name, f'at {width} element {first} is in two gathered marks')
    check_gathered_marks(name, fail, width, drawn, got)
    # A node without its place is drawing.check_drawn_elements' to find.
    nodes = {int(node['place']): node for node in drawn['elements'] if (node['place'] or '').isdigit()}
    shown = []
    lost = []
    at = 0
    for place in range(len(got)):
        while at < len(held) and held[at][1] < place:
            at += 1
        gathered = at < len(held) and held[at][0] <= place
        element = nodes.get(place)
        if element is not None and element['drawn']:
            if not element['labelShown'] or element['box'][2] - element['box'][0] <= 0:
                fail(name, f'at {width} {element["label"]!r} is drawn without its label')
            elif element['box'][0] < chart[0] or element['box'][2] > chart[2]:
                fail(name, f'at {width} the label {element["label"]!r} runs out of the chart: {element["box"]}')
            shown.append((element['box'], element['label']))
            if gathered:
                fail(name, f'at {width} {element["label"]!r} is drawn and gathered')
        elif not gathered:
            lost.append(place)
    for place in lost[:10]:
        fail(name, f'at {width} {got[place]["label"]!r} (place {place}) is neither drawn nor in a gathered mark')
    if len(lost) > 10:
        fail(name, f'at {width} {len(lost) - 10} more are neither drawn nor in a gathered mark')
    shown += [(mark['box'], mark['label']) for mark in drawn['gathered']]
    shown.sort()
    for i, (box, label) in enumerate(shown):
        for other, other_label in shown[i + 1:]:
            if other[0] >= box[2]:
                break
            if overlaps(box, other):
                fail(name, f'at {width} the labels {label!r} and {other_label!r} overlap')
    if not explore:
        return len(drawn['gathered'])
    explored = browser.execute_script(EXPLORE, LISTED, 2000)
    for problem in explored['problems'][:10]:
        fail(name, f'at {width} {problem}')
    gathered = sum(mark['count'] for mark in drawn['gathered'])
    print(f'{name}: at {width} {len(got) - gathered} labels shown, {gathered} gathered into '
          f'{len(drawn["gathered"])} marks ({explored["opened"]} opened, {explored["listed"]} labels read from tips)')
    return len(drawn['gathered'])
