// The time axis: its ticks at round steps, labelled in ms for a run of up to a minute and as
// h:mm:ss.mmm for a longer one, where a count of ms no longer tells a reader where in the run they are.
const LONG_RUN_MS = 60000;
// Steps of a long run's axis from a second up, as a clock counts them.
const CLOCK_STEPS = [1000, 2000, 5000, 10000, 15000, 30000, 60000, 120000, 300000, 600000, 900000, 1800000, 3600000];

// `ms` as h:mm:ss.mmm, with `extra` more digits below the ms.
function clockTime(ms, extra) {
  const scale = Math.pow(10, extra);
  let rest = Math.round(Math.abs(ms) * scale);
  const part = function (unit) {
    const count = Math.floor(rest / (unit * scale));
    rest -= count * unit * scale;
    return count;
  };
  const hours = part(3600000), minutes = part(60000), seconds = part(1000);
  const pad = function (value, digits) { return String(value).padStart(digits, '0'); };
  return (ms < 0 ? '-' : '') + hours + ':' + pad(minutes, 2) + ':' + pad(seconds, 2) + '.' + pad(rest, 3 + extra);
}

// A time as the axis of this run shows it, with the digits a step of `step` ms needs.
function timeText(ms, step) {
  const extra = step < 1 ? Math.ceil(-Math.log10(step) - 1e-9) : 0;
  if (Math.abs(ms) < step / 1000) ms = 0;  // a tick at the start of the run, not a hair before it
  if (longRun) return clockTime(ms, extra);
  return ms.toFixed(extra) + ' ms';
}

// A round step for the span shown, about one tick per 110 px.
function step(span) {
  const rough = span / Math.max(2, Math.floor((width() - LEFT) / 110));
  if (longRun && rough > 500) {
    for (const s of CLOCK_STEPS) if (s >= rough) return s;
    return Math.ceil(rough / 3600000) * 3600000;
  }
  const power = Math.pow(10, Math.floor(Math.log10(rough)));
  for (const m of [1, 2, 5, 10]) if (m * power >= rough) return m * power;
  return 10 * power;
}

function drawAxis() {
  axis.textContent = '';
  axis.setAttribute('class', 'axis');
  const s = step(view[1] - view[0]);
  // Room for a label before the chart's right edge.
  const room = longRun ? 80 : 60;
  for (let t = Math.ceil(view[0] / s) * s; t <= view[1]; t += s) {
    const at = x(t);
    make(axis, 'line', { x1: at, x2: at, y1: TOP - 4, y2: chartBottom });
    if (at + room < width()) make(axis, 'text', { x: at + 2, y: TOP - 8 }, timeText(t, s));
  }
}

// The range shown, for the toolbar: to a tenth of a ms (a long run's to the ms, until the range is
// narrower than 10 ms).
function rangeText() {
  if (longRun) {
    const extra = view[1] - view[0] < 10 ? 1 : 0;
    return 'showing ' + clockTime(view[0], extra) + ' to ' + clockTime(view[1], extra);
  }
  const tenth = function (ms) { return (Math.abs(ms) < 0.05 ? 0 : ms).toFixed(1); };
  return 'showing ' + tenth(view[0]) + ' ms to ' + tenth(view[1]) + ' ms';
}
