// The chart's lanes: where each lies, what it says when nothing is in it, and where its shapes and
// rows of labels lie (px from its top); the tracks, each a row of marks whose labels share rows and
// whose marks are gathered when they would collide; and how each lane draws its elements.
const LEFT = 70, RIGHT = 12, TOP = 22;
const GEOMETRY = {
  host: { y: TOP + 8, h: 100, empty: 'nothing in this run', call: { y: 22, h: 18 }, life: { y: 44, h: 6 },
          labels: [64, 78, 92] },
  bus: { y: TOP + 118, h: 144, empty: 'no DiSEqC transmission in this run',
         // Rows of transmissions, `step` apart: one handed over before the one before can be out is
         // drawn beneath it, as on a wire they would lie on top of each other.
         block: { y: 8, step: 24, h: 16, rows: 3 }, held: 18, gap: -3, badge: 12, labels: [88, 102, 116],
         note: 132 },
  remote: { y: TOP + 272, h: 104, empty: 'nothing in this run', band: { y: 24, h: 12 }, tick: { y: 20, h: 20 },
            key: { y: 22, h: 18 }, short: 24, polls: [50], keys: [13], command: { y: 60, h: 18, label: 73 },
            note: 96,
            // Keys gathered: a strip above the polls' band, which a key's diamond would cross.
            keysGathered: { y: 14, h: 7 } },
};
// The first difference from the recording crosses every lane, its label above them.
const ACROSS = { labels: [TOP + 12] };
const chartBottom = GEOMETRY.remote.y + GEOMETRY.remote.h;
const LANE_OF = { 'host-call': 'host', transmission: 'bus', poll: 'remote', 'idle-polls': 'remote', key: 'remote',
                  command: 'remote', difference: 'across' };

// Each track: its lane, the rows its labels may take (px from the chart's top), where a gathered mark
// of it lies (`band`), what it is called, and how far its marks reach beside their time (`reach`),
// which a gathered mark spans.
const TRACKS = {
  host: { lane: 'host', rows: offsets(GEOMETRY.host, GEOMETRY.host.labels), band: GEOMETRY.host.call,
          one: 'host call', many: 'host calls', reach: function (item) { return [item.x1, item.x2]; } },
  bus: { lane: 'bus', rows: offsets(GEOMETRY.bus, GEOMETRY.bus.labels), band: blockRows(GEOMETRY.bus.block),
         one: 'transmission', many: 'transmissions', reach: function (item) { return [item.x1, item.x2]; } },
  polls: { lane: 'remote', rows: offsets(GEOMETRY.remote, GEOMETRY.remote.polls), band: GEOMETRY.remote.band,
           one: 'poll', many: 'polls', counted: true, reach: function (item) { return [item.x1 - 1, item.x2]; } },
  keys: { lane: 'remote', rows: offsets(GEOMETRY.remote, GEOMETRY.remote.keys), band: GEOMETRY.remote.keysGathered,
          one: 'key', many: 'keys', reach: function (item) { return [item.x1 - 6, item.x1 + 6]; } },
  commands: { lane: 'remote', rows: offsets(GEOMETRY.remote, [GEOMETRY.remote.command.label]),
              // Boxed labels, each box 4 px wider than its label on either side, 2 px apart.
              band: GEOMETRY.remote.command, one: 'command', many: 'commands', boxed: true, gap: 10,
              reach: function (item) { return [item.x1, item.x1]; } },
  difference: { lane: 'across', rows: ACROSS.labels, band: { y: TOP - GEOMETRY.host.y, h: 0 }, one: 'difference',
                many: 'differences', reach: function (item) { return [item.x1, item.x1 + 1]; } },
};
const TRACK_OF = { 'host-call': 'host', transmission: 'bus', 'idle-polls': 'polls', poll: 'polls', key: 'keys',
                   command: 'commands', difference: 'difference' };
// Where a label starts beside its mark.
const LABEL_DX = { poll: 3, key: -6 };

function offsets(lane, rows) { return rows.map(function (row) { return lane.y + row; }); }
function blockRows(block) { return { y: block.y, h: (block.rows - 1) * block.step + block.h }; }

// How each lane draws its elements: the shapes an element has (`build`, once) and where they go in
// the view (`place`, on each change of it), from x1 to x2, with the label at `at` and `y`.
const DRAW = {
  host: {
    build: function (item) { item.shapes.body = item.before('rect', { class: 'shape' }); },
    place: function (item, x1, x2, at, y) {
      const lane = GEOMETRY.host;
      set(item.shapes.body, { x: x1, y: lane.y + lane.call.y, width: x2 - x1, height: lane.call.h });
      set(item.label, { x: at, y: y });
    },
  },
  bus: {
    ends: [],  // when the last transmission of each row is off the wire
    build: function (item) {
      // The first row whose last transmission is off the wire when this one is handed over (as the
      // writer marks one early, to a twentieth of a ms), the last row when none is.
      const ends = DRAW.bus.ends;
      let row = ends.findIndex(function (end) { return end <= item.t + 0.05; });
      if (row < 0) row = Math.min(ends.length, GEOMETRY.bus.block.rows - 1);
      ends[row] = Math.max(ends[row] === undefined ? -Infinity : ends[row], item.t + item.d);
      item.row = row;
      item.shapes.quiet = item.before('rect', { class: 'quiet' });
      item.shapes.body = item.before('rect', { class: 'shape' });
      if (item.held !== null) item.shapes.held = item.before('line', { class: 'held' });
      item.shapes.gap = item.before('line', { class: 'gap' });
      const badge = (item.has('repeat') ? 'R' : '') + (item.has('early') ? '!' : '') +
                    (item.has('failed') ? '\u2715' : '');
      if (badge) item.shapes.badge = make(item.g, 'text', { class: 'badge' }, badge);
    },
    place: function (item, x1, x2, at, y) {
      const lane = GEOMETRY.bus, s = item.shapes;
      const top = lane.y + lane.block.y + item.row * lane.block.step;
      const xq = x(item.t + Math.min(data.bus.quietMs, item.d));
      set(s.quiet, { x: x1, y: top, width: Math.max(xq - x1, 1), height: lane.block.h });
      set(s.body, { x: xq, y: top, width: Math.max(x2 - xq, 2), height: lane.block.h });
      if (s.held) {
        set(s.held, { x1: x1, x2: Math.max(x(item.t + item.held), x1 + 1), y1: top + lane.held, y2: top + lane.held });
      }
      const from = item.gapFrom === null ? x1 : x(item.gapFrom);
      set(s.gap, { x1: from, x2: x1, y1: top + lane.gap, y2: top + lane.gap });
      if (s.badge) set(s.badge, { x: x1 + 2, y: top + lane.badge });
      set(item.label, { x: at, y: y });
    },
  },
  remote: {
    build: function (item) {
      const shape = item.kind === 'key' ? 'path' : item.kind === 'poll' ? 'line' : 'rect';
      item.shapes.body = item.before(shape, { class: 'shape' });
      if (item.has('short')) item.shapes.mark = make(item.g, 'path', { class: 'mark' });
    },
    place: function (item, x1, x2, at, y) {
      const lane = GEOMETRY.remote, s = item.shapes;
      if (item.kind === 'idle-polls') {
        set(s.body, { x: x1, y: lane.y + lane.band.y, width: x2 - x1, height: lane.band.h });
      } else if (item.kind === 'poll') {
        set(s.body, { x1: x1, x2: x1, y1: lane.y + lane.tick.y, y2: lane.y + lane.tick.y + lane.tick.h });
      } else if (item.kind === 'key') {
        set(s.body, { d: 'M' + x1 + ' ' + (lane.y + lane.key.y) + 'l6 9l-6 9l-6 -9z' });
      } else {
        // The box goes where its label goes, even where the view cuts off the command's time.
        set(s.body, { x: at - 4, y: lane.y + lane.command.y, width: item.w + 8, height: lane.command.h });
      }
      if (s.mark) set(s.mark, { d: shortMark(x1) });
      set(item.label, { x: at, y: y });
    },
  },
  across: {
    build: function (item) { item.shapes.body = item.before('line', { class: 'shape' }); },
    place: function (item, x1, x2, at, y) {
      set(item.shapes.body, { x1: x1, x2: x1, y1: TOP, y2: chartBottom });
      set(item.label, { x: at, y: y });
    },
  },
};

// The yellow triangle of a poll answered short, beside the mark at x1.
function shortMark(x1) { return 'M' + (x1 + 9) + ' ' + (GEOMETRY.remote.y + GEOMETRY.remote.short) + 'l6 11h-12z'; }

function drawLanes() {
  lanesLayer.textContent = '';
  const w = width();
  for (const key in GEOMETRY) {
    const lane = GEOMETRY[key];
    make(lanesLayer, 'rect', { class: 'lane-bg', 'data-lane': key, x: 0, y: lane.y, width: w, height: lane.h });
    make(lanesLayer, 'text', { class: 'lane-name', x: 6, y: lane.y + 16 }, key);
    if (!sources.some(function (source) { return LANE_OF[source.kind] === key; })) {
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
