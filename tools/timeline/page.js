// The timeline page's script: draws each element of the chart's data (written into the page beside
// it) from its time and duration, keeps the view (the range of ms shown) and lets the mouse and the
// keyboard zoom and pan it; shows an element's trace line on hover and focus and copies it on a
// click or Enter.
(function () {
  'use strict';
  const NS = 'http://www.w3.org/2000/svg';
  const data = JSON.parse(document.getElementById('timeline-data').textContent);
  const svg = document.getElementById('chart');
  const layer = document.getElementById('elements');
  const lanesLayer = document.getElementById('lanes');
  const axis = document.getElementById('axis');
  const tip = document.getElementById('tip');
  const range = document.getElementById('range');
  const LEFT = 70, RIGHT = 12, TOP = 22;
  // Each lane's place, what it says when nothing is in it, and where its shapes and rows of labels
  // lie, in px from its top.
  const GEOMETRY = {
    host: { y: TOP + 8, h: 70, empty: 'nothing in this run', call: { y: 22, h: 18 }, life: { y: 44, h: 6 },
            label: 64 },
    bus: { y: TOP + 88, h: 100, empty: 'no DiSEqC transmission in this run',
           // One handed over before the one before can be out is drawn beneath it (`below`): on a
           // wire they would lie on top of each other.
           block: { y: 8, below: 34, h: 22 }, held: 24, gap: -3, badge: 15, label: 74, note: 90 },
    remote: { y: TOP + 198, h: 100, empty: 'nothing in this run', tick: { y: 20, h: 20 }, band: { y: 24, h: 12 },
              polls: 50, key: { y: 22, label: 17 }, command: { y: 62, h: 18, label: 75 }, short: 24, note: 94 },
  };
  const LANE_OF = { 'host-call': 'host', transmission: 'bus', poll: 'remote', 'idle-polls': 'remote', key: 'remote',
                    command: 'remote', difference: 'across' };
  const bottom = GEOMETRY.remote.y + GEOMETRY.remote.h;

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

  // How each lane draws its elements: the shapes an element has (`build`, once) and where they and its
  // label go in the view (`place`, on each change of the view), from x1 to x2 on the screen.
  const DRAW = {
    host: {
      build: function (item) { item.shapes.body = item.before('rect', { class: 'shape' }); },
      place: function (item, x1, x2, rows) {
        const lane = GEOMETRY.host;
        set(item.shapes.body, { x: x1, y: lane.y + lane.call.y, width: x2 - x1, height: lane.call.h });
        placeLabel(item.label, x1, lane.y + lane.label, rows, 'host');
      },
    },
    bus: {
      build: function (item) {
        item.shapes.quiet = item.before('rect', { class: 'quiet' });
        item.shapes.body = item.before('rect', { class: 'shape' });
        if (item.held !== null) item.shapes.held = item.before('line', { class: 'held' });
        item.shapes.gap = item.before('line', { class: 'gap' });
        const badge = (item.has('repeat') ? 'R' : '') + (item.has('early') ? '!' : '') + (item.has('failed') ? '\u2715' : '');
        if (badge) item.shapes.badge = make(item.g, 'text', { class: 'badge' }, badge);
      },
      place: function (item, x1, x2, rows) {
        const lane = GEOMETRY.bus, s = item.shapes;
        const top = lane.y + (item.has('early') ? lane.block.below : lane.block.y);
        const xq = x(item.t + Math.min(data.bus.quietMs, item.d));
        set(s.quiet, { x: x1, y: top, width: Math.max(xq - x1, 1), height: lane.block.h });
        set(s.body, { x: xq, y: top, width: Math.max(x2 - xq, 2), height: lane.block.h });
        if (s.held) {
          set(s.held, { x1: x1, x2: Math.max(x(item.t + item.held), x1 + 1), y1: top + lane.held, y2: top + lane.held });
        }
        const from = item.gapFrom === null ? x1 : x(item.gapFrom);
        set(s.gap, { x1: from, x2: x1, y1: top + lane.gap, y2: top + lane.gap });
        if (s.badge) set(s.badge, { x: x1 + 2, y: top + lane.badge });
        placeLabel(item.label, x1, lane.y + lane.label, rows, 'bus');
        placeLabel(item.note, x1, lane.y + lane.note, rows, 'bus-note');
      },
    },
    remote: {
      build: function (item) {
        const shape = item.kind === 'key' ? 'path' : item.kind === 'poll' ? 'line' : 'rect';
        item.shapes.body = item.before(shape, { class: 'shape' });
        if (item.has('short')) item.shapes.mark = make(item.g, 'path', { class: 'mark' });
      },
      place: function (item, x1, x2, rows) {
        const lane = GEOMETRY.remote, s = item.shapes;
        if (item.kind === 'idle-polls') {
          set(s.body, { x: x1, y: lane.y + lane.band.y, width: x2 - x1, height: lane.band.h });
          placeLabel(item.label, x1, lane.y + lane.polls, rows, 'idle');
        } else if (item.kind === 'poll') {
          set(s.body, { x1: x1, x2: x1, y1: lane.y + lane.tick.y, y2: lane.y + lane.tick.y + lane.tick.h });
          placeLabel(item.label, x1 + 3, lane.y + lane.polls, rows, 'idle');
        } else if (item.kind === 'key') {
          set(s.body, { d: 'M' + x1 + ' ' + (lane.y + lane.key.y) + 'l6 9l-6 9l-6 -9z' });
          // Above the mark, so that the marks of the polls after it never cover it.
          placeLabel(item.label, x1 - 6, lane.y + lane.key.label, rows, 'key');
        } else {
          const w = item.label.getComputedTextLength() + 8;
          set(s.body, { x: x1 - 4, y: lane.y + lane.command.y, width: w, height: lane.command.h });
          placeLabel(item.label, x1, lane.y + lane.command.label, rows, 'command');
          item.label.style.display = '';
        }
        if (s.mark) set(s.mark, { d: 'M' + (x1 + 9) + ' ' + (lane.y + lane.short) + 'l6 11h-12z' });
        if (item.kind === 'key' && item.note) placeLabel(item.note, x1 + 8, lane.y + lane.note, rows, 'key-note');
        if (item.kind !== 'key' && item.note) placeLabel(item.note, x1, lane.y + lane.note, rows, 'note');
      },
    },
    // The first difference from the recording: a line across every lane.
    across: {
      build: function (item) { item.shapes.body = item.before('line', { class: 'shape' }); },
      place: function (item, x1, x2, rows) {
        set(item.shapes.body, { x1: x1, x2: x1, y1: TOP, y2: bottom });
        placeLabel(item.label, x1 + 3, TOP + 12, rows, 'difference');
      },
    },
  };

  const elements = data.elements.map(function (element) {
    const g = make(layer, 'g', { class: ['el', element.kind].concat(element.marks || []).join(' '),
                                 'data-kind': element.kind, 'data-trace': element.trace });
    const label = make(g, 'text', { class: 'label' }, element.label);
    const note = element.note !== undefined ? make(g, 'text', { class: 'note' }, element.note) : null;
    const item = { g: g, kind: element.kind, t: element.t, d: element.d,
                   held: element.held !== undefined ? element.held : null,
                   gapFrom: element.gapFrom !== undefined ? element.gapFrom : null,
                   label: label, note: note, shapes: {}, draw: DRAW[LANE_OF[element.kind]],
                   has: function (mark) { return (element.marks || []).indexOf(mark) >= 0; },
                   before: function (name, attributes) {
                     const node = make(g, name, attributes);
                     g.insertBefore(node, label);
                     return node;
                   } };
    g.setAttribute('tabindex', '0');
    g.setAttribute('role', 'button');
    g.setAttribute('aria-label', element.trace);
    item.draw.build(item);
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
    for (const key in GEOMETRY) {
      const lane = GEOMETRY[key];
      make(lanesLayer, 'rect', { class: 'lane-bg', x: 0, y: lane.y, width: w, height: lane.h });
      make(lanesLayer, 'text', { class: 'lane-name', x: 6, y: lane.y + 16 }, key);
      if (!elements.some(function (item) { return LANE_OF[item.kind] === key; })) {
        make(lanesLayer, 'text', { class: 'lane-empty', x: LEFT + 8, y: lane.y + lane.h / 2 + 4 }, lane.empty);
      }
    }
    if (data.life) {
      const host = GEOMETRY.host;
      const x1 = Math.max(LEFT, x(data.life.from));
      const x2 = Math.min(w - RIGHT, x(data.life.to === null ? full[1] : data.life.to));
      if (x2 > x1) {
        make(lanesLayer, 'rect', { class: 'life', x: x1, y: host.y + host.life.y, width: x2 - x1, height: host.life.h });
      }
    }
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
      const x1 = x(item.t), x2 = Math.max(x(item.t + item.d), x1 + 2);
      const hidden = x2 < LEFT - 40 || x1 > w - RIGHT;
      item.g.style.display = hidden ? 'none' : '';
      item.draw.place(item, x1, x2, rows);
    }
    svg.setAttribute('data-view-start', view[0].toFixed(2));
    svg.setAttribute('data-view-end', view[1].toFixed(2));
    range.textContent = 'showing ' + view[0].toFixed(1) + ' ms to ' + view[1].toFixed(1) + ' ms';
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
