#!/usr/bin/env python3
"""The timeline pages in a real browser: Debian's Chromium, headless, driven by chromium-driver.

Each scenario given is run through the simulator with --timeline; the page is opened with the network
off and checked against the trace the same run printed: the count, trace line, label and marks of each
kind of element (a run's marks each in its place) and the lane it is drawn in (expected.py,
page_data.py, drawing.py); every label shown or reached from its gathered mark, at the default width
and at 1280 px (labels.py); the trace line shown on hover, copied by a click and given as the
accessible name; zooming and panning; the legend holding every look the chart draws, the summary
whole, the axis's times (axis.py); the trace beneath the chart, a run's lines folded; that the page
asked for nothing but itself; with --hour, that an hour's page opens and
stays responsive (long_run.py); with --day, a day's page (day.py); and with --as-marks, a page's runs
drawn as their marks (as_marks.py). A screenshot of each is kept
beside the pages, and each page's size and time to open are printed.

Usage: page_test.py SIMULATOR OUTPUT_FOLDER [--shows MARK,...] [--hour MAKE_RECORDING] [--day SCENARIO]
       [--as-marks SCENARIO] [--check] SCENARIO...
       ([--check] applies to the files after it; --shows names what the pages must show between them:
       "KIND MARK" as the trace marks it, "KIND short ROAD", "command box", "left edge", "gathered",
       "run"; --day: a scenario whose page is a day's, day.py; --as-marks: one whose runs are drawn as
       their marks written out would be, as_marks.py)
"""
import json
import os
import re
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import as_marks
import axis
import day
import drawing
import expected
import labels
import long_run
import page_data

WIDTHS = (1400, 1280)  # the default window's width, and a common laptop's
failures = []

# Under ctest's 300 s for the whole test.
SCRIPT_LIMIT_S = 240


def fail(page, what):
    failures.append(f'{page}: {what}')
    print(f'FAIL: {page}: {what}')


def open_browser(offline_namespace):
    options = webdriver.ChromeOptions()
    for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', f'--window-size={WIDTHS[0]},1000',
                     '--disable-background-networking', '--no-first-run']:
        options.add_argument(argument)
    options.binary_location = '/usr/bin/chromium'
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
    browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    # A script's verdict is what it returns, not how long a busy machine took to run it: the hour's
    # page explores thousands of elements, which took over Selenium's 30 s default at a load of 30.
    # ctest's own limit on the test still ends a page that hangs.
    browser.set_script_timeout(SCRIPT_LIMIT_S)
    browser.set_page_load_timeout(SCRIPT_LIMIT_S)
    # Offline as the browser sees it, on top of the network namespace without a network, if there is one.
    browser.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
    # The test reads back what a click copied.
    browser.execute_cdp_cmd('Browser.grantPermissions', {'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
    print('network: ' + ('none (a namespace of its own) and ' if offline_namespace else '') + 'offline emulation')
    return browser


def view(browser):
    svg = browser.find_element(By.ID, 'chart')
    return float(svg.get_attribute('data-view-start')), float(svg.get_attribute('data-view-end'))


def open_page(browser, name, path, title):
    """Opens the page and says how long it took: it asks for nothing but itself, its script reports
    no error, and its title is `title`."""
    url = 'file://' + os.path.abspath(path)
    browser.get_log('performance')  # what came before this page
    browser.get(url)
    opened = browser.execute_script(
        "const n = performance.getEntriesByType('navigation')[0]; return n.loadEventEnd - n.startTime;")
    print(f'{name}: {os.path.getsize(path)} bytes, opened in {opened:.0f} ms')

    # Nothing but the page itself was asked for, and nothing went wrong in its script.
    for entry in browser.get_log('performance'):
        message = json.loads(entry['message'])['message']
        if message['method'] == 'Network.requestWillBeSent':
            asked = message['params']['request']['url']
            if asked != url and not asked.startswith('data:'):
                fail(name, f'the page asked for {asked}')
    for entry in browser.get_log('browser'):
        if entry['level'] == 'SEVERE':
            fail(name, f'the browser said: {entry["message"]}')
    if browser.title != title:
        fail(name, f'title {browser.title!r}, expected {title!r}')
    return opened


def check_page(browser, name, path, lines, want, title, seen, long_page):
    started = time.monotonic()
    opened = open_page(browser, name, path, title)
    # The trace beneath the chart: the run's, each run's lines folded to its first and last.
    shown = browser.execute_script("return document.querySelector('#trace pre').textContent").split('\n')
    for problem in expected.trace_problems(shown[:-1] if shown[-1] == '' else shown, lines):
        fail(name, problem)

    # The chart's elements by place, a run's marks each in its own: against the trace, kind by kind.
    got = page_data.Places(page_data.read(path))
    indices = {kind: [] for kind in expected.KINDS}
    for element in got:
        indices.setdefault(element['kind'], []).append((element['t'], element['place']))
    # In the order of their times, as the trace has them: runs of one kind may lie among each other.
    indices = {kind: [place for _, place in sorted(places)] for kind, places in indices.items()}
    for kind in expected.KINDS:
        mine = [got[i] for i in indices[kind]]
        lines = [element.line for element in want[kind]]
        if [element['trace'] for element in mine] != lines:
            pairs = [(element['trace'], line) for element, line in zip(mine, lines) if element['trace'] != line]
            fail(name, f'{kind}: {len(mine)} elements, the trace has {len(lines)}; first differing: '
                       f'{pairs[0] if pairs else "none"}')
            indices[kind] = []
            continue
        for element, wanted in zip(mine, want[kind]):
            if wanted.label is not None and element['label'] != wanted.label:
                fail(name, f'{kind} {wanted.line!r}: label {element["label"]!r}, expected {wanted.label!r}')
    if got.runs():
        seen.add('run')
    drawing.check_drawn_elements(browser, name, fail, got)

    # The whole run at each width: every label shown or reached; what the chart draws, in the legend.
    for width in WIDTHS:
        browser.set_window_size(width, 1000)
        browser.find_element(By.ID, 'fit').click()
        if labels.check_labels(browser, name, fail, f'{width} px', got):
            seen.add('gathered')
        drawing.check_legend(browser, name, fail)
        drawing.check_summary(browser, name, fail)
        axis.check_axis(browser, name, fail, long_page)
    check_print(browser, name, got)
    browser.set_window_size(WIDTHS[0], 1000)
    # Zoomed out past the whole run, where more is gathered: each gathered mark's count, label and marks.
    browser.find_element(By.ID, 'fit').click()
    browser.find_element(By.ID, 'zoom-out').click()
    browser.find_element(By.ID, 'zoom-out').click()
    if labels.check_labels(browser, name, fail, 'a quarter of the scale', got, explore=False):
        seen.add('gathered')
    browser.find_element(By.ID, 'fit').click()
    if long_page:
        long_run.check_responsive(browser, name, fail, opened)
    # An hour's elements are many: the first 40 of each kind read, as bringing each out of its gathered
    # mark takes some 30 ms; the shorter runs' pages have every mark, and have each read.
    drawing.check_marks(browser, name, fail, want, indices, seen, 40 if long_page else 10 ** 9)
    drawing.check_drawn_elements(browser, name, fail, got)
    # Zoomed in, as the marks were read: what the chart draws there, in the legend too.
    drawing.check_legend(browser, name, fail)
    axis.check_axis(browser, name, fail, long_page)
    if drawing.check_command_box(browser, name, fail):
        seen.add('command box')
    if drawing.check_left_edge(browser, name, fail):
        seen.add('left edge')

    # Hovering an element shows its line (and its note, for one with a note); focusing it gives the
    # line as its accessible name.
    hovered = dict(indices, noted=[element['place'] for element in got if element['noted']],
                   run=[element['place'] for element in got if element['n'] > 0])
    for kind in hovered:
        browser.find_element(By.ID, 'fit').click()
        # The first of the kind that can be drawn, and that no other element covers where the pointer goes.
        element = None
        for index in hovered[kind][:20]:
            if not browser.execute_script(drawing.READ, [index])[0]['drawn']:
                continue
            element = browser.execute_script("""
                const e = document.querySelector('#elements [data-place="' + arguments[0] + '"]');
                const box = e.querySelector('.shape').getBoundingClientRect();
                const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
                return top && top.closest('[data-kind]') === e ? e : null;""", index)
            if element is not None:
                break
        if element is None:
            if hovered[kind]:
                fail(name, f'every {kind} drawn lies under another element')
            continue
        line = element.get_attribute('data-trace')
        note = element.find_elements(By.CSS_SELECTOR, '.note')
        ActionChains(browser).move_to_element(element.find_element(By.CSS_SELECTOR, '.shape')).perform()
        tip = browser.find_element(By.ID, 'tip')
        # The line, and beneath it the note, which the chart shows only where it has room.
        shows = line + ('\n' + note[0].get_attribute('textContent') if note else '')
        if not tip.is_displayed() or tip.get_attribute('textContent') != shows:
            fail(name, f'hovering a {kind} shows {tip.get_attribute("textContent")!r}')
        # A click copies the line.
        ActionChains(browser).click().perform()
        copied = browser.execute_async_script(
            'const done = arguments[0]; navigator.clipboard.readText().then(done, e => done("cannot read: " + e));')
        if copied != line:
            fail(name, f'clicking a {kind} copied {copied!r}')
        # An accessible name is the line with its runs of spaces as one, as names are computed.
        if element.accessible_name != ' '.join(line.split()):
            fail(name, f'a {kind} is named {element.accessible_name!r} for its assistive technology')

    # Zooming in narrows the range shown, out widens it, and the button fits the whole run again.
    browser.find_element(By.ID, 'fit').click()
    whole = view(browser)
    browser.find_element(By.TAG_NAME, 'body').send_keys('+')
    zoomed = view(browser)
    if not zoomed[1] - zoomed[0] < (whole[1] - whole[0]) * 0.6:
        fail(name, f'"+" showed {zoomed} of {whole}')
    browser.find_element(By.ID, 'zoom-out').click()
    browser.find_element(By.ID, 'zoom-out').click()
    if not view(browser)[1] - view(browser)[0] > whole[1] - whole[0]:
        fail(name, 'zooming out did not widen the range')
    browser.execute_script("""document.getElementById('chart').dispatchEvent(new WheelEvent('wheel',
        {deltaY: -100, clientX: 700, clientY: 300, bubbles: true, cancelable: true}));""")
    browser.find_element(By.ID, 'fit').click()
    if view(browser) != whole:
        fail(name, f'fit showed {view(browser)}, the whole run is {whole}')
    browser.find_element(By.TAG_NAME, 'body').send_keys(Keys.ARROW_RIGHT)
    panned = view(browser)
    if not panned[0] > whole[0]:
        fail(name, f'the right arrow did not pan: {panned}')
    browser.find_element(By.ID, 'fit').click()
    browser.save_screenshot(os.path.splitext(path)[0] + '.png')
    print(f'{name}: checked in {time.monotonic() - started:.1f} s')


def check_print(browser, name, got):
    """On paper: the chart laid out at the screen's width and scaled to the paper's (800 px here), every
    label in it or in its gathered mark, none past the edge; the screen's chart back after printing."""
    browser.set_window_size(WIDTHS[0], 1000)
    browser.execute_script("window.dispatchEvent(new Event('beforeprint'))")
    browser.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': 'print'})
    browser.set_window_size(800, 1000)
    labels.check_labels(browser, name, fail, 'paper', got, explore=False)
    browser.execute_cdp_cmd('Emulation.setEmulatedMedia', {'media': ''})
    browser.execute_script("window.dispatchEvent(new Event('afterprint'))")
    if browser.execute_script("return document.getElementById('chart').hasAttribute('viewBox')"):
        fail(name, 'the chart stays scaled for paper after printing')


def title_of(scenario):
    """The page's title: the scenario's description as the page shows it, or its path."""
    with open(scenario, encoding='utf-8') as file:
        text = re.sub(r'^\s*//.*$', '', file.read(), flags=re.M)
    description = json.loads(text).get('description', '')
    return expected.shown(description) if description else scenario


def hour_recording(make_recording, out):
    """An hour of a pin-road tuner, 1000 key presses and 100 DiSEqC commands, as the benchmarks make it."""
    path = os.path.join(out, 'hour.json')
    with open(path, 'w', encoding='utf-8') as file:
        subprocess.run([sys.executable, make_recording, '3600', '1000', '100'], stdout=file, check=True)
    # As a user names it, from where the test runs: the page's verdict shows it.
    return os.path.relpath(path)


def main():
    simulator, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    runs = []
    check = False
    shows = set()
    arguments = iter(sys.argv[3:])
    for argument in arguments:
        if argument == '--check':
            check = True
        elif argument == '--shows':
            shows = set(next(arguments).split(','))
        elif argument == '--hour':
            runs.append((hour_recording(next(arguments), out), True, False))
        elif argument == '--day':
            runs.append((next(arguments), False, 'day'))
        elif argument == '--as-marks':
            runs.append((next(arguments), False, 'as marks'))
        else:
            runs.append((argument, check, None))
    browser = open_browser(os.environ.get('BDAEXT_PAGE_NETNS') == '1')
    seen = set()
    try:
        for scenario, checked, mode in runs:
            # The folder in the name too: an example and a recording may share theirs.
            folder = os.path.basename(os.path.dirname(os.path.abspath(scenario)))
            name = folder + '-' + os.path.splitext(os.path.basename(scenario))[0]
            page = os.path.join(out, name + '.html')
            command = [simulator, '--timeline', page] + (['--check'] if checked else []) + [scenario]
            if mode == 'as marks':
                run = subprocess.run(command, capture_output=True, text=True)
                if run.returncode != 0:
                    fail(name, f'{" ".join(command)} exited {run.returncode}: {run.stderr}')
                    continue
                open_page(browser, name, page, title_of(scenario))
                as_marks.check_as_marks(browser, name, page, fail, seen)
                continue
            if mode == 'day':
                # A day's trace is read from a file as it goes, not held.
                trace = os.path.join(out, name + '.trace')
                with open(trace, 'w', encoding='utf-8') as file:
                    run = subprocess.run(command, stdout=file, stderr=subprocess.PIPE, text=True)
                if run.returncode != 0:
                    fail(name, f'{" ".join(command)} exited {run.returncode}: {run.stderr}')
                    continue
                day.check_day(browser, name, page, trace, title_of(scenario), fail, open_page, seen)
                continue
            run = subprocess.run(command, capture_output=True, text=True)
            if run.returncode not in (0, 4):
                fail(name, f'{" ".join(command)} exited {run.returncode}: {run.stderr}')
                continue
            difference = run.stderr.strip() if run.returncode == 4 else None
            lines = run.stdout.splitlines()
            long_page = any(float(m.group(1)) > 60000 for m in map(expected.TIME.match, lines) if m)
            check_page(browser, name, page, lines, expected.elements(lines, difference), title_of(scenario), seen,
                       long_page)
    finally:
        browser.quit()
    for mark in sorted(shows - seen):
        fail('the pages', f'none showed {mark}')
    if failures:
        print(f'{len(failures)} failures')
        return 1
    print(f'{len(runs)} pages as their traces say')
    return 0


if __name__ == '__main__':
    sys.exit(main())
