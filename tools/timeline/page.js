// The timeline page's script: draws each element from its time and duration, keeps the view (the
// range of ms shown) and lets the mouse and the keyboard zoom and pan it; shows an element's trace
// line on hover and focus and copies it on a click or Enter.
(function () {
  'use strict';
  const NS = 'http://www.w3.org/2000/svg';
  const svg = document.getElementById('chart');
  const layer = document.getElementById('elements');
  const lanesLayer = document.getElementById('lanes');
  const axis = document.getElementById('axis');
  const tip = document.getElementById('tip');
  const range = document.getElementById('range');
  const LEFT = 70, RIGHT = 12, TOP = 22;
  const LANES = {
    host: { y: TOP + 8, h: 70, name: 'host' },
    bus: { y: TOP + 88, h: 100, name: 'bus' },
    remote: { y: TOP + 198, h: 100, name: 'remote' },
  };
  const LANE_OF = { 'host-call': 'host', transmission: 'bus', poll: 'remote', 'idle-polls': 'remote', key: 'remote',
                    command: 'remote', difference: null };
  const QUIET_MS = 15;

  function make(parent, name, attributes, text) {
    const node = document.createElementNS(NS, name);
    for (const key in attributes) node.setAttribute(key, attributes[key]);
    if (text !== undefined) node.textContent = text;
    parent.appendChild(node);
    return node;
  }

  const elements = Array.from(layer.querySelectorAll('g.el')).map(function (g) {
    const kind = g.getAttribute('data-kind');
    const item = { g: g, kind: kind, t: parseFloat(g.getAttribute('data-t')), d: parseFloat(g.getAttribute('data-d')),
                   held: g.hasAttribute('data-held') ? parseFloat(g.getAttribute('data-held')) : null,
                   gapFrom: g.hasAttribute('data-gap-from') ? parseFloat(g.getAttribute('data-gap-from')) : null,
                   label: g.querySelector('.label'), note: g.querySelector('.note'), shapes: {} };
    g.setAttribute('tabindex', '0');
    g.setAttribute('role', 'button');
    g.setAttribute('aria-label', g.getAttribute('data-trace'));
    const first = g.firstChild;
    const before = function (name, attributes) {
      const node = make(g, name, attributes);
      g.insertBefore(node, first);
      return node;
    };
    if (kind === 'transmission') {
      item.shapes.quiet = before('rect', { class: 'quiet' });
      item.shapes.body = before('rect', { class: 'shape' });
      if (item.held !== null) item.shapes.held = before('line', { class: 'held' });
      item.shapes.gap = before('line', { class: 'gap' });
      const marks = (g.classList.contains('repeat') ? 'R' : '') + (g.classList.contains('early') ? '!' : '') +
                    (g.classList.contains('failed') ? '\u2715' : '');
      if (marks) item.shapes.badge = make(g, 'text', { class: 'badge' }, marks);
    } else if (kind === 'host-call' || kind === 'idle-polls' || kind === 'command') {
      item.shapes.body = before('rect', { class: 'shape' });
    } else if (kind === 'key') {
      item.shapes.body = before('path', { class: 'shape' });
    } else {
      item.shapes.body = before('line', { class: 'shape' });
    }
    if (g.classList.contains('short')) item.shapes.mark = make(g, 'path', { class: 'mark' });
    return item;
  });

  let full = [0, 1000];
  if (elements.length > 0) {
    let low = Infinity, high = -Infinity;
    for (const item of elements) {
      low = Math.min(low, item.t);
      high = Math.max(high, item.t + item.d);
    }
    // Room on the right for the labels of the last elements.
    const pad = Math.max((high - low) * 0.03, 5);
    full = [Math.max(0, low - pad), high + 3 * pad];
  }
  let view = full.slice();

  function width() { return Math.max(svg.clientWidth, 300); }
  function x(t) { return LEFT + (t - view[0]) * (width() - LEFT - RIGHT) / (view[1] - view[0]); }

  function drawLanes() {
    lanesLayer.textContent = '';
    const w = width();
    for (const key in LANES) {
      const lane = LANES[key];
      make(lanesLayer, 'rect', { class: 'lane-bg', x: 0, y: lane.y, width: w, height: lane.h });
      make(lanesLayer, 'text', { class: 'lane-name', x: 6, y: lane.y + 16 }, lane.name);
      if (!elements.some(function (item) { return LANE_OF[item.kind] === key; })) {
        make(lanesLayer, 'text', { class: 'lane-empty', x: LEFT + 8, y: lane.y + lane.h / 2 + 4 },
             key === 'bus' ? 'no DiSEqC transmission in this run' : 'nothing in this run');
      }
    }
    const life = lifeSpan();
    if (life) {
      const x1 = Math.max(LEFT, x(life[0])), x2 = Math.min(w - RIGHT, x(life[1]));
      if (x2 > x1) make(lanesLayer, 'rect', { class: 'life', x: x1, y: LANES.host.y + 44, width: x2 - x1, height: 6 });
    }
  }

  function lifeSpan() {
    let start = null, end = null;
    for (const item of elements) {
      const line = item.g.getAttribute('data-trace');
      if (item.kind !== 'host-call') continue;
      if (line.indexOf('BdaExt_CreateInstance2 -> instance') >= 0) start = item.t;
      if (line.indexOf('BdaExt_DestroyInstance -> ') >= 0) end = item.t + item.d;
    }
    return start === null ? null : [start, end === null ? full[1] : end];
  }

  function step(span) {
    const rough = span / Math.max(2, Math.floor((width() - LEFT) / 110));
    const power = Math.pow(10, Math.floor(Math.log10(rough)));
    for (const m of [1, 2, 5, 10]) if (m * power >= rough) return m * power;
    return 10 * power;
  }

  function drawAxis() {
    axis.textContent = '';
    axis.setAttribute('class', 'axis');
    const s = step(view[1] - view[0]);
    const bottom = LANES.remote.y + LANES.remote.h;
    for (let t = Math.ceil(view[0] / s) * s; t <= view[1]; t += s) {
      const at = x(t);
      make(axis, 'line', { x1: at, x2: at, y1: TOP - 4, y2: bottom });
      const digits = s < 1 ? Math.ceil(-Math.log10(s)) : 0;
      if (at + 60 < width()) make(axis, 'text', { x: at + 2, y: TOP - 8 }, t.toFixed(digits) + ' ms');
    }
  }

  // Labels of one row that would overlap the one before are hidden until the view is wide enough.
  function placeLabel(node, at, y, rows, row) {
    if (!node) return;
    node.style.display = '';  // a label hidden before measures nothing
    const w = node.getComputedTextLength ? node.getComputedTextLength() : 0;
    // A label that would run past the chart's right edge ends at it instead.
    at = Math.max(Math.min(at, width() - 4 - w), LEFT);
    node.setAttribute('x', at);
    node.setAttribute('y', y);
    const free = rows[row] === undefined || at >= rows[row] + 6;
    node.style.display = free ? '' : 'none';
    if (free) rows[row] = at + w;
  }

  function layout() {
    drawLanes();
    drawAxis();
    const w = width();
    const rows = {};
    for (const item of elements) {
      const s = item.shapes;
      const x1 = x(item.t), x2 = Math.max(x(item.t + item.d), x1 + 2);
      const hidden = x2 < LEFT - 40 || x1 > w - RIGHT;
      item.g.style.display = hidden ? 'none' : '';
      const lane = LANES[LANE_OF[item.kind]];
      if (item.kind === 'host-call') {
        set(s.body, { x: x1, y: lane.y + 22, width: x2 - x1, height: 18 });
        placeLabel(item.label, x1, lane.y + 64, rows, 'host');
      } else if (item.kind === 'transmission') {
        // One handed over before the one before can be out is drawn beneath it: on a wire they would
        // lie on top of each other.
        const top = lane.y + (item.g.classList.contains('early') ? 34 : 8);
        const xq = x(item.t + Math.min(QUIET_MS, item.d));
        set(s.quiet, { x: x1, y: top, width: Math.max(xq - x1, 1), height: 22 });
        set(s.body, { x: xq, y: top, width: Math.max(x2 - xq, 2), height: 22 });
        if (s.held) set(s.held, { x1: x1, x2: Math.max(x(item.t + item.held), x1 + 1), y1: top + 24, y2: top + 24 });
        const from = item.gapFrom === null ? x1 : x(item.gapFrom);
        set(s.gap, { x1: from, x2: x1, y1: top - 3, y2: top - 3 });
        if (s.badge) set(s.badge, { x: x1 + 2, y: top + 15 });
        placeLabel(item.label, x1, lane.y + 74, rows, 'bus');
        placeLabel(item.note, x1, lane.y + 90, rows, 'bus-note');
      } else if (item.kind === 'idle-polls') {
        set(s.body, { x: x1, y: lane.y + 24, width: x2 - x1, height: 12 });
        placeLabel(item.label, x1, lane.y + 50, rows, 'idle');
      } else if (item.kind === 'poll') {
        set(s.body, { x1: x1, x2: x1, y1: lane.y + 20, y2: lane.y + 40 });
        placeLabel(item.label, x1 + 3, lane.y + 50, rows, 'idle');
      } else if (item.kind === 'key') {
        set(s.body, { d: 'M' + x1 + ' ' + (lane.y + 22) + 'l6 9l-6 9l-6 -9z' });
        // Above the mark, so that the marks of the polls after it never cover it.
        placeLabel(item.label, x1 - 6, lane.y + 17, rows, 'key');
      } else if (item.kind === 'command') {
        const w2 = item.label.getComputedTextLength() + 8;
        set(s.body, { x: x1 - 4, y: lane.y + 62, width: w2, height: 18 });
        placeLabel(item.label, x1, lane.y + 75, rows, 'command');
        item.label.style.display = '';
      } else if (item.kind === 'difference') {
        set(s.body, { x1: x1, x2: x1, y1: TOP, y2: LANES.remote.y + LANES.remote.h });
        placeLabel(item.label, x1 + 3, TOP + 12, rows, 'difference');
      }
      if (s.mark) set(s.mark, { d: 'M' + (x1 + 9) + ' ' + (lane.y + 24) + 'l6 11h-12z' });
      if (item.kind === 'key' && item.note) placeLabel(item.note, x1 + 8, lane.y + 94, rows, 'key-note');
      if (item.kind !== 'transmission' && item.kind !== 'key' && item.note) {
        placeLabel(item.note, x1, lane.y + 94, rows, 'note');
      }
    }
    svg.setAttribute('data-view-start', view[0].toFixed(2));
    svg.setAttribute('data-view-end', view[1].toFixed(2));
    range.textContent = 'showing ' + view[0].toFixed(1) + ' ms to ' + view[1].toFixed(1) + ' ms';
  }

  function set(node, attributes) {
    if (!node) return;
    for (const key in attributes) node.setAttribute(key, attributes[key]);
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
    tip.textContent = text || g.getAttribute('data-trace');
    tip.hidden = false;
    const box = g.getBoundingClientRect();
    const left = Math.min(box.left + window.scrollX, window.scrollX + document.documentElement.clientWidth - 420);
    tip.style.left = Math.max(left, 4) + 'px';
    tip.style.top = (box.bottom + window.scrollY + 6) + 'px';
  }
  function hideTip() { tip.hidden = true; }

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

  for (const item of elements) {
    const g = item.g;
    g.addEventListener('mouseenter', function () { showTip(g); });
    g.addEventListener('mouseleave', function () { if (document.activeElement !== g) hideTip(); });
    g.addEventListener('focus', function () {
      if (item.t + item.d < view[0] || item.t > view[1]) {
        const span = view[1] - view[0];
        show(item.t - span / 2, item.t + span / 2);
      }
      showTip(g);
    });
    g.addEventListener('blur', hideTip);
    g.addEventListener('click', function () { if (!drag || !drag.moved) copy(g); });
  }

  window.addEventListener('resize', layout);
  window.addEventListener('beforeprint', fit);
  fit();
})();
