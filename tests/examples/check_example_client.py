#!/usr/bin/env python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Runs example clients of examples/ against the tool and the reader simulator.

Usage: check_example_client.py [--tool PATH] [--timeout-case] CLIENT...
CLIENT: python, node, shell, csharp or windows-cmd.

Each client runs in five scenarios: a card read, no reader attached, a wrong password, a failed
card read and a missing tool; with --timeout-case also a card read that outlasts the client's
timeout, after which the client must have returned within that timeout and 5 s, with its code
and its own timeout message, and the tool it started must no longer run. A Windows build runs under the launcher of ENROLMENT_READER_E2E_LAUNCHER when
ENROLMENT_READER_E2E_WINDOWS is 1 (see tests/e2e/run-windows-suite.sh, which also names the tool
in ENROLMENT_READER_E2E_EXE). Exits 77 (skipped) when the runtime of a client is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))

from windows_paths import windows_path  # noqa: E402

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
SKIPPED = 77
# How much longer than its timeout a client may take to stop the tool and return.
TIMEOUT_GRACE_SECONDS = 5
NO_CARD_HINT = "no card was read: present a card and try again"


@dataclass
class Case:
    name: str
    scenario: str
    exit_code: int
    stdout: str  # for the batch file, the document it prints
    stderr: str  # None: any text; the batch file prints the error document, then the hint
    client_environment: dict = field(default_factory=dict)
    missing_tool: bool = False
    timeout: str = None


def cases(batch, timeout_case):
    """The cases; the batch file prints documents (as the Windows tool does, with CR LF) where the
    others print the card number and the error message, and ends its own lines with CR LF."""
    end = "\r\n" if batch else "\n"

    def answer(json, text):
        return json + "\r\n\r\n" if batch else text + "\n"

    refused = "Failed to login the reader refused the user name or password"
    no_card = "Failed to capture card no card presented"
    listed = [
        # Two readers: the first is captured from, with the login that the client passes on.
        Case("card read", 'device serial="A1B2C3"\ndevice serial="D4"\ncard_value 0D 0C 0B 0A\npassword "4711"\n', 0,
             answer('{"card_id":"01103085"}', "01103085"), "", {"CARD_READER_PASSWORD": "4711"}),
        Case("no reader attached", "no_devices\n", 4, "", "no card reader is attached" + end),
        Case("wrong password", "", 2, "", answer('{"error_code":2,"error_message":"%s"}' % refused, refused),
             {"CARD_READER_PASSWORD": "wrong"}),
        Case("failed card read", 'fail USB_SDK_GetDeviceConfig\nerror_text "no card presented"\n', 2, "",
             answer('{"error_code":2,"error_message":"%s"}' % no_card, no_card) + NO_CARD_HINT + end),
        Case("missing tool", "", 3, "", None, missing_tool=True),
    ]
    if timeout_case:
        listed.append(Case("past the timeout", "delay USB_SDK_GetDeviceConfig 20000\n", 3, "", None, timeout="1"))
    return listed


class Clients:
    """How each client is started, or why it cannot be."""

    def __init__(self, scratch, windows, launcher):
        self.scratch = scratch
        self.windows = windows
        self.launcher = launcher

    def command(self, client, tool):
        """The command line that runs `client` against `tool`, or a reason to skip it."""
        if client == "python":
            return [sys.executable, os.path.join(EXAMPLES, "python", "capture_first_card.py"), tool]
        if client == "node":
            node = shutil.which("node") or shutil.which("nodejs")
            return [node, os.path.join(EXAMPLES, "node", "capture-first-card.js"), tool] if node else "node is missing"
        if client == "shell":
            if not shutil.which("jq"):
                return "jq is missing"
            return ["/bin/sh", os.path.join(EXAMPLES, "shell", "capture-first-card.sh"), tool]
        if client == "csharp":
            return self.csharp(tool)
        if client == "windows-cmd":
            if not self.windows:
                return "the batch file needs a Windows build"
            script = os.path.join(EXAMPLES, "windows-cmd", "capture-first-card.cmd")
            return self.launcher + ["cmd", "/c", windows_path(script), windows_path(tool)]
        raise SystemExit(f"unknown client {client}")

    def csharp(self, tool):
        if not (shutil.which("mcs") and shutil.which("mono")):
            return "mcs or mono is missing"
        program = os.path.join(self.scratch, "CaptureFirstCard.exe")
        if not os.path.exists(program):
            # C# 4, as the compiler of .NET Framework 4 takes it.
            subprocess.run(["mcs", "-langversion:4", "-warnaserror", "-r:System.Runtime.Serialization.dll",
                            "-out:" + program, os.path.join(EXAMPLES, "csharp", "CaptureFirstCard.cs")], check=True)
        return ["mono", program, tool]


def check(clients, client, tool, case, scratch, windows, launcher):
    """Runs one case; returns the faults found."""
    scenario = os.path.join(scratch, "scenario.txt")
    trace = os.path.join(scratch, "trace.txt")
    with open(scenario, "w") as file:
        file.write(case.scenario)
    if os.path.exists(trace):
        os.remove(trace)
    environment = {name: value for name, value in os.environ.items()
                   if not name.startswith(("ENROLMENT_READER_CARD_", "ENROLMENT_READER_SIM_", "CARD_READER_"))}
    environment["ENROLMENT_READER_SIM_SCENARIO"] = windows_path(scenario) if windows else scenario
    environment["ENROLMENT_READER_SIM_TRACE"] = windows_path(trace) if windows else trace
    if windows and client == "python":
        environment["TOOL_PREFIX"] = " ".join(launcher)
    environment.update(case.client_environment)
    tool = os.path.join(scratch, "missing", os.path.basename(tool)) if case.missing_tool else tool
    command = clients.command(client, tool)
    if case.timeout:
        command = command + [case.timeout]
    start = time.monotonic()
    run = subprocess.run(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    elapsed = time.monotonic() - start
    out = run.stdout.decode("utf-8", "replace")
    err = run.stderr.decode("utf-8", "replace")
    faults = []
    if case.timeout:
        faults += timeout_faults(case, tool, err, elapsed, scenario)
    if run.returncode != case.exit_code:
        faults.append(f"exit code {run.returncode}, expected {case.exit_code}")
    if out != case.stdout:
        faults.append(f"standard output {out!r}, expected {case.stdout!r}")
    if case.stderr is None:
        if not err.strip():
            faults.append("nothing on standard error, expected a message")
    elif err != case.stderr:
        faults.append(f"standard error {err!r}, expected {case.stderr!r}")
    if case.name == "card read":
        logins = [line for line in read_lines(trace) if line.startswith("USB_SDK_Login ")]
        if len(logins) != 1 or ' serial="A1B2C3" ' not in logins[0] or " password=match " not in logins[0]:
            faults.append(f"expected one login to the first reader with the password passed on: {logins}")
    return faults


def timeout_faults(case, tool, err, elapsed, scenario):
    """What is wrong with a client's return after its timeout: too late, without its own message,
    or with the tool still running."""
    faults = []
    limit = float(case.timeout) + TIMEOUT_GRACE_SECONDS
    if elapsed > limit:
        faults.append(f"returned after {elapsed:.1f} s, more than its timeout and {TIMEOUT_GRACE_SECONDS} s")
    message = f"{tool} did not answer within {case.timeout} s and was stopped"
    if message not in err.splitlines():
        faults.append(f"standard error {err!r} lacks the line {message!r}")
    running = tool_processes(scenario)
    for _ in range(20):
        if not running:
            break
        time.sleep(0.1)
        running = tool_processes(scenario)
    if running:
        faults.append(f"the tool still runs after the client returned: processes {running}")
        for pid in running:
            try:
                os.kill(pid, 9)
            except OSError:
                pass
    return faults


def tool_processes(scenario):
    """The processes started with this case's scenario file in their environment: the tool that a
    client started, whatever its name or launcher."""
    marker = b"ENROLMENT_READER_SIM_SCENARIO=" + os.fsencode(scenario) + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if marker in environ.read() + b"\0":
                    found.append(int(entry))
        except OSError:
            pass
    return found


def read_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.environ.get("ENROLMENT_READER_E2E_EXE"))
    parser.add_argument("--timeout-case", action="store_true")
    parser.add_argument("clients", nargs="+")
    arguments = parser.parse_args()
    if not arguments.tool:
        raise SystemExit("no tool: give --tool or set ENROLMENT_READER_E2E_EXE")
    windows = os.environ.get("ENROLMENT_READER_E2E_WINDOWS") == "1"
    launcher = os.environ.get("ENROLMENT_READER_E2E_LAUNCHER", "").split()
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-examples-") as scratch:
        clients = Clients(scratch, windows, launcher)
        for client in arguments.clients:
            missing = clients.command(client, arguments.tool)
            if isinstance(missing, str):
                print(f"skipped: {client}: {missing}")
                return SKIPPED
            for case in cases(client == "windows-cmd", arguments.timeout_case and not windows):
                faults = check(clients, client, arguments.tool, case, scratch, windows, launcher)
                print(f"{'ok' if not faults else 'FAIL'} {client}: {case.name}")
                for fault in faults:
                    print(f"  {fault}")
                passed, failed = passed + (not faults), failed + bool(faults)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
