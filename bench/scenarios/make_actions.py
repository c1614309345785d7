#!/usr/bin/env python3
"""Writes a scenario of a pin-road tuner whose host sends ACTIONS DiSEqC commands, one every EVERY ms
(default 100, between the remote's polls), each a committed switch to LNB 1..4 in turn sent twice
with 20 ms between, and then destroys the instance. For the simulator's benchmark of a run's cost per
event (bench/sim_actions_bench.sh): the run's own recording and the trace grow with the actions.

Usage: make_actions.py [--every MS] ACTIONS > scenario.json
"""
import argparse
import json
import sys

SWITCHES = ["switch 1 vertical low", "switch 2 horizontal low", "switch 3 vertical high", "switch 4 horizontal high"]
# The latest time a scenario may hold, in ms (a day).
LONGEST_MS = 86400000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--every", type=float, default=100)
    parser.add_argument("actions", type=int)
    options = parser.parse_args()
    first = 50.0
    end = first + options.actions * options.every
    if end > LONGEST_MS:
        sys.exit(f"make_actions.py: {options.actions} actions {options.every:g} ms apart last longer than a day")
    actions = [{"time": round(first + i * options.every, 1), "do": "diseqc", "command": SWITCHES[i % len(SWITCHES)],
                "count": 2, "pauseMs": 20} for i in range(options.actions)]
    actions.append({"time": round(end, 1), "do": "destroy"})
    scenario = {
        "description": f"{options.actions} DiSEqC commands {options.every:g} ms apart on a pin-road tuner, "
                       "made by bench/scenarios/make_actions.py",
        "device": {"road": "pin-a"},
        "host": {"actions": actions},
    }
    json.dump(scenario, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
