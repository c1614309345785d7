#!/usr/bin/env python3
"""Writes a recording of a pin-road tuner (KSPROPSETID_TunerExtA) as the probe would make it of the
shipping plug-in on a machine: SECONDS of remote polls every 100 ms, KEYS key presses spread over
them (each handed to the host), and DISEQC committed-switch commands from the host, each sent twice
with 20 ms between. Each wait comes back late by up to a timer tick (15.6 ms), at random from the
seed, as a machine's waits do, and a pause's Sleep now and then a little early, so that the plug-in
sleeps once more for the rest. The waits the plug-in asked for are recorded with each event
(version 2), or not at all with --version 1. For the simulator's benchmarks (bdaext-sim --check
replays it), and for its tests: --poll and --pause record another plug-in's periods (--asked the
pause the host asked for, if not the one slept), --late N makes every wait late by up to N ms, as on
a busy machine.

Usage: make_recording.py [--poll MS] [--pause MS] [--asked MS] [--late MS] [--version 1|2] [--seed N]
       SECONDS KEYS DISEQC > recording.json
"""
import argparse
import json
import random
import sys

TICK_MS = 15.6
# Key codes of the remote with the host's command names, taken in turn.
KEYS = [(0x09, "VOL+"), (0x0F, "VOL-"), (0x08, "CH+"), (0x06, "CH-"), (0x1F, "OK"), (0x00, "Up"), (0x01, "Down")]
SET_A = "KSPROPSETID_TunerExtA"
RECORD = "21 00 00 00 00 00 00 00 00 01 01 01 01 00 01 01 FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00"
# TUNEREXT_DISEQC's value: the message, then its length and the last-transmission flag.
DISEQC_VALUE_BYTES = 160
DISEQC_LENGTH_AT = 151
DISEQC_LAST_AT = 152


def hexes(values):
    return " ".join(f"{v:02X}" for v in values)


def diseqc_value(message, last):
    value = [0] * DISEQC_VALUE_BYTES
    value[: len(message)] = message
    value[DISEQC_LENGTH_AT] = len(message)
    value[DISEQC_LAST_AT] = 1 if last else 0
    return hexes(value)


def stop_event_wait(poll_ms, ended):
    return {"call": "WaitForSingleObject", "object": "event 1", "timeoutMs": poll_ms, "ended": ended}


def poll(time, code, times=1, waits=None):
    value = hexes([1, 0, 0, 0] + list(code.to_bytes(4, "little")))
    event = {"time": round(time, 1), "stream": "worker"}
    if times > 1:
        event["times"] = times
    event.update({"event": "get", "pin": 0, "set": SET_A, "property": 3, "instanceLength": 24, "value": value,
                  "bytesReturned": 8, "result": "S_OK"})
    if waits:
        event["waits"] = waits
    return event


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--poll", type=float, default=100)
    parser.add_argument("--pause", type=float, default=20)
    parser.add_argument("--asked", type=float)
    parser.add_argument("--late", type=float, default=TICK_MS)
    parser.add_argument("--version", type=int, choices=(1, 2), default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("seconds", type=int)
    parser.add_argument("keys", type=int)
    parser.add_argument("commands", type=int)
    options = parser.parse_args()
    seconds, keys, commands = options.seconds, options.keys, options.commands
    POLL_MS, PAUSE_MS = options.poll, options.pause
    ASKED_MS = options.pause if options.asked is None else options.asked
    rng = random.Random(options.seed)
    waits = options.version >= 2

    def late(wait_ms):
        return rng.uniform(0, options.late)

    def asked(*requests):
        return list(requests) if waits else None
    poll_wait = asked(stop_event_wait(round(POLL_MS), "timedOut"))
    end = seconds * 1000.0 - 1  # the last events within the length
    events = [{"time": 0.0, "stream": "host", "event": "offlineInfo", "result": True, "record": RECORD}]
    for prop, support in ((2, "set"), (0, "set"), (1, "get"), (3, "get"), (4, "set")):
        events.append({"time": 0.1, "stream": "host", "event": "querySupported", "pin": 0, "set": SET_A,
                       "property": prop, "support": support, "result": "S_OK"})
    events.append({"time": 0.0, "stream": "host", "event": "create", "callback": True, "instance": True})
    worker = [(1.0, {"time": 1.0, "stream": "worker", "event": "set", "pin": 0, "set": SET_A, "property": 4,
                     "instanceLength": 1, "value": "01", "result": "S_OK"})]
    host = [(1.1, {"time": 1.1, "stream": "host", "event": "remote", "durationMs": round(end - 1.1, 1)})]

    # The polls until the end, a key at evenly spread ones, idle polls in a row as one event.
    times = []
    t = 1.0 + POLL_MS + late(POLL_MS)
    while t < end - POLL_MS:
        times.append(t)
        t += POLL_MS + late(POLL_MS)
    key_at = {len(times) * (k + 1) // (keys + 1): KEYS[k % len(KEYS)] for k in range(keys)}
    idle_from, idle_count = None, 0
    for i, t in enumerate(times):
        if i in key_at:
            if idle_count:
                worker.append((idle_from, poll(idle_from, 0xFFFF, idle_count, poll_wait)))
                idle_from, idle_count = None, 0
            code, name = key_at[i]
            worker.append((t, poll(t, code, 1, poll_wait)))
            worker.append((t, {"time": round(t, 1), "stream": "worker", "event": "command", "name": name}))
        else:
            if idle_count == 0:
                idle_from = t
            idle_count += 1
    if idle_count:
        worker.append((idle_from, poll(idle_from, 0xFFFF, idle_count, poll_wait)))

    # The host's commands, evenly spread, each switch to LNB 1..4 in turn.
    for c in range(commands):
        start = round(end * (c + 1) / (commands + 2), 1)
        message = [0xE0, 0x10, 0x38, 0xF0 + 4 * (c % 4)]
        first = start + 0.1
        # A Sleep that comes back a little early by the counter is followed by one more for the rest.
        early = rng.random() < 0.3
        second = first + PAUSE_MS + (0.9 if early else late(PAUSE_MS))
        pause = [{"call": "Sleep", "timeoutMs": round(PAUSE_MS)}] + ([{"call": "Sleep", "timeoutMs": 1}] if early else [])
        for time, msg, last in ((first, message, False), (second, [0xE1] + message[1:], True)):
            event = {"time": round(time, 1), "stream": "host", "event": "set", "pin": 0, "set": SET_A,
                     "property": 2, "instanceLength": 32, "value": diseqc_value(msg, last), "result": "S_OK"}
            if waits and last:
                event["waits"] = pause
            host.append((time, event))
        host.append((second, {"time": start, "stream": "host", "event": "diseqc", "bytes": hexes(message),
                              "length": 4, "count": 2, "pauseMs": round(ASKED_MS), "result": True,
                              "after": hexes([0xE1] + message[1:])}))
    destroy = {"time": end, "stream": "host", "event": "destroy"}
    stop = {"time": end + 0.1, "stream": "worker", "event": "set", "pin": 0, "set": SET_A, "property": 4,
            "instanceLength": 1, "value": "02", "result": "S_OK"}
    if waits:
        destroy["waits"] = [{"call": "WaitForSingleObject", "object": "thread 1", "timeoutMs": "infinite",
                             "ended": "signalled"}]
        stop["waits"] = [stop_event_wait(round(POLL_MS), "signalled")]
    host.append((end, destroy))
    worker.append((end + 0.1, stop))
    # Both streams in the order things happened (each stream's own order is what is compared).
    merged = sorted(worker + host, key=lambda pair: pair[0])
    events += [event for _, event in merged]
    description = f"{seconds} s of a pin-road tuner: {keys} key presses, {commands} DiSEqC commands"
    if POLL_MS != 100 or PAUSE_MS != 20 or ASKED_MS != PAUSE_MS or options.late != TICK_MS:
        description += f" (polls {POLL_MS:g} ms apart, pauses of {PAUSE_MS:g} ms"
        if ASKED_MS != PAUSE_MS:
            description += f" where the host asked {ASKED_MS:g}"
        description += f", waits late by up to {options.late:g} ms)"
    if not waits:
        description += ", without the plug-in's waits"
    document = {
        "version": options.version,
        "description": description + ", made by bench/recordings/make_recording.py",
        "origin": {"probe": "1.1.0", "plugin": "1.1.0.0", "pluginSha256": "0" * 64, "tuner": "generated",
                   "devicePath": "\\\\?\\generated"},
        "recorded": {
            "device": {"pins": [{"direction": "input", "propertySet": "S_OK", "sets": [{"set": SET_A, "queries": [
                {"property": p, "support": s, "result": "S_OK"}
                for p, s in ((2, "set"), (0, "set"), (1, "get"), (3, "get"), (4, "set"))]}]}],
                       "kernelHandle": False, "filterRequests": []},
            "events": events,
        },
    }
    json.dump(document, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
