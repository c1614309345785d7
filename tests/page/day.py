"""The page of a key held all day (864,000 polls, a command handed over at nearly every one, kept in the
page as runs) in the browser: every line of the trace at its place in the chart's data; the whole day
on the axis and in the range shown, as h:mm:ss.mmm with the hours counted on past 24, never wrapped
nor cut; at the whole day's scale each mark drawn or gathered, each gathered mark counting what it
holds; a mark of each run from the middle of the day, zoomed in to as a user would, drawn with its own
line, which hovering shows and a click copies; and the page opening and staying responsive as the
hour's does (long_run.py), its size and times printed."""
import heapq

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import axis
import drawing
import expected
import labels
import long_run
import page_data

WIDTH = 1400


def places_of_kind(got, kind):
    """The lines of the chart's elements of one kind, a run's each with its time, in the order of
    their times."""
    def marks(start, element):
        stamp = page_data.STAMP.match(element['trace'])
        tenths, every = int(stamp.group(1)) * 10 + int(stamp.group(2)), round(element.get('every', 0) * 10)
        for n in range(element.get('times', 1)):
            line = element['trace'] if n == 0 else page_data.restamped(element['trace'], tenths + n * every)
            yield (element['t'] + n * element.get('every', 0), start + n), line
    runs = [marks(start, element) for start, element in zip(got.starts, got.elements) if element['kind'] == kind]
    return (line for _, line in heapq.merge(*runs))


def check_lines(name, fail, got, trace_path):
    """Each kind's elements, a run's marks one by one, are the trace's lines of that kind, in order;
    each element's label the one its line gives. Returns how many lines of each kind."""
    ours = {kind: places_of_kind(got, kind) for kind in expected.KINDS}
    counts = dict.fromkeys(expected.KINDS, 0)
    with open(trace_path, encoding='utf-8') as trace:
        for line in trace:
            line = line.rstrip('\n')
            kind = expected.kind_of(line)
            if kind is None:
                continue
            mine = next(ours[kind], None)
            if mine != line:
                fail(name, f'{kind} {counts[kind]}: the page has {mine!r}, the trace {line!r}')
                return counts
            counts[kind] += 1
    for kind, rest in ours.items():
        if next(rest, None) is not None:
            fail(name, f'the page has more of {kind} than the trace\'s {counts[kind]}')
    for element in got.elements:
        wanted = expected.elements([element['trace']], None)[element['kind']][0].label
        if wanted is not None and element['label'] != wanted:
            fail(name, f'{element["trace"]!r}: label {element["label"]!r}, expected {wanted!r}')
    return counts


def check_whole_day(browser, name, fail, got):
    """Fitted, the view holds the whole day: its last host call (the destruction at its end) is drawn
    where it lies, in the chart."""
    last = max((element for element in got.elements if element['kind'] == 'host-call'),
               key=lambda element: element['t'])
    drawn = browser.execute_script("""
        const e = Array.from(document.querySelectorAll('#elements [data-kind]')).find(
            e => e.getAttribute('data-trace') === arguments[0]);
        const chart = document.getElementById('chart');
        const box = n => { const b = n.getBoundingClientRect(); return [b.left, b.right]; };
        return e ? {shown: getComputedStyle(e).display !== 'none', shape: box(e.querySelector('.shape')),
                    chart: box(chart), end: parseFloat(chart.getAttribute('data-view-end'))} : null;""", last['trace'])
    if drawn is None or not drawn['shown'] or drawn['end'] < last['t'] or drawn['shape'][1] > drawn['chart'][1]:
        fail(name, f'the whole day fitted does not show its last element {last["trace"]!r}: {drawn}')


def check_run_mark(browser, name, fail, got, place):
    """A run's mark at `place`, brought out of its gathered mark by clicks as a user would: drawn with
    its own line, which hovering shows and a click copies."""
    want = got[place]['trace']
    read = browser.execute_script(drawing.READ, [place])[0]
    if not read['drawn'] or read['trace'] != want:
        fail(name, f'place {place} is not drawn as {want!r}: {read}')
        return
    element = browser.find_element(By.CSS_SELECTOR, f'#elements [data-place="{place}"]')
    ActionChains(browser).move_to_element(element.find_element(By.CSS_SELECTOR, '.shape')).perform()
    tip = browser.find_element(By.ID, 'tip')
    if not tip.is_displayed() or tip.get_attribute('textContent').split('\n')[0] != want:
        fail(name, f'hovering place {place} shows {tip.get_attribute("textContent")!r}')
    ActionChains(browser).click().perform()
    copied = browser.execute_async_script(
        'const done = arguments[0]; navigator.clipboard.readText().then(done, e => done("cannot read: " + e));')
    if copied != want:
        fail(name, f'clicking place {place} copied {copied!r}')
    if element.accessible_name != ' '.join(want.split()):
        fail(name, f'place {place} is named {element.accessible_name!r}')


def check_day(browser, name, path, trace_path, title, fail, open_page, seen):
    got = page_data.Places(page_data.read(path))
    counts = check_lines(name, fail, got, trace_path)
    print(f'{name}: {len(got)} places, {counts["key"]} keys and {counts["command"]} commands in '
          f'{len(got.elements)} elements, {len(got.runs())} of them runs')
    if got.runs():
        seen.add('run')
    opened = open_page(browser, name, path, title)
    browser.set_window_size(WIDTH, 1000)
    browser.find_element(By.ID, 'fit').click()
    axis.check_axis(browser, name, fail, True)
    check_whole_day(browser, name, fail, got)
    if labels.check_labels(browser, name, fail, f'{WIDTH} px', got, explore=False):
        seen.add('gathered')
    # Past the day's end, zoomed in with the wheel where the pointer is: the hours go on past 24.
    browser.execute_script("""const chart = document.getElementById('chart'), box = chart.getBoundingClientRect();
        for (let i = 0; i < 10; ++i) chart.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, bubbles: true,
            cancelable: true, clientX: box.right - 20, clientY: box.top + 200}));""")
    axis.check_axis(browser, name, fail, True)
    ticks = browser.execute_script("return Array.from(document.querySelectorAll('#axis text')).map(t => t.textContent)")
    if not any(axis.clock_ms(tick) > 24 * 3600000 for tick in ticks):
        fail(name, f'zoomed in past the day\'s end, the axis reads {ticks}')
    for start, element in got.runs():
        if element['times'] > 1000:
            check_run_mark(browser, name, fail, got, start + element['times'] // 2)
    browser.find_element(By.ID, 'fit').click()
    long_run.check_responsive(browser, name, fail, opened)
