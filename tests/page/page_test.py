#!/usr/bin/env python3
"""The timeline pages in a real browser: Debian's Chromium, headless, driven by chromium-driver.

Each scenario given is run through the simulator with --timeline; the page is opened with the network
off and checked against the trace the same run printed: the count and trace line of each kind of
element, the labels and command names, the trace line shown on hover, copied by a click and given as
the accessible name, that zooming and panning change the range shown, and that the page asked for
nothing but itself. A screenshot of each
is kept beside the pages, and each page's size and time to open are printed.

Usage: page_test.py SIMULATOR OUTPUT_FOLDER [--check] SCENARIO... ([--check] applies to the files after it)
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

LINE = re.compile(r'^\[\s*[\d.]+ ms\] (\S+)\s+(.*)$')
HOST_CALL = re.compile(r'^(BdaExt_GetOfflineInfo|BdaExt_CreateInstance2|GetInfo|SendDiSEqC|BdaExt_DestroyInstance) -> ')
TRANSMISSION = re.compile(r' Set \S+:TUNEREXT_DISEQC | DeviceControl KSPROPSETID_FilterDiSEqC ')
POLL = re.compile(r' Get \S+:TUNEREXT_REMOTE_CODE| DeviceControl KSPROPSETID_FilterRemote ')
KINDS = ['host-call', 'transmission', 'poll', 'idle-polls', 'key', 'command', 'difference']
failures = []


def fail(page, what):
    failures.append(f'{page}: {what}')
    print(f'FAIL: {page}: {what}')


def expected_elements(trace_lines, difference):
    """Each kind's trace lines, in order, and each one's label, read from the text trace alone."""
    want = {kind: [] for kind in KINDS}
    for line in trace_lines:
        match = LINE.match(line)
        if not match:
            continue
        source, text = match.groups()
        if source == 'host' and HOST_CALL.match(text):
            want['host-call'].append((line, None))
        elif source == 'driver' and TRANSMISSION.search(' ' + text):
            want['transmission'].append((line, text.split('  ', 1)[1]))
        elif source == 'driver' and POLL.search(' ' + text):
            folded = re.search(r' \(x(\d+)\)$', text)
            # A short poll's mark stands between its code and its result.
            code = re.search(r' -> (0x[0-9A-F]{8})(?: \(\d+ of \d+ bytes returned\))? S_OK', text)
            if ' -> no key ' in text:
                count = int(folded.group(1)) if folded else 1
                want['idle-polls'].append((line, f'{count} idle poll' + ('' if count == 1 else 's')))
            elif code:
                value = int(code.group(1), 16)
                label = 'held' if value == 0x10000 and 'TunerExt' in text else (
                    f'0x{value:02X}' if value <= 0xFF else f'0x{value:X}')
                want['key'].append((line, label))
            else:
                want['poll'].append((line, None))
        elif source == 'plugin' and text.startswith('OnCommand "'):
            want['command'].append((line, text[len('OnCommand "'):-1]))
    if difference:
        want['difference'].append((difference, 'first difference'))
    return want


def open_browser(offline_namespace):
    options = webdriver.ChromeOptions()
    for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1400,1000',
                     '--disable-background-networking', '--no-first-run']:
        options.add_argument(argument)
    options.binary_location = '/usr/bin/chromium'
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
    browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    # Offline as the browser sees it, on top of the network namespace without a network, if there is one.
    browser.set_network_conditions(offline=True, latency=0, download_throughput=0, upload_throughput=0)
    # The test reads back what a click copied.
    browser.execute_cdp_cmd('Browser.grantPermissions', {'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
    print('network: ' + ('none (a namespace of its own) and ' if offline_namespace else '') + 'offline emulation')
    return browser


def view(browser):
    svg = browser.find_element(By.ID, 'chart')
    return float(svg.get_attribute('data-view-start')), float(svg.get_attribute('data-view-end'))


def check_page(browser, name, path, want, title):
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

    got = browser.execute_script("""
        return Array.from(document.querySelectorAll('[data-kind]')).map(e => ({
            kind: e.getAttribute('data-kind'), trace: e.getAttribute('data-trace'),
            label: e.querySelector('.label') ? e.querySelector('.label').textContent : null,
            tabindex: e.getAttribute('tabindex'), inChart: e.closest('#elements') !== null}));""")
    for kind in KINDS:
        mine = [element for element in got if element['kind'] == kind]
        lines = [line for line, _ in want[kind]]
        if [element['trace'] for element in mine] != lines:
            pairs = [(element['trace'], line) for element, line in zip(mine, lines) if element['trace'] != line]
            fail(name, f'{kind}: {len(mine)} elements, the trace has {len(lines)}; first differing: '
                       f'{pairs[0] if pairs else "none"}')
            continue
        for element, (line, label) in zip(mine, want[kind]):
            if label is not None and element['label'] != label:
                fail(name, f'{kind} {line!r}: label {element["label"]!r}, expected {label!r}')
    for element in got:
        if element['kind'] not in KINDS or not element['inChart'] or element['tabindex'] != '0':
            fail(name, f'element {element} is not a drawn element that Tab reaches')

    # Hovering an element shows its line; focusing it gives the line as its accessible name.
    for kind in KINDS:
        browser.find_element(By.ID, 'fit').click()
        # The first of the kind that no other element covers where the pointer goes.
        element = browser.execute_script("""
            for (const e of document.querySelectorAll('#elements [data-kind="' + arguments[0] + '"]')) {
              const box = e.querySelector('.shape').getBoundingClientRect();
              const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
              if (top && top.closest('[data-kind]') === e) return e;
            }
            return null;""", kind)
        if element is None:
            if want[kind]:
                fail(name, f'every {kind} lies under another element')
            continue
        line = element.get_attribute('data-trace')
        ActionChains(browser).move_to_element(element.find_element(By.CSS_SELECTOR, '.shape')).perform()
        tip = browser.find_element(By.ID, 'tip')
        if not tip.is_displayed() or tip.get_attribute('textContent') != line:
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


def main():
    simulator, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    runs = []
    check = False
    for argument in sys.argv[3:]:
        if argument == '--check':
            check = True
            continue
        runs.append((argument, check))
    browser = open_browser(os.environ.get('BDAEXT_PAGE_NETNS') == '1')
    try:
        for scenario, checked in runs:
            # The folder in the name too: an example and a recording may share theirs.
            folder = os.path.basename(os.path.dirname(os.path.abspath(scenario)))
            name = folder + '-' + os.path.splitext(os.path.basename(scenario))[0]
            page = os.path.join(out, name + '.html')
            command = [simulator, '--timeline', page] + (['--check'] if checked else []) + [scenario]
            run = subprocess.run(command, capture_output=True, text=True)
            if run.returncode not in (0, 4):
                fail(name, f'{" ".join(command)} exited {run.returncode}: {run.stderr}')
                continue
            difference = run.stderr.strip() if run.returncode == 4 else None
            lines = run.stdout.splitlines()
            title = lines[0][2:] if lines and lines[0].startswith('# ') else scenario
            check_page(browser, name, page, expected_elements(lines, difference), title)
    finally:
        browser.quit()
    if failures:
        print(f'{len(failures)} failures')
        return 1
    print(f'{len(runs)} pages as their traces say')
    return 0


if __name__ == '__main__':
    sys.exit(main())
