#!/usr/bin/env python3
"""Opens a timeline page in Debian's Chromium, headless at 1400 x 1000 px, as the page test does, and
prints its size, the time to its load event (its script has then drawn the whole run) and the median
and slowest of the page test's 33 steps of zoom and pan, each to the frame after it. A page that has
not opened within LIMIT seconds is said so, and the browser ended.

Usage: bench/open_page.py PAGE [LIMIT_S]"""
import os
import statistics
import sys
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'page'))
import long_run  # noqa: E402  (the steps, as the page test takes them)


def main():
    path, limit = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 300
    options = webdriver.ChromeOptions()
    for argument in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1400,1000', '--no-first-run']:
        options.add_argument(argument)
    options.binary_location = '/usr/bin/chromium'
    browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    browser.set_page_load_timeout(limit)
    browser.set_script_timeout(limit)
    size = os.path.getsize(path)
    started = time.monotonic()
    try:
        browser.get('file://' + os.path.abspath(path))
        opened = browser.execute_script(
            "const n = performance.getEntriesByType('navigation')[0]; return n.loadEventEnd - n.startTime;")
        steps = [browser.execute_async_script(long_run.STEP, action, argument) for action, argument in long_run.STEPS]
        print(f'{path}: {size} bytes, opened in {opened:.0f} ms; {len(steps)} steps of zoom and pan: median '
              f'{statistics.median(steps):.0f} ms, slowest {max(steps):.0f} ms')
    except TimeoutException:
        print(f'{path}: {size} bytes, not opened after {time.monotonic() - started:.0f} s')
    finally:
        browser.quit()


if __name__ == '__main__':
    main()
