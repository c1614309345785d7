"""No label silently dropped: at the view shown, each element in it is drawn with its label in view and
overlapping no other label, or is gathered into a mark that is drawn with its count and the marks of
what it holds; a gathered mark's tip lists the labels of the first ten it holds, and a click on it
zooms in until every element it holds is drawn or in a gathered mark of fewer, whose tips list them
in turn."""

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
    return {drawn: getComputedStyle(e).display !== 'none', label: label.textContent, kind: e.getAttribute('data-kind'),
            marks: Array.from(e.classList), labelShown: getComputedStyle(label).display !== 'none', box: box(label)};
  }),
  gathered: Array.from(document.querySelectorAll('#elements .gathered')).map(g => ({
    members: g.getAttribute('data-members').split(' ').map(Number), count: parseInt(g.getAttribute('data-count')),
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
const els = Array.from(document.querySelectorAll('#elements [data-kind]'));
const labelOf = i => els[i].querySelector('.label').textContent;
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
  const parent = path.length ? new Set(path[path.length - 1].split(' ').map(Number)) : null;
  if (parent) {
    opened++;
    for (const i of parent) {
      const drawn = getComputedStyle(els[i]).display !== 'none';
      if (!drawn && !marks().some(g => g.getAttribute('data-members').split(' ').map(Number).includes(i))) {
        problems.push('opening a mark of ' + parent.size + ' left ' + labelOf(i) + ' neither drawn nor gathered');
      }
    }
  }
  for (const g of marks()) {
    const members = g.getAttribute('data-members');
    const list = members.split(' ').map(Number);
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
    same label throughout, with their count; else their count and what they are."""
    first = members[0]
    if first['kind'] in ('idle-polls', 'poll'):
        polls = sum(int(m['label'].split()[0]) if m['kind'] == 'idle-polls' else 1 for m in members)
        return f'{polls} idle polls' if all(m['kind'] == 'idle-polls' for m in members) else f'{polls} polls'
    if all(m['label'] == first['label'] or ('repeat' in m['marks'] and m['label'].startswith(first['label']))
           for m in members):
        return f'{first["label"]} \u00d7{len(members)}'
    return f'{len(members)} {PLURAL[first["kind"]]}'


def check_gathered_marks(name, fail, width, drawn):
    """Each gathered mark's count, label and marks as those of what it holds say."""
    for mark in drawn['gathered']:
        members = [drawn['elements'][i] for i in mark['members']]
        if mark['count'] != len(members):
            fail(name, f'at {width} a gathered mark says {mark["count"]} of {len(members)}')
        if mark['label'] != gathered_label(members):
            fail(name, f'at {width} a gathered mark reads {mark["label"]!r}, expected {gathered_label(members)!r}')
        badge = ''.join(sorted({sign for mark_name, sign in SIGNS if any(mark_name in m['marks'] for m in members)}))
        if ''.join(sorted(set(mark['badge']))) != badge:
            fail(name, f'at {width} {mark["label"]!r} shows {mark["badge"]!r} for what it holds, expected {badge!r}')
        if mark['short'] != any('short' in m['marks'] for m in members):
            fail(name, f'at {width} {mark["label"]!r} shows the short poll\'s mark: {mark["short"]}')


def check_labels(browser, name, fail, width, explore=True):
    """At the view shown (the whole run): every label shown or reached from its gathered mark, which
    with `explore` are opened in turn (not on paper); returns how many gathered marks there were."""
    drawn = browser.execute_script(DRAWN)
    chart = drawn['chart']
    gathered_in = {}
    for mark in drawn['gathered']:
        for member in mark['members']:
            if member in gathered_in:
                fail(name, f'at {width} element {member} is in two gathered marks')
            gathered_in[member] = mark
    check_gathered_marks(name, fail, width, drawn)
    shown = []
    for index, element in enumerate(drawn['elements']):
        if element['drawn']:
            if not element['labelShown'] or element['box'][2] - element['box'][0] <= 0:
                fail(name, f'at {width} {element["label"]!r} is drawn without its label')
            elif element['box'][0] < chart[0] or element['box'][2] > chart[2]:
                fail(name, f'at {width} the label {element["label"]!r} runs out of the chart: {element["box"]}')
            shown.append((element['box'], element['label']))
            if index in gathered_in:
                fail(name, f'at {width} {element["label"]!r} is drawn and gathered')
        elif index not in gathered_in:
            fail(name, f'at {width} {element["label"]!r} is neither drawn nor in a gathered mark')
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
    gathered = sum(len(mark['members']) for mark in drawn['gathered'])
    print(f'{name}: at {width} {len(drawn["elements"]) - gathered} labels shown, {gathered} gathered into '
          f'{len(drawn["gathered"])} marks ({explored["opened"]} opened, {explored["listed"]} labels read from tips)')
    return len(drawn['gathered'])
