// Gathering: in each track, elements whose labels would find no free row at the scale shown (each
// label starts at its mark, so marks too close to tell apart are among them) become one gathered
// mark with their count; zooming in parts them again. So every element's label is either shown or
// reached from its gathered mark: its tip lists them, and a click or Enter zooms in to where they
// start.
const LABEL_GAP = 6;  // px between labels of one row (a track's `gap` where it has its own)
const LISTED = 10;    // labels a gathered mark's tip lists before it says how many more

// The track's elements in the view, in the order of their times, as units: one element each, or a
// gathered mark of several; each with its label's place (`at`, a row's y).
function gather(track, items) {
  const ends = track.rows.map(function () { return -Infinity; });
  const units = [];
  const release = function (unit) { ends[unit.row] = unit.before; };
  for (const item of items) {
    const reach = track.reach(item);
    let unit = { members: [item], a: reach[0], b: reach[1], x1: item.x1, x2: item.x2 };
    for (;;) {
      const last = units[units.length - 1];
      label(track, unit);
      const dx = LABEL_DX[unit.members[0].kind] || 0;
      // A label that would run past the chart's right edge ends at it instead.
      const at = Math.max(Math.min(unit.x1 + dx, width() - 4 - unit.w), LEFT);
      const row = ends.findIndex(function (end) { return at >= end + (track.gap || LABEL_GAP); });
      if (row < 0 && last) {
        release(units.pop());
        unit = merge(last, unit);
        continue;
      }
      unit.row = Math.max(row, 0);
      unit.at = at;
      unit.y = track.rows[unit.row];
      unit.before = ends[unit.row];
      ends[unit.row] = at + unit.w;
      units.push(unit);
      break;
    }
  }
  return units;
}

function merge(first, second) {
  return { members: first.members.concat(second.members), a: Math.min(first.a, second.a),
           b: Math.max(first.b, second.b), x1: Math.min(first.x1, second.x1), x2: Math.max(first.x2, second.x2) };
}

// A unit's label and its width: an element's own, or the gathered mark's. One command and its
// repeats, or elements that all say the same, are that label with their count; others their count
// and what they are (the polls of the remote counted as the polls they stand for).
function label(track, unit) {
  const members = unit.members;
  if (members.length === 1) {
    unit.text = members[0].text;
    unit.w = members[0].w;
    return;
  }
  const first = members[0].text;
  if (track.counted) {
    let polls = 0, idle = true;
    for (const item of members) {
      polls += item.count;
      idle = idle && item.kind === 'idle-polls';
    }
    unit.text = polls + (idle ? ' idle polls' : ' polls');
  } else if (members.every(function (item) {
    return item.text === first || (item.has('repeat') && item.text.indexOf(first) === 0);
  })) {
    unit.text = first + ' \u00d7' + members.length;
  } else {
    unit.text = members.length + ' ' + track.many;
  }
  unit.w = measure(unit.text);
}

// The width of a label's text as the chart draws it, measured once.
const widths = new Map();
let ruler = null;
function measure(text) {
  if (!widths.has(text)) {
    if (!ruler) ruler = make(svg, 'text', { class: 'ruler', x: -1000, y: -1000, 'aria-hidden': 'true' });
    ruler.textContent = text;
    widths.set(text, ruler.getComputedTextLength());
  }
  return widths.get(text);
}

// The marks a gathered mark shows for what its elements have: R, !, a cross, the short poll's triangle.
const GATHERED_MARKS = [['repeat', 'R'], ['early', '!'], ['failed', '\u2715'], ['refused', '\u2715']];

function drawGathered(name, track, unit) {
  const members = unit.members;
  const lane = track.lane === 'across' ? { y: 0 } : GEOMETRY[track.lane];
  const marks = [];
  for (const [mark] of GATHERED_MARKS.concat([['short']])) {
    if (members.some(function (item) { return item.has(mark); })) marks.push(mark);
  }
  const g = document.createElementNS(NS, 'g');
  set(g, { class: ['gathered'].concat(marks).join(' '), 'data-gathers': name, 'data-count': members.length,
           'data-members': members.map(function (item) { return item.index; }).join(' '), tabindex: '0',
           role: 'button' });
  layer.insertBefore(g, members[0].g);
  const top = lane.y + track.band.y;
  if (track.boxed) {  // round its label, and over the span of its elements
    const left = Math.min(unit.at - 4, unit.a), right = Math.max(unit.at + unit.w + 4, unit.b);
    make(g, 'rect', { class: 'shape', x: left, y: top, width: right - left, height: track.band.h });
  } else {
    make(g, 'rect', { class: 'shape', x: unit.a, y: top, width: Math.max(unit.b - unit.a, 2), height: track.band.h });
  }
  let badge = '';
  for (const [mark, sign] of GATHERED_MARKS) {
    if (marks.indexOf(mark) >= 0 && badge.indexOf(sign) < 0) badge += sign;
  }
  if (badge) make(g, 'text', { class: 'badge', x: unit.a + 2, y: top + Math.min(track.band.h, 22) - 7 }, badge);
  if (marks.indexOf('short') >= 0) make(g, 'path', { class: 'mark', d: shortMark(unit.a) });
  make(g, 'text', { class: 'label', x: unit.at, y: unit.y }, unit.text);
  const from = Math.min.apply(null, members.map(function (item) { return item.t; }));
  const to = Math.max.apply(null, members.map(function (item) { return item.t + item.d; }));
  const span = timeText(from, 0.1) + ' to ' + timeText(to, 0.1);
  g.setAttribute('aria-label', unit.text + ', gathered from ' + span + ': Enter zooms in to tell them apart');
  const lines = [members.length + ' ' + track.many + ' gathered from ' + span + ' (a click or Enter zooms in):'];
  for (const item of members.slice(0, LISTED)) lines.push('  ' + item.text);
  if (members.length > LISTED) lines.push('  and ' + (members.length - LISTED) + ' more');
  const tipText = lines.join('\n');
  // Zoomed in to where their labels start, which is where they collided (a band of idle polls may
  // run on to the end of the run), with room after the last for its label.
  const lastStart = Math.max.apply(null, members.map(function (item) { return item.t; }));
  const open = function () {
    const span = lastStart - from;
    show(from - Math.max(span * 0.1, 1), lastStart + Math.max(span * 0.5, 1));
    const next = members[0].g.style.display === 'none' ? gatheredOf(members[0]) : members[0].g;
    if (next) next.focus();
  };
  g.addEventListener('mouseenter', function () { showTip(g, tipText); });
  g.addEventListener('mouseleave', function () { if (document.activeElement !== g) hideTip(); });
  g.addEventListener('focus', function () { showTip(g, tipText); });
  g.addEventListener('blur', hideTip);
  g.addEventListener('click', function () { if (!drag || !drag.moved) open(); });
  g.addEventListener('keydown', function (event) {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();
    open();
  });
  gatheredMarks.push(g);
  for (const item of members) item.gathered = g;
}

// The gathered mark an element is in, in the view drawn last.
function gatheredOf(item) { return item.gathered && item.gathered.isConnected ? item.gathered : null; }
