"""The time axis as the page draws it: in ms for a run of up to a minute, as h:mm:ss.mmm past one, the
hours counted on past a day ("25:00:00.000", never wrapped to 1 nor counted in days); each tick the
time where it stands, and the range shown the view's."""
import re

CLOCK = re.compile(r'^(-?)(\d+):(\d\d):(\d\d\.\d{3,})$')
MS = re.compile(r'^-?\d+(\.\d+)? ms$')


def clock_ms(text):
    """A time as the axis or the range writes it ("25:00:00.000", "12.5 ms"), in ms."""
    clock = CLOCK.match(text)
    if not clock:
        return float(text[:-len(' ms')])
    sign, hours, minutes, seconds = clock.groups()
    return (-1 if sign else 1) * ((int(hours) * 60 + int(minutes)) * 60 + float(seconds)) * 1000


def check_axis(browser, name, fail, long_run):
    """The axis in ms for a run of up to a minute, as h:mm:ss.mmm past one (the hours counted on past
    a day); the range shown alike. Each tick reads the time where it stands: the ticks a round step
    apart, as many px apart, the first the first step in the view; the range is the view's."""
    ticks, shown, view, at = browser.execute_script("""const chart = document.getElementById('chart');
        return [Array.from(document.querySelectorAll('#axis text')).map(t => t.textContent),
                document.getElementById('range').textContent,
                [parseFloat(chart.getAttribute('data-view-start')), parseFloat(chart.getAttribute('data-view-end'))],
                Array.from(document.querySelectorAll('#axis line')).map(l => parseFloat(l.getAttribute('x1')))];""")
    form = CLOCK if long_run else MS
    if not ticks or not all(form.match(tick) for tick in ticks):
        fail(name, f'the axis reads {ticks}')
        return
    parts = re.match(r'^showing (.*) to (.*)$', shown)
    if not parts or not all(form.match(part) for part in parts.groups()):
        fail(name, f'the range reads {shown!r}')
        return
    # To the ms it shows (a tenth of one in ms), and the view's own two places.
    near = (0.5 if long_run else 0.05) + 0.005
    if any(abs(clock_ms(part) - end) > near for part, end in zip(parts.groups(), view)):
        fail(name, f'the range reads {shown!r}, the view is {view}')
    times = [clock_ms(tick) for tick in ticks]
    step = times[1] - times[0] if len(times) > 1 else None
    if step is not None and (step <= 0 or any(abs(b - a - step) > step * 1e-6 for a, b in zip(times, times[1:]))):
        fail(name, f'the axis reads {ticks}: not one step apart')
    elif step is not None:
        per_ms = (at[len(times) - 1] - at[0]) / (times[-1] - times[0])
        if any(abs(at[i] - at[0] - (times[i] - times[0]) * per_ms) > 0.5 for i in range(len(times))):
            fail(name, f'the axis reads {ticks} at {at[:len(times)]}: not where those times lie')
        if not (times[0] >= view[0] - step * 1e-6 and times[0] - step < view[0] and times[-1] <= view[1] + 1e-6):
            fail(name, f'the axis reads {ticks} in a view of {view}')
