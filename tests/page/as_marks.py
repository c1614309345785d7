"""A run drawn as the marks it stands for: the page of a key held for minutes, its polls and commands
kept as runs, against the same page with each run written out as its marks, one element each (as the
page held them before runs were kept). At each view of the hour's steps of zoom and pan (long_run.py)
both draw the same: each gathered mark with its label where it stands and what it holds, and each
element drawn alone with its label and note where they stand."""
import json
import os

import long_run
import page_data

# What the view draws: each gathered mark and each element drawn alone, by place.
DRAWN = """
const label = e => e.querySelector('.label');
const note = e => e.querySelector('.note') && getComputedStyle(e.querySelector('.note')).display !== 'none' ?
    e.querySelector('.note').getAttribute('x') + ',' + e.querySelector('.note').getAttribute('y') : '';
return [document.getElementById('range').textContent,
        Array.from(document.querySelectorAll('#elements .gathered')).map(g => label(g).textContent + ' at ' +
            label(g).getAttribute('x') + ',' + label(g).getAttribute('y') + ': ' + g.getAttribute('data-members')).sort(),
        Array.from(document.querySelectorAll('#elements [data-kind]')).filter(e => getComputedStyle(e).display !== 'none')
            .map(e => e.getAttribute('data-place') + ' ' + label(e).getAttribute('x') + ',' + label(e).getAttribute('y') +
                 ' ' + note(e)).sort()];"""


def written_out(path, out):
    """The page at `path` with each run's marks written out as elements of their own, at `out`."""
    with open(path, encoding='utf-8') as file:
        html = file.read()
    start = html.index(page_data.OPEN) + len(page_data.OPEN)
    end = html.index('</script>', start)
    data = json.loads(html[start:end])
    places = page_data.Places(data)
    elements = []
    for element in places:
        mark = {key: value for key, value in element.items() if key not in ('every', 'times', 'place', 'n', 'run',
                                                                             'noted')}
        elements.append(mark)
    data['elements'] = elements
    text = json.dumps(data, ensure_ascii=False, separators=(',', ':'))
    for sign, escape in (('<', '\\u003C'), ('>', '\\u003E'), ('&', '\\u0026')):
        text = text.replace(sign, escape)
    with open(out, 'w', encoding='utf-8') as file:
        file.write(html[:start] + text + html[end:])
    return len(places.runs())


def canonical(members):
    """A gathered mark's places as runs of consecutive places, in their order."""
    places = sorted(page_data.expand(members))
    runs = []
    for place in places:
        if runs and runs[-1][1] + 1 == place:
            runs[-1][1] = place
        else:
            runs.append([place, place])
    return ' '.join(f'{a}-{b}' if a != b else str(a) for a, b in runs)


def views(browser, path):
    """What the page draws at each of the steps."""
    browser.get('file://' + os.path.abspath(path))
    seen = []
    for action, argument in long_run.STEPS:
        browser.execute_async_script(long_run.STEP, action, argument)
        shown, gathered, alone = browser.execute_script(DRAWN)
        gathered = sorted(mark.rsplit(': ', 1)[0] + ': ' + canonical(mark.rsplit(': ', 1)[1]) for mark in gathered)
        seen.append((shown, gathered, alone))
    return seen


def check_as_marks(browser, name, path, fail, seen):
    marks = os.path.splitext(path)[0] + '-as-marks.html'
    if not written_out(path, marks):
        fail(name, 'the page keeps no run')
        return
    seen.add('run')
    gathered = 0
    for step, (ours, theirs) in enumerate(zip(views(browser, path), views(browser, marks))):
        gathered += len(ours[1])
        if ours != theirs:
            differs = next(i for i in range(3) if ours[i] != theirs[i])
            what = ['the range', 'the gathered marks', 'the elements drawn alone'][differs]
            only = sorted(set(ours[differs]) - set(theirs[differs]))[:3] if differs else ours[0]
            fail(name, f'after step {step} {long_run.STEPS[step]} {what} differ from those of its runs written out '
                       f'as marks: {only}')
    if gathered:
        seen.add('gathered')
    print(f'{name}: drawn as its runs written out as marks at {len(long_run.STEPS)} views ({gathered} gathered marks)')
