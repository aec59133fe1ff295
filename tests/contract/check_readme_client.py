#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Runs the client of the README (its one Python block) against the tool and the simulator, as a
reader who copies it would: a card read, a failed card read, no reader attached, a missing tool,
and a card read that outlasts its time-out, cut to 1 s here.
Usage: check_readme_client.py TOOL"""
import os
import re
import subprocess
import sys
import tempfile

from contract import ROOT

TIMEOUT_LINE = "TIMEOUT = 30"
MISSING = "missing"  # the case runs a tool that is not there

CASES = [
    ("a card read", "", 0, "18824910\n", ""),
    ("a failed card read", 'fail USB_SDK_GetDeviceConfig\nerror_text "no card presented"\n', 2, "",
     "Failed to capture card no card presented\n"),
    ("no reader attached", "no_devices\n", 1, "", "no card reader attached\n"),
    (MISSING, "", 1, "", "the tool did not start: No such file or directory\n"),
    ("past the time-out", "delay USB_SDK_GetDeviceConfig 5000\n", 1, "",
     "the tool did not answer within 1 s and was stopped\n"),
]


def readme_client():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        blocks = re.findall(r"^```python\n(.*?)^```$", readme.read(), re.MULTILINE | re.DOTALL)
    if len(blocks) != 1:
        raise SystemExit(f"the README holds {len(blocks)} Python blocks, not one")
    return blocks[0]


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        client = os.path.join(folder, "client.py")
        text = readme_client()
        if TIMEOUT_LINE not in text:
            raise SystemExit(f"the README's client has no line {TIMEOUT_LINE!r}")
        with open(client, "w", encoding="utf-8") as script:
            script.write(text.replace(TIMEOUT_LINE, "TIMEOUT = 1"))
        for name, scenario, code, out, err in CASES:
            path = os.path.join(folder, "scenario.txt")
            with open(path, "w", encoding="utf-8") as scenario_file:
                scenario_file.write(scenario)
            environment = {k: v for k, v in os.environ.items() if not k.startswith("ENROLMENT_READER_")}
            environment["ENROLMENT_READER_SIM_SCENARIO"] = path
            started = os.path.join(folder, "no-such-tool") if name == MISSING else tool
            done = subprocess.run([sys.executable, client, started], capture_output=True, text=True, env=environment,
                                  timeout=60)
            if (done.returncode, done.stdout, done.stderr) != (code, out, err):
                failures += 1
                print(f"FAIL {name}: exit {done.returncode}, stdout {done.stdout!r}, stderr {done.stderr!r}; "
                      f"want exit {code}, stdout {out!r}, stderr {err!r}")
    print(f"README client: {len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
