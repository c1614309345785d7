"""The page of an hour's run stays responsive: each step of zooming and panning, from the whole hour
down to a few ms and back, timed from the user's action to the next frame the browser draws. The
figures are printed; the limits are generous ones (BENCHMARKS.md states them), so that only a page
that has become unusable fails, not a busy machine."""
import statistics

OPEN_LIMIT_MS = 10000
STEP_LIMIT_MS = 2000

# One action as a user makes it, and the time until the frame after it.
STEP = """
const done = arguments[arguments.length - 1];
const chart = document.getElementById('chart');
const act = {
  key: k => document.dispatchEvent(new KeyboardEvent('keydown', {key: k, bubbles: true})),
  wheel: d => chart.dispatchEvent(new WheelEvent('wheel', {deltaY: d, clientX: 700, clientY: 300, bubbles: true,
                                                           cancelable: true})),
  drag: dx => {
    chart.dispatchEvent(new PointerEvent('pointerdown', {clientX: 700, bubbles: true}));
    window.dispatchEvent(new PointerEvent('pointermove', {clientX: 700 + dx}));
    window.dispatchEvent(new PointerEvent('pointerup', {}));
  },
};
const start = performance.now();
act[arguments[0]](arguments[1]);
requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - start)));"""

STEPS = ([('key', '0')] + [('key', '+')] * 12 + [('key', 'ArrowRight')] * 3 + [('drag', -200), ('drag', 300)] +
         [('wheel', 100)] * 6 + [('key', 'ArrowLeft')] * 2 + [('key', '-')] * 6 + [('key', '0')])


def check_responsive(browser, name, fail, opened_ms):
    """Opens in time, then zooms and pans within the limits; prints the figures."""
    times = [browser.execute_async_script(STEP, action, argument) for action, argument in STEPS]
    slowest = max(times)
    print(f'{name}: opened in {opened_ms:.0f} ms; {len(times)} steps of zoom and pan, each to its next frame: '
          f'median {statistics.median(times):.0f} ms, slowest {slowest:.0f} ms '
          f'(limits: open {OPEN_LIMIT_MS} ms, a step {STEP_LIMIT_MS} ms)')
    if opened_ms > OPEN_LIMIT_MS:
        fail(name, f'opened in {opened_ms:.0f} ms, more than {OPEN_LIMIT_MS} ms')
    if slowest > STEP_LIMIT_MS:
        fail(name, f'a step of zoom or pan took {slowest:.0f} ms, more than {STEP_LIMIT_MS} ms')
