// Gathering: in each track, marks whose labels would find no free row at the scale shown (each label
// starts at its mark, so marks too close to tell apart are among them) become one gathered mark with
// their count; zooming in parts them again. So every mark's label is either shown or reached from its
// gathered mark: its tip lists them, and a click or Enter zooms in to where they start.
const LABEL_GAP = 6;  // px between labels of one row (a track's `gap` where it has its own)
const LISTED = 10;    // labels a gathered mark's tip lists before it says how many more

// The track's marks in the view (`ranges` of its sources), in the order of their times, as units:
// one mark each, or a gathered mark of several; each with its label's place (`at`, a row's y). A
// unit holds its marks as segments, each a source's from `lo` to `hi`, in the order of their first.
function gather(track, ranges) {
  const ends = track.rows.map(function () { return -Infinity; });
  const gap = track.gap || LABEL_GAP;
  const units = [];
  const stream = new Stream(ranges);
  while (stream.more()) {
    const taken = stream.take();
    let unit = unitOf(track, taken.source, taken.n);
    for (;;) {
      const last = units[units.length - 1];
      label(track, unit);
      // A label that would run past the chart's right edge ends at it instead.
      const at = Math.max(Math.min(unit.x1 + (LABEL_DX[unit.kind] || 0), width() - 4 - unit.w), LEFT);
      const row = ends.findIndex(function (end) { return at >= end + gap; });
      if (row < 0 && last) {
        units.pop();
        ends[last.row] = last.before;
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
    if (unit.count > 1) absorb(track, unit, ends, gap, stream);
  }
  return units;
}

// The marks that follow a gathered unit and would each join it, one after the other, while its label
// keeps its width (its count its digits; the chart's figures are all one width), join it at once: so
// a run of a day's marks is gathered in a few steps, as it would be one by one.
function absorb(track, unit, ends, gap, stream) {
  const limit = Math.min.apply(null, ends) + gap;
  const room = function (value) { return Math.pow(10, String(value).length) - 1 - value; };
  const fits = function (chosen) {
    let count = 0, polls = 0;
    for (const part of chosen) {
      count += part.count;
      polls += part.count * part.cursor.source.count;
    }
    return count <= room(unit.count) && (!track.counted || polls <= room(unit.polls));
  };
  let parts = stream.joining(limit);
  if (!parts.length) {
    parts = pairs(track, stream, limit, gap);
    if (!parts.length) return;
    const c = parts[0].cursor;
    const most = Math.min(room(unit.count), track.counted ? Math.floor(room(unit.polls) / c.source.count) : Infinity);
    parts[0].count = Math.min(parts[0].count, most - most % 2);
    if (!parts[0].count) return;
  } else if (!fits(parts)) {
    // The latest time up to which they fit.
    let low = Infinity, high = -Infinity;
    for (const part of parts) {
      const c = part.cursor;
      low = Math.min(low, memberT(c.source, c.n));
      high = Math.max(high, memberT(c.source, c.n + part.count - 1));
    }
    if (!fits(partsUpTo(parts, low))) return;
    for (let i = 0; i < 64 && low < high; ++i) {
      const mid = low + (high - low) / 2;
      if (mid === low || mid === high) break;
      if (fits(partsUpTo(parts, mid))) low = mid;
      else high = mid;
    }
    parts = partsUpTo(parts, low);
  }
  let joined = null;
  for (const part of parts) {
    const c = part.cursor;
    const piece = unitOf(track, c.source, c.n);
    const last = spanOf(c.source, c.n + part.count - 1), reach = track.reach(last);
    piece.count = part.count;
    piece.polls = part.count * c.source.count;
    piece.segs[0].hi = c.n + part.count - 1;
    piece.b = Math.max(piece.b, reach[1]);
    piece.x2 = Math.max(piece.x2, last.x2);
    piece.lastStart = memberT(c.source, c.n + part.count - 1);
    piece.to = piece.lastStart + c.source.d;
    joined = joined ? merge(joined, piece) : piece;
  }
  const merged = merge(copyOf(unit), joined);
  label(track, merged);
  if (merged.w !== unit.w) return;
  Object.assign(unit, merged, { row: unit.row, at: unit.at, y: unit.y, before: unit.before });
  stream.skip(parts);
}

// Near the chart's right edge a run's marks that each have room for their own label, but whose label
// of two has not (it would end at the edge), join the gathered unit before them by twos: the first
// starts a unit, the second joins it, and the two, pushed left, join the gathered one. How many do so
// at once, in one track's row, the run's marks closer than their labels.
function pairs(track, stream, limit, gap) {
  if (track.rows.length !== 1 || stream.active.length !== 1) return [];
  const c = stream.active[0], source = c.source;
  if (c.hi <= c.n || x(memberT(source, 1)) - x(memberT(source, 0)) >= source.w + gap) return [];
  const first = labelAt(source, c.n);
  if (first < limit || labelAt(source, c.n + 1) >= first + source.w + gap) return [];
  const two = copyOf(unitOf(track, source, c.n));
  two.count = 2;
  two.polls = 2 * source.count;
  label(track, two);
  if (Math.max(Math.min(two.x1 + (LABEL_DX[source.kind] || 0), width() - 4 - two.w), LEFT) >= limit) return [];
  // None of another source's marks may come between them.
  let hi = c.hi;
  const waiting = stream.pending[stream.next];
  if (waiting) hi = Math.min(hi, firstWhere(c.n, c.hi + 1, function (n) { return memberT(source, n) >= waiting.source.t; }) - 1);
  const count = hi - c.n + 1;
  return count >= 2 ? [{ cursor: c, count: count - count % 2 }] : [];
}

// One mark as a unit.
function unitOf(track, source, n) {
  const span = spanOf(source, n), reach = track.reach(span), t = memberT(source, n);
  return { count: 1, polls: source.count, idle: source.kind === 'idle-polls', kind: source.kind, first: source.text,
           texts: [{ text: source.text, repeat: source.has('repeat') }], marks: source.marks.slice(), a: reach[0],
           b: reach[1], x1: span.x1, x2: span.x2, from: t, to: t + source.d, lastStart: t,
           segs: [{ source: source, lo: n, hi: n }] };
}
function copyOf(unit) {
  return Object.assign({}, unit, { texts: unit.texts.slice(), marks: unit.marks.slice(),
                                   segs: unit.segs.map(function (seg) { return Object.assign({}, seg); }) });
}

// `first` with the marks of `second`, which come after them (`first` is changed).
function merge(first, second) {
  first.count += second.count;
  first.polls += second.polls;
  first.idle = first.idle && second.idle;
  first.a = Math.min(first.a, second.a);
  first.b = Math.max(first.b, second.b);
  first.x1 = Math.min(first.x1, second.x1);
  first.x2 = Math.max(first.x2, second.x2);
  first.from = Math.min(first.from, second.from);
  first.to = Math.max(first.to, second.to);
  first.lastStart = Math.max(first.lastStart, second.lastStart);
  for (const entry of second.texts) {
    if (!first.texts.some(function (e) { return e.text === entry.text && e.repeat === entry.repeat; })) {
      first.texts.push(entry);
    }
  }
  for (const mark of second.marks) if (first.marks.indexOf(mark) < 0) first.marks.push(mark);
  for (const seg of second.segs) {
    // A run's marks that follow on from its last segment (a few back, where runs interleave) extend it.
    const from = Math.max(first.segs.length - 8, 0);
    let joined = false;
    for (let i = first.segs.length - 1; i >= from && !joined; --i) {
      const have = first.segs[i];
      if (have.source === seg.source && have.hi + 1 === seg.lo) {
        have.hi = seg.hi;
        joined = true;
      }
    }
    if (!joined) first.segs.push(Object.assign({}, seg));
  }
  return first;
}

// A unit's label and its width: a mark's own, or the gathered mark's. One command and its repeats,
// or marks that all say the same, are that label with their count; others their count and what they
// are (the polls of the remote counted as the polls they stand for).
function label(track, unit) {
  if (unit.count === 1) {
    unit.text = unit.first;
    unit.w = unit.segs[0].source.w;
    return;
  }
  const first = unit.first;
  if (track.counted) {
    unit.text = unit.polls + (unit.idle ? ' idle polls' : ' polls');
  } else if (unit.texts.every(function (e) { return e.text === first || (e.repeat && e.text.indexOf(first) === 0); })) {
    unit.text = first + ' \u00d7' + unit.count;
  } else {
    unit.text = unit.count + ' ' + track.many;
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

// The first `count` marks of a unit, in the order of their times.
function firstMarks(unit, count) {
  let marks = [];
  for (const seg of unit.segs) {
    if (marks.length >= count) {
      const last = marks[count - 1];
      if (!earlier(seg.source, seg.lo, last.source, last.n)) break;
    }
    for (let n = seg.lo; n <= Math.min(seg.hi, seg.lo + count - 1); ++n) marks.push({ source: seg.source, n: n });
    marks.sort(function (a, b) { return earlier(a.source, a.n, b.source, b.n) ? -1 : 1; });
    marks = marks.slice(0, count);
  }
  return marks;
}

// The places of a unit's marks: one, or a run of them as FIRST-LAST.
function placesOf(unit) {
  return unit.segs.map(function (seg) {
    const lo = placeOf(seg.source, seg.lo), hi = placeOf(seg.source, seg.hi);
    return lo === hi ? String(lo) : lo + '-' + hi;
  }).join(' ');
}

// Whether the unit holds a source's n-th mark.
function holds(unit, source, n) {
  return unit.segs.some(function (seg) { return seg.source === source && seg.lo <= n && n <= seg.hi; });
}

// The marks a gathered mark shows for what its marks have: R, !, a cross, the short poll's triangle.
const GATHERED_MARKS = [['repeat', 'R'], ['early', '!'], ['failed', '\u2715'], ['refused', '\u2715']];

function drawGathered(name, track, unit) {
  const lane = track.lane === 'across' ? { y: 0 } : GEOMETRY[track.lane];
  const marks = [];
  for (const [mark] of GATHERED_MARKS.concat([['short']])) if (unit.marks.indexOf(mark) >= 0) marks.push(mark);
  const g = document.createElementNS(NS, 'g');
  set(g, { class: ['gathered'].concat(marks).join(' '), 'data-gathers': name, 'data-count': unit.count,
           'data-members': placesOf(unit), tabindex: '0', role: 'button' });
  const first = unit.segs[0];
  g.mark = { source: first.source, n: first.lo };
  g.unit = unit;
  insertInOrder(g, first.source, first.lo, true);
  const top = lane.y + track.band.y;
  if (track.boxed) {  // round its label, and over the span of its marks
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
  const from = unit.from, lastStart = unit.lastStart;
  const span = timeText(from, 0.1) + ' to ' + timeText(unit.to, 0.1);
  g.setAttribute('aria-label', unit.text + ', gathered from ' + span + ': Enter zooms in to tell them apart');
  const tipText = function () {
    const lines = [unit.count + ' ' + track.many + ' gathered from ' + span + ' (a click or Enter zooms in):'];
    for (const mark of firstMarks(unit, LISTED)) lines.push('  ' + mark.source.text);
    if (unit.count > LISTED) lines.push('  and ' + (unit.count - LISTED) + ' more');
    return lines.join('\n');
  };
  // Zoomed in to where their labels start, which is where they collided (a band of idle polls may
  // run on to the end of the run), with room after the last for its label; then the first of them,
  // or the gathered mark it is still in, has the focus.
  const open = function () {
    const span = lastStart - from;
    show(from - Math.max(span * 0.1, 1), lastStart + Math.max(span * 0.5, 1));
    const next = drawnItem(first.source, first.lo);
    const holder = next ? next.g : gatheredOf(first.source, first.lo);
    if (holder) holder.focus();
  };
  g.addEventListener('mouseenter', function () { showTip(g, tipText()); });
  g.addEventListener('mouseleave', function () { if (document.activeElement !== g) hideTip(); });
  g.addEventListener('focus', function () { showTip(g, tipText()); });
  g.addEventListener('blur', hideTip);
  g.addEventListener('click', function () { if (!drag || !drag.moved) open(); });
  g.addEventListener('keydown', function (event) {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    event.stopPropagation();
    open();
  });
  gatheredMarks.push(g);
}

// The gathered mark a source's n-th mark is in, in the view drawn last.
function gatheredOf(source, n) {
  return gatheredMarks.find(function (g) { return holds(g.unit, source, n); }) || null;
}
