// The timeline page's script, after the chart's lanes, axis, runs and gathering (one script, its parts
// joined in order): draws each element of the chart's data (written into the page beside it) from its
// time and duration, a run as the marks it stands for, keeps the view (the range of ms shown) and lets
// the mouse and the keyboard zoom and pan it; shows a mark's trace line on hover and focus and copies
// it on a click or Enter.
const NS = 'http://www.w3.org/2000/svg';
const data = JSON.parse(document.getElementById('timeline-data').textContent);
const svg = document.getElementById('chart');
const layer = document.getElementById('elements');
const lanesLayer = document.getElementById('lanes');
const axis = document.getElementById('axis');
const tip = document.getElementById('tip');
const range = document.getElementById('range');

function make(parent, name, attributes, text) {
  const node = document.createElementNS(NS, name);
  for (const key in attributes) node.setAttribute(key, attributes[key]);
  if (text !== undefined) node.textContent = text;
  parent.appendChild(node);
  return node;
}
function set(node, attributes) {
  if (!node) return;
  for (const key in attributes) node.setAttribute(key, attributes[key]);
}

// Each element of the data is a source of marks: one, or a run's many (chart_runs.js).
let placed = 0;
const sources = data.elements.map(function (element, index) {
  const marks = element.marks || [];
  const source = { index: index, place: placed, kind: element.kind, t: element.t, d: element.d, text: element.label,
                   trace: element.trace, noteText: element.note, count: element.count || 1,
                   held: element.held !== undefined ? element.held : null,
                   gapFrom: element.gapFrom !== undefined ? element.gapFrom : null, marks: marks,
                   times: element.times || 1, every: element.every || 0, draw: DRAW[LANE_OF[element.kind]],
                   track: TRACK_OF[element.kind], item: null, nodes: new Map(), w: 0, nw: 0,
                   has: function (mark) { return marks.indexOf(mark) >= 0; } };
  placed += source.times;
  return source;
});

// A mark as drawn: the source's n-th, with its own time and trace line, named by that line.
function makeItem(source, n) {
  const line = memberLine(source, n);
  const g = document.createElementNS(NS, 'g');
  set(g, { class: ['el', source.kind].concat(source.marks).join(' '), 'data-kind': source.kind, 'data-trace': line,
           'data-place': placeOf(source, n) });
  const label = make(g, 'text', { class: 'label' }, source.text);
  const note = source.noteText !== undefined ? make(g, 'text', { class: 'note' }, source.noteText) : null;
  const item = { g: g, source: source, n: n, kind: source.kind, t: memberT(source, n), d: source.d, text: source.text,
                 count: source.count, held: source.held, gapFrom: source.gapFrom, label: label, note: note,
                 shapes: {}, draw: source.draw, shown: true, has: source.has,
                 before: function (name, attributes) {
                   const node = make(g, name, attributes);
                   g.insertBefore(node, label);
                   return node;
                 } };
  g.setAttribute('tabindex', '0');
  g.setAttribute('role', 'button');
  g.setAttribute('aria-label', line);
  item.draw.build(item);
  listen(item);
  return item;
}

// An element drawn as one mark is made once; a run's first mark too, for its label's width.
for (const source of sources) {
  const item = makeItem(source, 0);
  layer.appendChild(item.g);
  if (source.times === 1) {
    source.item = item;
    fixedItems.push(item);
  } else {
    item.g.mark = { source: source, n: 0 };
    source.nodes.set(0, item);
  }
}
// Each label measured once, all together, while every one is drawn.
for (const source of sources) {
  const item = source.item || source.nodes.get(0);
  source.w = item.w = item.label.getComputedTextLength();
  source.nw = item.nw = item.note ? item.note.getComputedTextLength() : 0;
}
const tracks = {};
for (const name in TRACKS) tracks[name] = sources.filter(function (source) { return source.track === name; });

let full = [0, 1000];
let longRun = false;
if (sources.length > 0) {
  let low = Infinity, high = -Infinity;
  for (const source of sources) {
    low = Math.min(low, source.t);
    high = Math.max(high, memberT(source, source.times - 1) + source.d);
  }
  // Room on the right for the labels of the last elements.
  const pad = Math.max((high - low) * 0.03, 5);
  full = [Math.max(0, low - pad), high + 3 * pad];
  longRun = high > LONG_RUN_MS;
}
let view = full.slice();
let gatheredMarks = [];
svg.style.height = (chartBottom + 8) + 'px';

// The chart's width, read once for each drawing of the view.
let chartWidth = 300;
function width() { return chartWidth; }
function x(t) { return LEFT + (t - view[0]) * (width() - LEFT - RIGHT) / (view[1] - view[0]); }

function showItem(item, shown) {
  if (item.shown === shown) return;
  item.shown = shown;
  item.g.style.display = shown ? '' : 'none';
}

// A source's n-th mark if the view drawn last drew it alone.
function drawnItem(source, n) {
  const item = source.item || source.nodes.get(n);
  return item && item.n === n && item.shown ? item : null;
}

function layout() {
  chartWidth = Math.max(svg.clientWidth, 300);
  drawLanes();
  drawAxis();
  const w = width();
  set(document.getElementById('plot-area'), { x: LEFT - 8, y: 0, width: w - LEFT + 8, height: chartBottom + 8 });
  for (const g of gatheredMarks) g.remove();
  gatheredMarks = [];
  const noted = [];
  const drawn = new Set();
  for (const name in TRACKS) {
    const ranges = [];
    for (const source of tracks[name]) {
      const range = inView(source);
      if (range) ranges.push({ source: source, n: range[0], hi: range[1] });
      else if (source.item) showItem(source.item, false);
    }
    for (const unit of gather(TRACKS[name], ranges)) {
      if (unit.count > 1) {
        for (const seg of unit.segs) if (seg.source.item) showItem(seg.source.item, false);
        drawGathered(name, TRACKS[name], unit);
        continue;
      }
      const source = unit.segs[0].source, n = unit.segs[0].lo;
      const item = source.item || memberItem(source, n);
      const span = spanOf(source, n);
      item.x1 = span.x1;
      item.x2 = span.x2;
      drawn.add(item);
      showItem(item, true);
      item.draw.place(item, item.x1, item.x2, unit.at, unit.y);
      if (item.note) noted.push(item);
    }
  }
  dropUndrawn(drawn);
  placeNotes(noted);
  svg.setAttribute('data-view-start', view[0].toFixed(2));
  svg.setAttribute('data-view-end', view[1].toFixed(2));
  range.textContent = rangeText();
}

// A note beneath a label (a gap measured, a mark explained) where its lane's row of notes has room;
// its element's tip shows it in any case.
function placeNotes(noted) {
  const ends = {};
  noted.sort(function (a, b) { return a.x1 - b.x1; });
  for (const item of noted) {
    const lane = LANE_OF[item.kind];
    const at = Math.max(Math.min(item.x1 + (item.kind === 'key' ? 8 : 0), width() - 4 - item.nw), LEFT);
    const free = ends[lane] === undefined || at >= ends[lane] + LABEL_GAP;
    item.note.style.display = free ? '' : 'none';
    if (!free) continue;
    set(item.note, { x: at, y: GEOMETRY[lane].y + GEOMETRY[lane].note });
    ends[lane] = at + item.nw;
  }
}

function show(start, end) {
  const span = Math.max(end - start, 0.5);
  view = [start, start + span];
  layout();
}
function zoom(factor, centre) {
  const c = centre === undefined ? (view[0] + view[1]) / 2 : centre;
  const span = Math.min(Math.max((view[1] - view[0]) * factor, 0.5), (full[1] - full[0]) * 4);
  const share = (c - view[0]) / (view[1] - view[0]);
  show(c - share * span, c - share * span + span);
}
function pan(share) {
  const by = (view[1] - view[0]) * share;
  show(view[0] + by, view[1] + by);
}
function fit() { show(full[0], full[1]); }

document.getElementById('fit').addEventListener('click', fit);
document.getElementById('zoom-in').addEventListener('click', function () { zoom(0.5); });
document.getElementById('zoom-out').addEventListener('click', function () { zoom(2); });
document.getElementById('pan-left').addEventListener('click', function () { pan(-0.25); });
document.getElementById('pan-right').addEventListener('click', function () { pan(0.25); });

function timeAt(clientX) {
  const box = svg.getBoundingClientRect();
  return view[0] + (clientX - box.left - LEFT) * (view[1] - view[0]) / (width() - LEFT - RIGHT);
}
svg.addEventListener('wheel', function (event) {
  event.preventDefault();
  zoom(event.deltaY > 0 ? 1.25 : 0.8, timeAt(event.clientX));
}, { passive: false });
let drag = null;
svg.addEventListener('pointerdown', function (event) {
  drag = { x: event.clientX, view: view.slice(), moved: false };
});
window.addEventListener('pointermove', function (event) {
  if (!drag) return;
  const dx = event.clientX - drag.x;
  if (Math.abs(dx) > 3) drag.moved = true;
  if (!drag.moved) return;
  svg.classList.add('dragging');
  const by = -dx * (drag.view[1] - drag.view[0]) / (width() - LEFT - RIGHT);
  show(drag.view[0] + by, drag.view[1] + by);
});
window.addEventListener('pointerup', function () {
  svg.classList.remove('dragging');
  setTimeout(function () { drag = null; }, 0);
});

document.addEventListener('keydown', function (event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const onElement = event.target.classList && event.target.classList.contains('el');
  if (event.key === '+' || event.key === '=') zoom(0.5);
  else if (event.key === '-' || event.key === '_') zoom(2);
  else if (event.key === 'ArrowLeft') pan(-0.25);
  else if (event.key === 'ArrowRight') pan(0.25);
  else if (event.key === '0') fit();
  else if (onElement && (event.key === 'Enter' || event.key === ' ')) copy(event.target);
  else if (event.key === 'Escape') hideTip();
  else return;
  event.preventDefault();
});

function showTip(g, text) {
  tip.textContent = text;
  tip.hidden = false;
  const box = g.getBoundingClientRect();
  const left = Math.min(box.left + window.scrollX, window.scrollX + document.documentElement.clientWidth - 420);
  tip.style.left = Math.max(left, 4) + 'px';
  tip.style.top = (box.bottom + window.scrollY + 6) + 'px';
}
function hideTip() { tip.hidden = true; }

// An element's tip: its trace line, and beneath it its note, which the chart shows only where it has room.
function tipOf(item) { return item.g.getAttribute('data-trace') + (item.note ? '\n' + item.note.textContent : ''); }

function copy(g) {
  const text = g.getAttribute('data-trace');
  const done = function () { showTip(g, text + '\n(copied)'); };
  const fallback = function () {
    const area = document.createElement('textarea');
    area.value = text;
    document.body.appendChild(area);
    area.select();
    try { document.execCommand('copy'); } catch (e) { /* the line stays shown to copy by hand */ }
    area.remove();
    g.focus();
    done();
  };
  if (navigator.clipboard && window.isSecureContext) navigator.clipboard.writeText(text).then(done, fallback);
  else fallback();
}

// Hovering or focusing a mark shows its line; a click or Enter copies it; one focused out of view
// (by Tab) is brought into it.
function listen(item) {
  const g = item.g;
  g.addEventListener('mouseenter', function () { showTip(g, tipOf(item)); });
  g.addEventListener('mouseleave', function () { if (document.activeElement !== g) hideTip(); });
  g.addEventListener('focus', function () {
    if (item.t + item.d < view[0] || item.t > view[1]) {
      const span = view[1] - view[0];
      show(item.t - span / 2, item.t + span / 2);
    }
    showTip(g, tipOf(item));
  });
  g.addEventListener('blur', hideTip);
  g.addEventListener('click', function () { if (!drag || !drag.moved) copy(g); });
}

// On paper the whole run, laid out as on the screen and scaled to the paper's width: what the screen
// shows (every label, or its gathered mark) is on paper too, and nothing past the paper's edge.
let printing = false;
window.addEventListener('resize', function () { if (!printing) layout(); });
window.addEventListener('beforeprint', function () {
  fit();
  printing = true;
  svg.setAttribute('viewBox', '0 0 ' + width() + ' ' + (chartBottom + 8));
  svg.style.height = 'auto';
});
window.addEventListener('afterprint', function () {
  printing = false;
  svg.removeAttribute('viewBox');
  svg.style.height = (chartBottom + 8) + 'px';
  layout();
});
fit();
