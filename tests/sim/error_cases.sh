#!/usr/bin/env bash
# The simulator's answer to bad input: exit code 2 (a bad scenario, file or command line, or a plug-in
# that does not load), and one line naming the file, the field and the reason.
# Usage: error_cases.sh SIMULATOR [ARGS...]
set -u
sim=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# expect CODE MESSAGE SIMULATOR-ARGUMENTS...: runs the simulator once and compares its exit code and
# the first line of its stderr; a failure shows the whole of stderr, so that a message from the run
# itself (wine's, say) is not lost behind the comparison. Stderr is taken through a pipe, not a file:
# a shell that cannot start the simulator (no process to be had, a file that cannot be made on a full
# disk) says so there too, where a redirection to a file that fails would leave exit 1 and nothing.
expect() {
  local code=$1 want=$2
  shift 2
  local said status got
  said=$({ "${sim[@]}" "$@" 2>&1 >/dev/null </dev/null; echo "exit $?"; } 2>&1)
  # Under a loaded ctest, wine has once ended a run with exit 1 before the simulator wrote a word,
  # which never came back in hundreds of runs. That is not the simulator's answer: the run is made
  # once more, and said so. A simulator that answers with exit 1 and nothing does so again and fails.
  if [[ $said == "exit 1" && $code != 1 ]]; then
    echo "note: ${*: -1} ended with exit 1 and nothing on stderr; running it once more"
    said=$({ "${sim[@]}" "$@" 2>&1 >/dev/null </dev/null; echo "exit $?"; } 2>&1)
  fi
  status=${said##*exit }
  said=${said%exit *}
  said=$(printf '%s' "$said" | tr -d '\r')
  got=$(printf '%s\n' "$said" | head -n 1)
  if [[ $status != "$code" || $got != "$want" ]]; then
    echo "FAIL: ${*: -1}"
    echo "  expected exit $code: $want"
    echo "  got exit $status:      $got"
    echo "  the whole of stderr (${#said} characters):"
    printf '%s\n' "$said" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# A table of bad scenarios: name, file text, the message after "FILE: ".
while IFS='|' read -r name text message; do
  [[ -z $name || $name == \#* ]] && continue
  name=$(echo $name)  # the table's columns are padded
  text=${text#"${text%%[![:space:]]*}"}
  message=${message#"${message%%[![:space:]]*}"}
  printf '%s\n' "$text" >"$dir/$name.json" || { echo "FAIL: cannot write $dir/$name.json"; failures=$((failures + 1)); }
  expect 2 "bdaext-sim: $dir/$name.json: $message" "$dir/$name.json"
done <<'TABLE'
# name         | scenario                                                                              | message
not-json       | {"device": {"road": "pin-a"}                                                          | not JSON: parse error at line 2, column 1: syntax error while parsing object - unexpected end of input; expected '}'
not-object     | [1, 2]                                                                                | expected an object, found array
lone-number    | 7                                                                                     | expected an object, found number
lone-string    | "device"                                                                              | expected an object, found string
no-device      | {"host": {}}                                                                          | missing key "device"
unknown-key    | {"device": {"road": "pin-a", "colour": "red"}}                                        | device.colour: unknown key "colour"
unknown-road   | {"device": {"road": "usb"}}                                                           | device.road: unknown road (pin-a, pin-b or filter) "usb"
wrong-type     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": "soon", "do": "getInfo"}]}} | host.actions[0].time: expected a time in ms, found string
byte-range     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224, 256]}]}} | host.actions[0].bytes[1]: value 256 is out of range 0..255
byte-hex       | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": ["0xE0", "0xG1"]}]}} | host.actions[0].bytes[1]: expected a hexadecimal number such as "0x1F", found "0xG1"
too-long       | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [1,2,3,4,5,6,7,8,9,10,11,12,13]}]}} | host.actions[0].bytes: a DiSEqC message has 1..12 bytes, found 13
bad-command    | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "command": "switch 5 vertical low"}]}} | host.actions[0].command: LNB 5 is out of range: a committed switch has LNB 1 to 4
out-of-sight   | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "command": "usals 100.0W at 52.0N 0.0E"}]}} | host.actions[0].command: satellite 100.0W is out of sight from 52.0N 0.0E
unknown-name   | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "command": "swich 1"}]}} | host.actions[0].command: unknown DiSEqC command "swich 1"
both-forms     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "command": "halt"}]}} | host.actions[0].command: give "bytes" or "command", not both
no-message     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc"}]}}     | host.actions[0]: missing key "bytes" or "command"
count-not-int  | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "count": 1.5}]}} | host.actions[0].count: expected an integer, found number
foreign-key    | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "getInfo", "count": 2}]}} | host.actions[0].count: only a diseqc action takes "count"
after-destroy  | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 9, "do": "destroy"}, {"time": 10, "do": "getInfo"}]}} | host.actions: an action is planned after "destroy"
bad-mac        | {"device": {"road": "filter", "mac": "00:18:BD"}}                                     | device.mac: expected six hexadecimal bytes such as "00:18:BD:5A:18:4D", found "00:18:BD"
bad-support    | {"device": {"road": "pin-a", "pins": [{"support": {"TUNEREXT_DISEQC": "write"}}]}}   | device.pins[0].support.TUNEREXT_DISEQC: unknown support (get, set, get+set, none) "write"
bad-property   | {"device": {"road": "pin-a", "faults": {"reject": ["TUNEREXT_DISEQ"]}}}              | device.faults.reject[0]: unknown property "TUNEREXT_DISEQ"
bad-report     | {"device": {"road": "pin-a"}, "remote": {"polls": ["hold"]}}                          | remote.polls[0]: expected a key code, "held" or "none", found "hold"
held-first     | {"device": {"road": "filter"}, "remote": {"polls": ["none", "held", 9]}}               | remote.polls[1]: "held" before any key code: the filter driver repeats the held key's code, and no key was reported
late-time      | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 86400001, "code": 9}]}}  | remote.presses[0].time: time 86400001 ms is outside 0..86400000
# Every range is checked on both sides: below it as above it, with the field's name.
count-low      | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "count": -1}]}} | host.actions[0].count: value -1 is out of range 0..1000
count-high     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "count": 1001}]}} | host.actions[0].count: value 1001 is out of range 0..1000
pause-low      | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "pauseMs": -1}]}} | host.actions[0].pauseMs: value -1 is out of range 0..10000
pause-high     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "pauseMs": 10001}]}} | host.actions[0].pauseMs: value 10001 is out of range 0..10000
length-low     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "length": -1001}]}} | host.actions[0].length: value -1001 is out of range -1000..1000
length-high    | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "length": 1001}]}} | host.actions[0].length: value 1001 is out of range -1000..1000
byte-low       | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224, -1]}]}} | host.actions[0].bytes[1]: value -1 is out of range 0..255
no-bytes       | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": []}]}} | host.actions[0].bytes: a DiSEqC message has 1..12 bytes, found 0
action-low     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": -0.5, "do": "getInfo"}]}} | host.actions[0].time: time -0.5 ms is outside 0..86400000
action-high    | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 86400001, "do": "getInfo"}]}} | host.actions[0].time: time 86400001 ms is outside 0..86400000
press-low      | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": -1, "code": 9}]}}       | remote.presses[0].time: time -1 ms is outside 0..86400000
held-low       | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 0, "code": 9, "heldMs": -5}]}} | remote.presses[0].heldMs: time -5 ms is outside 0..86400000
held-high      | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 0, "code": 9, "heldMs": 86400001}]}} | remote.presses[0].heldMs: time 86400001 ms is outside 0..86400000
oncommand-name | {"device": {"road": "pin-a"}, "host": {"actions": [{"onCommand": "VOL++", "do": "destroy"}]}} | host.actions[0].onCommand: unknown onCommand (one of the host's command names, such as "Power Off") "VOL++"
oncommand-time | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 5, "onCommand": "OK", "do": "destroy"}]}} | host.actions[0]: an action needs either "time" or "onCommand", not both and not neither
action-untimed | {"device": {"road": "pin-a"}, "host": {"actions": [{"do": "getInfo"}]}}              | host.actions[0]: an action needs either "time" or "onCommand", not both and not neither
oncommand-do   | {"device": {"road": "pin-a"}, "host": {"actions": [{"onCommand": "OK", "do": "offlineInfo"}]}} | host.actions[0].do: inside OnCommand the host acts on the instance: diseqc, getInfo or destroy
code-low       | {"device": {"road": "pin-a"}, "remote": {"polls": [-2147483649]}}                      | remote.polls[0]: value -2147483649 is out of range -2147483648..4294967295
code-high      | {"device": {"road": "pin-a"}, "remote": {"polls": [4294967296]}}                       | remote.polls[0]: value 4294967296 is out of range -2147483648..4294967295
fail-low       | {"device": {"road": "pin-a", "faults": {"failEvery": 0}}}                             | device.faults.failEvery: value 0 is out of range 1..1000
fail-high      | {"device": {"road": "pin-a", "faults": {"failEvery": 1001}}}                          | device.faults.failEvery: value 1001 is out of range 1..1000
variant-low    | {"device": {"road": "filter", "identity": {"vendor": 1, "product": 2, "variant": -1}}} | device.identity.variant: value -1 is out of range 0..255
variant-high   | {"device": {"road": "filter", "identity": {"vendor": 1, "product": 2, "variant": 256}}} | device.identity.variant: value 256 is out of range 0..255
vendor-low     | {"device": {"road": "filter", "identity": {"vendor": -1, "product": 2, "variant": 0}}} | device.identity.vendor: value -1 is out of range 0..4294967295
vendor-high    | {"device": {"road": "filter", "identity": {"vendor": 4294967296, "product": 2, "variant": 0}}} | device.identity.vendor: value 4294967296 is out of range 0..4294967295
product-low    | {"device": {"road": "filter", "identity": {"vendor": 1, "product": -1, "variant": 0}}} | device.identity.product: value -1 is out of range 0..4294967295
product-high   | {"device": {"road": "filter", "identity": {"vendor": 1, "product": "0x100000000", "variant": 0}}} | device.identity.product: expected a hexadecimal number such as "0x1F", found "0x100000000"
variant-hex    | {"device": {"road": "filter", "identity": {"vendor": 1, "product": 2, "variant": "0x100"}}} | device.identity.variant: value "0x100" is out of range 0..255
no-variant     | {"device": {"road": "filter", "identity": {"vendor": 1, "product": 2}}}              | device.identity: missing key "variant"
press-high     | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 86400001, "code": 9}]}} | remote.presses[0].time: time 86400001 ms is outside 0..86400000
press-code-low | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 0, "code": -2147483649}]}} | remote.presses[0].code: value -2147483649 is out of range -2147483648..4294967295
press-code-high| {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 0, "code": 4294967296}]}} | remote.presses[0].code: value 4294967296 is out of range -2147483648..4294967295
held-value-low | {"device": {"road": "pin-a"}, "remote": {"held": -2147483649}}                         | remote.held: value -2147483649 is out of range -2147483648..4294967295
held-value-high| {"device": {"road": "pin-a"}, "remote": {"held": 4294967296}}                          | remote.held: value 4294967296 is out of range -2147483648..4294967295
nokey-low      | {"device": {"road": "pin-a"}, "remote": {"noKey": -2147483649}}                        | remote.noKey: value -2147483649 is out of range -2147483648..4294967295
nokey-high     | {"device": {"road": "pin-a"}, "remote": {"noKey": 4294967296}}                         | remote.noKey: value 4294967296 is out of range -2147483648..4294967295
code-hex-long  | {"device": {"road": "pin-a"}, "remote": {"polls": ["0x123456789"]}}                    | remote.polls[0]: expected a hexadecimal number such as "0x1F", found "0x123456789"
code-hex-empty | {"device": {"road": "pin-a"}, "remote": {"polls": ["0x"]}}                             | remote.polls[0]: expected a hexadecimal number such as "0x1F", found "0x"
mac-long       | {"device": {"road": "filter", "mac": "00:18:BD:5A:18:4D:00"}}                         | device.mac: expected six hexadecimal bytes such as "00:18:BD:5A:18:4D", found "00:18:BD:5A:18:4D:00"
mac-wide-part  | {"device": {"road": "filter", "mac": "00:18:BD:5A:18:4DD"}}                           | device.mac: expected six hexadecimal bytes such as "00:18:BD:5A:18:4D", found "00:18:BD:5A:18:4DD"
mac-empty      | {"device": {"road": "filter", "mac": ""}}                                             | device.mac: expected six hexadecimal bytes such as "00:18:BD:5A:18:4D", found ""
# A number too large for a double stops the reading where it stands, naming its field.
time-overflow  | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 1e999, "do": "getInfo"}]}} | host.actions[0].time: the number 1e999 is too large to be read
poll-overflow  | {"device": {"road": "pin-a"}, "remote": {"polls": [9, -1E400]}}                        | remote.polls[1]: the number -1E400 is too large to be read
file-overflow  | 22222222222222E22222                                                                  | the number 22222222222222E22222 is too large to be read
pin-set-road   | {"device": {"road": "pin-a", "pins": [{"set": "filter"}]}}                            | device.pins[0].set: unknown set "filter" (pin-a, pin-b or none)
pin-query      | {"device": {"road": "pin-a", "pins": [{"queryInterface": "maybe"}]}}                  | device.pins[0].queryInterface: unknown answer to QueryInterface (gives, refuses, refuses-leaving-pointer) "maybe"
# A recording (a scenario with a version) that is not one this program reads, or lacks a field.
rec-version    | {"version": 3, "device": {"road": "pin-a"}}                                            | version: version 3 is not a version this program reads (1 to 2)
rec-version-type | {"version": "1"}                                                                    | version: version "1" is not a version this program reads (1 to 2)
rec-version-0  | {"version": 0}                                                                         | version: version 0 is not a version this program reads (1 to 2)
rec-version-neg| {"version": -1}                                                                        | version: version -1 is not a version this program reads (1 to 2)
rec-version-float | {"version": 1.5}                                                                    | version: version 1.5 is not a version this program reads (1 to 2)
rec-sha-long   | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "00000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}} | origin.pluginSha256: expected 64 hexadecimal digits
rec-sha-short  | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}} | origin.pluginSha256: expected 64 hexadecimal digits
rec-sha-digit  | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "g000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}} | origin.pluginSha256: expected 64 hexadecimal digits
rec-no-origin  | {"version": 1, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": []}} | missing key "origin"
rec-no-events  | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}}} | recorded: missing key "events"
rec-before-create | {"version": 1, "origin": {"probe": "1", "plugin": "2", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [{"time": 0, "stream": "host", "event": "getInfo", "result": true, "record": "21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}]}} | recorded.events[0]: only offlineInfo can come before create in the host stream
rec-scenario-key | {"version": 1, "device": {"road": "pin-a"}}                                          | device: unknown key "device"
rec-v1-waits   | {"version": 1, "origin": {"probe": "1", "plugin": "2", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [{"time": 0, "stream": "host", "event": "create", "callback": true, "instance": true, "waits": []}]}} | recorded.events[0].waits: unknown key "waits"
rec-wait-call  | {"version": 2, "origin": {"probe": "1", "plugin": "2", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [{"time": 0, "stream": "host", "event": "create", "callback": true, "instance": true, "waits": [{"call": "WaitForMultipleObjects", "timeoutMs": 1}]}]}} | recorded.events[0].waits[0].call: unknown call "WaitForMultipleObjects" (WaitForSingleObject or Sleep)
rec-waits-after | {"version": 2, "origin": {"probe": "1", "plugin": "2", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [], "waitsAfter": {"worker": [{"call": "Sleep", "timeoutMs": "soon"}]}}} | recorded.waitsAfter.worker[0].timeoutMs: expected a time-out in ms or "infinite", found "soon"
# A recording out of order, a key given twice in any object, a scenario past a day.
rec-worker-back | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [{"time": 0, "stream": "host", "event": "create", "callback": true, "instance": true}, {"time": 100, "stream": "worker", "event": "get", "pin": 0, "set": "KSPROPSETID_TunerExtA", "property": 3, "instanceLength": 0, "value": "00", "bytesReturned": 1, "result": "S_OK"}, {"time": 50, "stream": "worker", "event": "get", "pin": 0, "set": "KSPROPSETID_TunerExtA", "property": 3, "instanceLength": 0, "value": "00", "bytesReturned": 1, "result": "S_OK"}]}} | recorded.events[2].time: the worker stream goes back in time, from 100.0 ms (recorded.events[1]) to 50.0 ms: the events are out of order
rec-two-destroys | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [{"time": 0, "stream": "host", "event": "create", "callback": true, "instance": true}, {"time": 10, "stream": "host", "event": "destroy"}, {"time": 20, "stream": "host", "event": "destroy"}]}} | recorded.events[2]: a second "destroy" (the first is recorded.events[1]): the events are out of order
rec-after-destroy | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [{"time": 0, "stream": "host", "event": "create", "callback": true, "instance": true}, {"time": 10, "stream": "host", "event": "destroy"}, {"time": 20, "stream": "host", "event": "getInfo", "result": true, "record": "21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}]}} | recorded.events[2]: a call on the instance after its "destroy" (the first is recorded.events[1]): the events are out of order
dup-root | {"device": {"road": "pin-a"}, "device": {"road": "pin-b"}} | device: the key "device" is given twice
dup-nested | {"device": {"road": "pin-a", "pins": [{"set": "pin-a", "set": "none"}]}} | device.pins[0].set: the key "set" is given twice
dup-recording | {"version": 1, "version": 1} | version: the key "version" is given twice
held-past-day | {"device": {"road": "pin-a"}, "remote": {"presses": [{"time": 86000000, "code": 9, "heldMs": 400001}]}} | remote.presses[0].heldMs: the key is held past 86400000 ms, the longest a scenario may last
# A key or a name holding control characters is shown whole, escaped as JSON writes it: a NUL does not
# end the sentence, an escape sequence does not reach the terminal, a quote does not end the name.
key-nul        | {"device": {"road": "pin-a"}, "ho\u0000st": {}}                                      | ho\u0000st: unknown key "ho\u0000st"
key-controls   | {"device": {"road": "pin-a", "co\u001b[2Jl\tour\"": 1}}                              | device.co\u001b[2Jl\tour\": unknown key "co\u001b[2Jl\tour\""
dup-nul        | {"device": {"road": "pin-a"}, "x\u0000y": 1, "x\u0000y": 2}                             | x\u0000y: the key "x\u0000y" is given twice
road-nul       | {"device": {"road": "pin-a\u0000 or not"}}                                           | device.road: unknown road (pin-a, pin-b or filter) "pin-a\u0000 or not"
command-nul    | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "command": "swi\u0000tch 1"}]}} | host.actions[0].command: unknown DiSEqC command "swi\u0000tch 1"
rec-key-nul    | {"version": 2, "orig\u0000in": {}}                                                   | orig\u0000in: unknown key "orig\u0000in"
# A whole number past 64 bits is too large (or too small) for its field's range, named as written.
count-2-64     | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 0, "do": "diseqc", "bytes": [224], "count": 18446744073709551616}]}} | host.actions[0].count: value 18446744073709551616 is too large for the range 0..1000
code-minus-2-64 | {"device": {"road": "pin-a"}, "remote": {"polls": [-18446744073709551616]}}          | remote.polls[0]: value -18446744073709551616 is too small for the range -2147483648..4294967295
time-2-64      | {"device": {"road": "pin-a"}, "host": {"actions": [{"time": 18446744073709551616, "do": "getInfo"}]}} | host.actions[0].time: time 18446744073709551616 ms is outside 0..86400000
rec-version-2-64 | {"version": 18446744073709551616}                                                   | version: version 18446744073709551616 is not a version this program reads (1 to 2)
text-2-64      | {"description": 18446744073709551616, "device": {"road": "pin-a"}}                    | description: expected a string, found number
rec-event-2-64 | {"version": 1, "origin": {"probe": "1", "plugin": "1", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}, "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": [18446744073709551616]}} | recorded.events[0]: expected an object, found number
# A recording (a file with a recording's own keys) that lacks its version says so.
rec-no-version | {"origin": {"probe": "1", "plugin": "1", "pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "t", "devicePath": "p"}} | missing key "version"
rec-no-version-events | {"description": "d", "recorded": {"device": {"pins": [], "kernelHandle": false}, "events": []}} | missing key "version"
TABLE

expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" "$dir/missing.json"
# A folder, a file Notepad saved as "Unicode" (UTF-16, either byte order, with or without its mark), a
# file past the size limit: each its sentence, the same in both builds.
expect 2 "bdaext-sim: $dir: cannot be read: Is a directory" "$dir"
utf16='the file is UTF-16 text (Notepad'"'"'s "Unicode"): save it as UTF-8'
printf '\xff\xfe{\0}\0' >"$dir/utf16le.json"
expect 2 "bdaext-sim: $dir/utf16le.json: $utf16" "$dir/utf16le.json"
printf '\xfe\xff\0{\0}' >"$dir/utf16be.json"
expect 2 "bdaext-sim: $dir/utf16be.json: $utf16" "$dir/utf16be.json"
printf '{\0}\0' >"$dir/utf16-unmarked.json"
expect 2 "bdaext-sim: $dir/utf16-unmarked.json: $utf16" "$dir/utf16-unmarked.json"
# A file saved as UTF-8 with its byte-order mark is simply read.
printf '\xef\xbb\xbf{"device": {"road": "pin-a"}}\n' >"$dir/utf8-marked.json"
expect 0 "" "$dir/utf8-marked.json"
# 32 MiB is the most a scenario may have; a byte more is refused before it is parsed.
largest=$((32 * 1024 * 1024))
{ printf '{"device": {"road": "pin-a"}}'; head -c $((largest - 29)) /dev/zero | tr '\0' ' '; } >"$dir/largest.json"
# (32 MiB read and parsed takes many seconds under the sanitizers: a longer bound for this run.)
export BDAEXT_SIM_BOUND=180
expect 0 "" "$dir/largest.json"
unset BDAEXT_SIM_BOUND
printf ' ' >>"$dir/largest.json"
expect 2 "bdaext-sim: $dir/largest.json: the file is larger than 32 MiB, more than any scenario or recording holds" \
  "$dir/largest.json"
rm -f "$dir/largest.json"
if [[ ${BDAEXT_SIM_LOADS_DLL:-0} != 1 ]]; then
  # A device that never ends is read no further than the limit.
  expect 2 "bdaext-sim: /dev/zero: the file is larger than 32 MiB, more than any scenario or recording holds" /dev/zero
fi
# One poll every 100 ms: more than a day's polls are refused (a day's are taken:
# tests/tools/scenario_reader_test.cpp).
{ printf '{"device": {"road": "pin-a"}, "remote": {"polls": [0'; yes ',0' | head -n 864000 | tr -d '\n'; printf ']}}'; } >"$dir/polls.json"
expect 2 "bdaext-sim: $dir/polls.json: remote.polls: 864001 polls, one every 100 ms, last longer than a scenario may (864000 polls at most)" \
  "$dir/polls.json"
# The command line: each option given last without its value, with a value out of its range, and twice.
expect 2 "bdaext-sim: unknown option --jsn" --jsn "$dir/missing.json"
expect 2 "bdaext-sim: no scenario given"
expect 2 "bdaext-sim: no scenario given" --json --check
expect 2 "bdaext-sim: the scenario's path is empty" ""
expect 2 "bdaext-sim: one scenario at a time: $dir/a.json and $dir/b.json" "$dir/a.json" "$dir/b.json"
expect 2 "bdaext-sim: --dll needs the path of a plug-in DLL" "$dir/missing.json" --dll
expect 2 "bdaext-sim: --dll needs the path of a plug-in DLL" --dll --check "$dir/missing.json"
expect 2 "bdaext-sim: --dll needs the path of a plug-in DLL" --dll "" "$dir/missing.json"
expect 2 "bdaext-sim: --dll is given twice" --dll a.dll --dll b.dll "$dir/missing.json"
expect 2 "bdaext-sim: --json is given twice" --json --json "$dir/missing.json"
expect 2 "bdaext-sim: --check is given twice" --check "$dir/missing.json" --check
expect 2 "bdaext-sim: --timeline needs the path of the page to write" "$dir/missing.json" --timeline
expect 2 "bdaext-sim: --timeline needs the path of the page to write" --timeline --check "$dir/missing.json"
expect 2 "bdaext-sim: --timeline needs the path of the page to write" --timeline "" "$dir/missing.json"
expect 2 "bdaext-sim: --timeline is given twice" --timeline a.html --timeline b.html "$dir/missing.json"
# A flag takes no value; "--" ends the options, and is no option's value.
expect 2 'bdaext-sim: --check takes no value ("--check=false"): give --check alone, or leave it out' \
  --check=false "$dir/missing.json"
expect 2 'bdaext-sim: --json takes no value ("--json="): give --json alone, or leave it out' --json= "$dir/missing.json"
expect 2 'bdaext-sim: -h takes no value ("-h=x"): give -h alone, or leave it out' -h=x
expect 2 "bdaext-sim: -x.json: cannot be read: No such file or directory" --check -- -x.json
expect 2 "bdaext-sim: one scenario at a time: $dir/missing.json and --json" -- "$dir/missing.json" --json
expect 2 "bdaext-sim: --timeline needs the path of the page to write" --timeline -- "$dir/missing.json"
expect 0 "" --help
# The help names the plug-in the Windows build loads when --dll is not given, and where.
usage=$("${sim[@]}" --help 2>/dev/null </dev/null | tr -d '\r')
if [[ $usage != *"--dll PATH "*"default BdaExtOrlisk.dll beside the program)"* ]]; then
  echo "FAIL: --help does not name the default plug-in beside the program: $(grep -e '--dll PATH ' <<<"$usage")"
  failures=$((failures + 1))
fi
# ... and every exit code, the interrupt's among them.
if [[ $usage != *"Exit codes: 0 "*" 2 "*" 3 "*" 4 "*" 5 "*"130 interrupted (Ctrl-C)"* ]]; then
  echo "FAIL: --help does not name every exit code: $(grep -A 4 'Exit codes' <<<"$usage")"
  failures=$((failures + 1))
fi
printf '{"device": {"road": "pin-a"}}\n' >"$dir/plain.json"
expect 2 "bdaext-sim: $dir/plain.json: --check needs a recording (a scenario with a \"version\")" --check "$dir/plain.json"

# --schedules and --seed out of range: a sentence and exit 2, before the scenario is read.
range_schedules='--schedules takes a number of runs from 1 to 1000000 or "all", not'
range_seed='--seed takes a seed from 0 to 4294967295, not'
range_preemptions='--preemptions takes a number of preemptions from 0 to 7, not'
range_most='--max-orders takes a number of runs from 1 to 1000000000, not'
while IFS='|' read -r options message; do
  [[ -z $options || $options == \#* ]] && continue
  message=${message#"${message%%[![:space:]]*}"}
  message=${message//RANGE_SCHEDULES/$range_schedules}
  message=${message//RANGE_SEED/$range_seed}
  message=${message//RANGE_PREEMPTIONS/$range_preemptions}
  message=${message//RANGE_MOST/$range_most}
  # shellcheck disable=SC2086 # the options are words
  expect 2 "bdaext-sim: $message" $options "$dir/plain.json"
done <<'TABLE'
# options                      | message
--schedules 0                  | RANGE_SCHEDULES "0"
--schedules -1                 | RANGE_SCHEDULES "-1"
--schedules many               | RANGE_SCHEDULES "many"
--schedules 1e3                | RANGE_SCHEDULES "1e3"
--schedules 1000001            | RANGE_SCHEDULES "1000001"
--schedules 99999999999999999999999 | --schedules 99999999999999999999999 is too large: --schedules takes at most 1000000
--schedules 18446744073709551616 | --schedules 18446744073709551616 is too large: --schedules takes at most 1000000
--seed 18446744073709551615    | RANGE_SEED "18446744073709551615"
--seed 18446744073709551616    | --seed 18446744073709551616 is too large: --seed takes at most 4294967295
--seed -1                      | RANGE_SEED "-1"
--seed 4294967296              | RANGE_SEED "4294967296"
--seed 0x10                    | RANGE_SEED "0x10"
--schedules 10 --seed 4294967290 | --schedules 10 from --seed 4294967290 would take seeds past 4294967295
--schedules 2 --seed 4294967295 | --schedules 2 from --seed 4294967295 would take seeds past 4294967295
--real-time --schedules 5      | --schedules and --seed choose orders of simulated time, which --real-time does not use
--seed 3 --real-time           | --schedules and --seed choose orders of simulated time, which --real-time does not use
--schedules ALL                | RANGE_SCHEDULES "ALL"
--schedules all --real-time    | --schedules and --seed choose orders of simulated time, which --real-time does not use
--schedules all --preemptions 8 | RANGE_PREEMPTIONS "8"
--schedules all --preemptions -1 | RANGE_PREEMPTIONS "-1"
--schedules all --preemptions two | RANGE_PREEMPTIONS "two"
--schedules all --preemptions 18446744073709551616 | --preemptions 18446744073709551616 is too large: --preemptions takes at most 7
--schedules all --max-orders 0 | RANGE_MOST "0"
--schedules all --max-orders 1000000001 | RANGE_MOST "1000000001"
--schedules all --max-orders 1,000 | RANGE_MOST "1,000"
--preemptions 2                | --preemptions bounds the orders of --schedules all, which this command line does not ask for
--schedules 5 --max-orders 9   | --max-orders bounds the orders of --schedules all, which this command line does not ask for
--schedules all --seed 3       | --seed chooses seeded orders, and --schedules all tries every order: give one or the other
--schedules all --timeline x.html | --timeline draws one run: draw a failing order of --schedules all with --order alone
--order 1:2 --schedules 5      | --order replays one order alone: give it without --schedules and --seed
--order 1:2 --schedules all    | --order replays one order alone: give it without --schedules and --seed
--seed 1 --order default       | --order replays one order alone: give it without --schedules and --seed
--order 1:2 --real-time        | --order chooses an order of simulated time, which --real-time does not use
--order 1:0                    | --order "1:0": "0" is not a thread's number (1 to 2147483647)
--order 0:1                    | --order "0:1": "0" is not a scheduling point's number (1 or more)
--order 12                     | --order "12": "12" names no thread: a choice is POINT:THREAD, such as 12:2
--order 4:1,2:2                | --order "4:1,2:2": point 2 comes after point 4: the points go up
--order 3:1,,5:2               | --order "3:1,,5:2": an empty choice (a comma too many): a choice is POINT:THREAD, such as 12:2
--order Default                | --order "Default": "Default" names no thread: a choice is POINT:THREAD, such as 12:2
TABLE
expect 2 "bdaext-sim: --schedules needs a value" --schedules
# The largest values pass: the file is read next.
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --schedules 1000000 --seed 4293967296 "$dir/missing.json"
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --seed 4294967295 "$dir/missing.json"
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --schedules all --preemptions 7 \
  --max-orders 1000000000 "$dir/missing.json"
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --schedules all --preemptions 0 \
  --max-orders 1 "$dir/missing.json"
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --order 18446744073709551615:2147483647 \
  "$dir/missing.json"
expect 2 "bdaext-sim: --order needs an order, such as 12:2,40:1 or default" --order
expect 2 "bdaext-sim: --order needs an order, such as 12:2,40:1 or default" --order "" "$dir/missing.json"
expect 2 "bdaext-sim: --preemptions needs a value" --schedules all --preemptions
expect 2 "bdaext-sim: --order is given twice" --order 1:1 --order 1:1 "$dir/missing.json"

# A page that cannot be written is said before anything runs, the scenario not even read; one that
# can is tried without leaving a file behind when the run does not come about.
expect 2 "bdaext-sim: cannot write the timeline to $dir/no-such-folder/run.html: No such file or directory" \
  --timeline "$dir/no-such-folder/run.html" "$dir/missing.json"
expect 2 "bdaext-sim: $dir/missing.json: cannot be read: No such file or directory" --timeline "$dir/run.html" "$dir/missing.json"
if [[ -e $dir/run.html ]]; then
  echo "FAIL: --timeline left $dir/run.html behind for a scenario that did not run"
  failures=$((failures + 1))
fi

# A plug-in that does not load, or lacks an export (the Windows build, which loads the DLL; the
# stand-in ksproxy.ax beside it is a DLL without the plug-in's exports).
example=$(dirname "$0")/../../examples/volume-held.json

# --schedules all that reaches --max-orders says how far it came and passes nothing; one run more
# than the exploration needs (25 runs for VOL+ held: its 16 orders, its 2 duplicates and the rounds of
# fewer preemptions) is no limit.
expect 2 "bdaext-sim: $example: stopped after 3 runs, the most --max-orders allows, before every order with at most 2 preemptions was tried: with at most 1 preemption, 2 orders passed (0 pruned as equivalent), the frontier at scheduling point 13 with 4 choices on its path untried; nothing is said of the orders not tried" \
  --schedules all --max-orders 3 "$example"
expect 2 "bdaext-sim: $example: stopped after 24 runs, the most --max-orders allows, before every order with at most 2 preemptions was tried: with at most 2 preemptions, 16 orders passed (1 pruned as equivalent), the frontier at scheduling point 14 with 1 choice on its path untried; nothing is said of the orders not tried" \
  --schedules all --max-orders 24 "$example"
expect 0 "" --schedules all --max-orders 25 "$example"
# An order that does not fit the run is refused once the run has shown it, no page drawn.
expect 2 "bdaext-sim: --order 9999:1 does not fit this run: the run ended at point 55, before the order's point 9999" \
  --order 9999:1 --timeline "$dir/misfit.html" "$example"
expect 2 "bdaext-sim: --order 3:5 does not fit this run: at point 3 thread 5 cannot go on (the threads that can: 1)" \
  --order 3:5 "$example"
if [[ -e $dir/misfit.html ]]; then
  echo "FAIL: --timeline drew the run of an order that does not fit it"
  failures=$((failures + 1))
fi
if [[ ${BDAEXT_SIM_LOADS_DLL:-0} == 1 ]]; then
  beside=$(dirname "${sim[-1]}")
  expect 2 "bdaext-sim: cannot load no-such-plugin.dll: there is no such file" --dll no-such-plugin.dll "$example"
  expect 2 "bdaext-sim: cannot load $dir: it is a folder, not a DLL" --dll "$dir" "$example"
  expect 2 "bdaext-sim: $beside/ksproxy.ax lacks the export BdaExt_CreateInstance2: it is not a plug-in of this kind" \
    --dll "$beside/ksproxy.ax" "$example"
  # The loader's codes in words: a file that is no DLL, and the plug-in with an import renamed to a
  # module that is nowhere.
  printf 'not a DLL\n' >"$dir/text.dll"
  expect 2 "bdaext-sim: cannot load $dir/text.dll (error 193): it is not a 64-bit Windows DLL" --dll "$dir/text.dll" "$example"
  LC_ALL=C perl -0777 -pe 's/ksproxy\.ax/ksproxz.ax/g' <"$beside/BdaExtOrlisk.dll" >"$dir/needs-missing.dll"
  expect 2 "bdaext-sim: cannot load $dir/needs-missing.dll (error 126): a module it needs is not found beside it or in the system's folders" \
    --dll "$dir/needs-missing.dll" "$example"
  # A DLL named without a folder is the one in the current folder, not one of that name the loader
  # would find first beside the simulator.
  cp "$beside/ksproxy.ax" "$dir/BdaExtOrlisk.dll"
  whole_example=$(realpath "$example")
  pushd "$dir" >/dev/null || exit 1
  expect 2 "bdaext-sim: BdaExtOrlisk.dll lacks the export BdaExt_CreateInstance2: it is not a plug-in of this kind" \
    --dll BdaExtOrlisk.dll "$whole_example"
  popd >/dev/null || exit 1
  rm -f "$dir/BdaExtOrlisk.dll"
else
  expect 2 "bdaext-sim: this build links the plug-in in and loads no other (--dll works in the Windows build)" \
    --dll BdaExtOrlisk.dll "$example"
fi

# --version: the project's version on stdout, exit 0.
version=$("${sim[@]}" --version 2>&1 </dev/null | tr -d '\r')
if [[ $version != "bdaext-sim $BDAEXT_VERSION" ]]; then
  echo "FAIL: --version printed: $version"
  failures=$((failures + 1))
fi

# The page written over the scenario (or the DLL) it reads: refused before anything runs, the file
# left as it was.
cp "$dir/plain.json" "$dir/same.json"
expect 2 "bdaext-sim: --timeline $dir/same.json is the file $dir/same.json the run reads: give the page another name" \
  --timeline "$dir/same.json" "$dir/same.json"
expect 2 "bdaext-sim: --timeline $dir/./same.json is the file $dir/same.json the run reads: give the page another name" \
  --timeline "$dir/./same.json" "$dir/same.json"
cmp -s "$dir/plain.json" "$dir/same.json" || { echo "FAIL: --timeline wrote over its scenario"; failures=$((failures + 1)); }

# Control characters in what the simulator shows (a description, a file's name) are written escaped:
# the screen is not cleared, the bell does not ring; nor does a right-to-left override turn the rest
# of the line around.
printf '{"description": "clear \\u001b[2J bell \\u0007 csi \\u009b rlo \\u202e end", "device": {"road": "pin-a"}}\n' >"$dir/escapes.json"
first=$("${sim[@]}" "$dir/escapes.json" 2>&1 </dev/null | tr -d '\r' | head -n 1)
if [[ $first != '# clear \u001b[2J bell \u0007 csi \u009b rlo \u202e end' ]]; then
  echo "FAIL: the description's control characters reached the terminal: $(printf '%s' "$first" | od -c | head -n 3)"
  failures=$((failures + 1))
fi
# (Windows names no file with a C0 character: those the native build alone can show.)
expect 2 "bdaext-sim: $dir/\\u009b2Jname.json: cannot be read: No such file or directory" "$dir/"$'\xc2\x9b'"2Jname.json"
if [[ ${BDAEXT_SIM_LOADS_DLL:-0} != 1 ]]; then
  expect 2 "bdaext-sim: $dir/\\u001b[2Jname.json: cannot be read: No such file or directory" "$dir/"$'\e[2J'"name.json"
fi

# Any path the system can name, for the scenario, the page and (in the Windows build) the DLL: a
# folder in Cyrillic and a page in Latin and CJK letters.
folder="$dir/Дмитрий 名"
mkdir -p "$folder"
cp "$dir/plain.json" "$folder/сценарий.json"
dll_args=()
if [[ ${BDAEXT_SIM_LOADS_DLL:-0} == 1 ]]; then
  cp "$(dirname "${sim[-1]}")/BdaExtOrlisk.dll" "$folder/модуль.dll"
  dll_args=(--dll "$folder/модуль.dll")
fi
expect 0 "" "${dll_args[@]}" --timeline "$folder/päge 名.html" "$folder/сценарий.json"
if ! grep -q '</html>' "$folder/päge 名.html" 2>/dev/null; then
  echo "FAIL: no page at $folder/päge 名.html"
  failures=$((failures + 1))
fi
expect 2 "bdaext-sim: $folder/нет.json: cannot be read: No such file or directory" "$folder/нет.json"

if ((failures)); then
  echo "$failures error case(s) failed"
  exit 1
fi
echo "every error case answered as expected"
