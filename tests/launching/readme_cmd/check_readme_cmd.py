#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Runs the README's cmd.exe example (the one batch block of its "Windows" section) as written,
through cmd under Wine, with the i686 build installed where the MSI puts it: a path with spaces,
the simulator's DLLs beside the exe. Checks what the console shows, the document in result.json
and the exit code that %ERRORLEVEL% gives, for a card read and for a refused login. The example
batch file examples/windows-cmd/capture-first-card.cmd reads a card through the same path.

Run by tests/e2e/run-windows-suite.sh i686, which makes the Wine prefix (WINEPREFIX) and names the
loader and the build (ENROLMENT_READER_E2E_LAUNCHER, ENROLMENT_READER_E2E_WINDOWS_BUILD).
The block's lines run in order in one cmd, as typed into one console: Wine passes a command
line given to `cmd /c` on with its quotes escaped in a way cmd does not read, and %ERRORLEVEL%
lives in the console that ran the tool."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from windows_paths import windows_path  # noqa: E402
INSTALLED = r"C:\Program Files (x86)\enrolment-reader\bin\enrolment-reader.exe"
LISTING = b'{"devices":[{"description":"ACME desk reader","id":"1-A1B2C3","type":"card","vendor":"ACME"}]}\r\n\r\n'
REFUSED = b'{"error_code":2,"error_message":"Failed to login the reader refused the user name or password"}\r\n\r\n'
READER = 'device vendor="ACME" description="ACME desk reader" serial="A1B2C3"\ncard_value 0D 0C 0B 0A\n'

# name, scenario, what the console shows, what result.json holds
CASES = [
    ("a card read", READER, LISTING + b"0\r\n" + b'{"card_id":"0168496141"}\r\n\r\n',
     b'{"card_id":"0168496141"}\r\n\r\n'),
    ("a refused login", READER + 'password "4711"\n', LISTING + b"2\r\n" + REFUSED, REFUSED),
]
EXAMPLE_CARD = b'{"card_id":"01103085"}\r\n\r\n'


def readme_block():
    """The one batch block of the README's "Windows" section, as its lines."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        section = re.search(r"^## Windows\n(.*?)^## ", readme.read(), re.MULTILINE | re.DOTALL)
    blocks = re.findall(r"^```bat\n(.*?)^```$", section.group(1) if section else "", re.MULTILINE | re.DOTALL)
    if len(blocks) != 1:
        raise SystemExit(f'the README\'s "Windows" section holds {len(blocks)} batch blocks, not one')
    if f'"{INSTALLED}"' not in blocks[0]:
        raise SystemExit(f"the README's cmd.exe example does not start the installed tool \"{INSTALLED}\"")
    return blocks[0].splitlines()


def install(prefix, build):
    """The exe where the MSI puts it, with the SDKs (here the simulator's) beside it."""
    folder = os.path.join(prefix, "drive_c", *INSTALLED[3:].split("\\")[:-1])
    os.makedirs(folder)
    for built in ("app/enrolment-reader.exe", "simulator/card/HCUsbSDK.dll", "simulator/fingerprint/FPModule_SDK.dll"):
        shutil.copy(os.path.join(build, built), folder)


def run_cmd(launcher, folder, batch, arguments, scenario):
    """Runs the batch file through `cmd /c` in `folder`: its standard output and exit code."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ENROLMENT_READER_") and k != "WINEPATH"}
    environment["ENROLMENT_READER_SIM_SCENARIO"] = windows_path(scenario)
    done = subprocess.run([launcher, "cmd", "/c", windows_path(batch), *arguments], cwd=folder, env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return done.stdout, done.returncode


def readme_faults(launcher, scratch, block, case):
    """Runs the block in a new folder; what differs from the case."""
    name, text, shown, document = case
    folder = tempfile.mkdtemp(dir=scratch)
    scenario = os.path.join(folder, "scenario.txt")
    with open(scenario, "w", encoding="utf-8") as file:
        file.write(text)
    batch = os.path.join(folder, "example.cmd")
    with open(batch, "w", encoding="utf-8", newline="\r\n") as file:
        file.write("\n".join(["@echo off", *block]) + "\n")
    out, _ = run_cmd(launcher, folder, batch, [], scenario)
    try:
        with open(os.path.join(folder, "result.json"), "rb") as result:
            written = result.read()
    except FileNotFoundError:
        written = None
    faults = []
    if out != shown:
        faults.append(f"the console shows {out!r}, expected {shown!r}")
    if written != document:
        faults.append(f"result.json holds {written!r}, expected {document!r}")
    return faults


def example_faults(launcher, scratch):
    """Reads a card through examples/windows-cmd with the installed path; what differs."""
    folder = tempfile.mkdtemp(dir=scratch)
    scenario = os.path.join(folder, "scenario.txt")
    with open(scenario, "w", encoding="utf-8") as file:
        file.write(READER)
    example = os.path.join(ROOT, "examples", "windows-cmd", "capture-first-card.cmd")
    out, code = run_cmd(launcher, folder, example, [INSTALLED], scenario)
    if (out, code) != (EXAMPLE_CARD, 0):
        return [f"shows {out!r} with exit code {code}, expected {EXAMPLE_CARD!r} and 0"]
    return []


def main():
    launcher = os.environ["ENROLMENT_READER_E2E_LAUNCHER"]
    install(os.environ["WINEPREFIX"], os.environ["ENROLMENT_READER_E2E_WINDOWS_BUILD"])
    block = readme_block()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-readme-cmd-") as scratch:
        checks = [(f"README: {case[0]}", lambda case=case: readme_faults(launcher, scratch, block, case))
                  for case in CASES]
        checks.append(("examples/windows-cmd: a card read", lambda: example_faults(launcher, scratch)))
        for name, check in checks:
            faults = check()
            print(f"{'FAIL' if faults else 'ok'} {name}")
            for fault in faults:
                print(f"  {fault}")
            failed += bool(faults)
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
