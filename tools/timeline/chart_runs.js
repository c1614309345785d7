// The chart's sources of marks: each element of the data is one, drawn as one mark, or a run of
// `times` marks `every` ms apart (a key held, its command repeated), each with its own time and its
// trace line the first's with that time, drawn as the marks it stands for. Every mark has a place
// among the elements, a run's numbered in turn; a run's marks are made when the view draws them and
// dropped when it no longer does. And a track's marks in the view, in the order of their times.

function memberT(source, n) { return source.t + n * source.every; }
function placeOf(source, n) { return source.place + n; }

// The trace line of a run's n-th, its time written as the trace writes it ("[%10.1f ms] ").
const STAMP = /^\[ *(\d+)\.(\d) ms\] /;
function memberLine(source, n) {
  const stamp = n === 0 ? null : STAMP.exec(source.trace);
  if (!stamp) return source.trace;
  const tenths = Number(stamp[1]) * 10 + Number(stamp[2]) + n * Math.round(source.every * 10);
  const time = Math.floor(tenths / 10) + '.' + (tenths % 10);
  return '[' + time.padStart(10) + ' ms] ' + source.trace.slice(stamp[0].length);
}

// Where a source's n-th mark lies at the scale shown, from x1 to x2 (at least 2 px).
function spanOf(source, n) {
  const t = memberT(source, n), x1 = x(t);
  return { x1: x1, x2: Math.max(x(t + source.d), x1 + 2) };
}
// Where its label starts, alone: beside its mark, ending at the chart's right edge at the latest.
function labelAt(source, n) {
  return Math.max(Math.min(x(memberT(source, n)) + (LABEL_DX[source.kind] || 0), width() - 4 - source.w), LEFT);
}

// The first n from `from` below `to` for which `test` holds, as it does from some n on (else `to`).
function firstWhere(from, to, test) {
  while (from < to) {
    const mid = Math.floor((from + to) / 2);
    if (test(mid)) to = mid;
    else from = mid + 1;
  }
  return from;
}

// A source's marks in the view, [first, last], or null: those neither wholly left of it (by 40 px,
// from where a label still reaches in) nor right of it.
function inView(source) {
  const lo = firstWhere(0, source.times, function (n) { return spanOf(source, n).x2 >= LEFT - 40; });
  const hi = firstWhere(lo, source.times, function (n) { return spanOf(source, n).x1 > width() - RIGHT; }) - 1;
  return lo <= hi ? [lo, hi] : null;
}

// Whether a's n-th comes before b's m-th: by time, then by place.
function earlier(a, n, b, m) {
  const ta = memberT(a, n), tb = memberT(b, m);
  return ta < tb || (ta === tb && placeOf(a, n) < placeOf(b, m));
}

// A track's marks in the view in the order of their times: each source's from the first in view to
// the last (`ranges`, in the order of the sources' first times), merged where a run's marks lie
// between another's.
function Stream(ranges) {
  this.pending = ranges;
  this.next = 0;
  this.active = [];
}
Stream.prototype.more = function () { return this.next < this.pending.length || this.active.length > 0; };
// Takes in every source whose marks could come before `mark` (null: the first source waiting).
Stream.prototype.admit = function (mark) {
  const waiting = this.pending[this.next];
  if (!waiting || (mark && waiting.source.t > memberT(mark.source, mark.n))) return false;
  this.active.push(waiting);
  this.next++;
  return true;
};
Stream.prototype.take = function () {
  let best = null;
  do {
    for (const c of this.active) if (!best || earlier(c.source, c.n, best.source, best.n)) best = c;
  } while (this.admit(best));
  const taken = { source: best.source, n: best.n };
  if (++best.n > best.hi) this.active.splice(this.active.indexOf(best), 1);
  return taken;
};
// The marks from here on whose labels, each alone, would start before `limit`, up to the first whose
// would not: how many of each source's, in `parts`.
Stream.prototype.joining = function (limit) {
  let stop = null;
  let checked = 0;
  do {
    for (; checked < this.active.length; ++checked) {
      const c = this.active[checked];
      const f = firstWhere(c.n, c.hi + 1, function (n) { return labelAt(c.source, n) >= limit; });
      if (f <= c.hi && (!stop || earlier(c.source, f, stop.source, stop.n))) stop = { source: c.source, n: f };
    }
  } while (this.admit(stop));
  const parts = [];
  for (const c of this.active) {
    const upto = stop ? firstWhere(c.n, c.hi + 1, function (n) { return !earlier(c.source, n, stop.source, stop.n); })
                      : c.hi + 1;
    if (upto > c.n) parts.push({ cursor: c, count: upto - c.n });
  }
  return parts;
};
// Of `parts`, the marks no later than `t`.
function partsUpTo(parts, t) {
  return parts.map(function (part) {
    const c = part.cursor;
    return { cursor: c, count: firstWhere(c.n, c.n + part.count, function (n) { return memberT(c.source, n) > t; }) - c.n };
  }).filter(function (part) { return part.count > 0; });
}
Stream.prototype.skip = function (parts) {
  for (const part of parts) part.cursor.n += part.count;
  this.active = this.active.filter(function (c) { return c.n <= c.hi; });
};

// The DOM's order, which Tab follows, is that of the marks' times: a mark made later (a run's, a
// gathered one) goes among the others by its time and place; a gathered mark before its first.
let fixedItems = [];  // the elements drawn as one mark, in the data's order
function insertInOrder(node, source, n, beforeSame) {
  const after = function (s, m) {
    return earlier(source, n, s, m) || (beforeSame && s === source && m === n);
  };
  let ref = null;
  const at = firstWhere(0, fixedItems.length, function (i) { return after(fixedItems[i].source, 0); });
  if (at < fixedItems.length) ref = fixedItems[at].g;
  let before = ref ? ref.previousSibling : layer.lastChild;
  while (before && before.mark && after(before.mark.source, before.mark.n)) {
    ref = before;
    before = before.previousSibling;
  }
  layer.insertBefore(node, ref);
}

// A run's n-th mark as drawn now: made if the view drew none of it before.
function memberItem(source, n) {
  let item = source.nodes.get(n);
  if (!item) {
    item = makeItem(source, n);
    item.w = source.w;
    item.nw = source.nw;
    source.nodes.set(n, item);
    item.g.mark = { source: source, n: n };
    insertInOrder(item.g, source, n, false);
  }
  return item;
}

// After drawing the view: a run's marks it did not draw go.
function dropUndrawn(drawn) {
  for (const source of sources) {
    for (const [n, item] of source.nodes) {
      if (drawn.has(item)) continue;
      item.g.remove();
      source.nodes.delete(n);
    }
  }
}
