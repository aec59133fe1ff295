#!/usr/bin/env python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Starts the Windows build under Wine from a native launcher that calls CreateProcessW with a
command line exactly as docs/integration.md writes it, and checks what the tool received.

Usage: check_windows_command_line.py ARCH
Run through tests/e2e/run-windows-suite.sh, which names the tool (ENROLMENT_READER_E2E_EXE), the
Wine loader (ENROLMENT_READER_E2E_LAUNCHER) and puts the simulator DLLs on WINEPATH. The launcher
(launch_command_line.c) is compiled with ARCH's mingw-w64 compiler into a scratch folder.

- Every row of "Writing a device id" (an id and what to write for it) and of "What a wrong
  writing gives" is run: an id that begins with neither `0-` nor `1-` comes back in the message
  `Cannot find device with id <id>`, which shows exactly what the tool received. The written
  column must also be what the quoting rule of that section gives, and Python's
  subprocess.list2cmdline must bring every id across unchanged.
- The login settings and a card reader id, in UTF-8 through the wide environment and command
  line, reach the SDK as UTF-8 bytes, and the length limits count those bytes.
- A copy of the executable whose manifest sets no code page runs in the ANSI code page, as on
  Windows before version 1903: a reader id beyond ASCII then fails with `Failed to login `.
Exits 77 when the compiler or Wine is missing.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))

from windows_paths import windows_path  # noqa: E402
INTEGRATION = os.path.join(HERE, "..", "..", "docs", "integration.md")
SKIPPED = 77
WRITE_HEADING = "### Writing a device id"
WRONG_HEADING = "### What a wrong writing gives"
EMPTY = "(empty)"
NO_VALUE = "(no value)"
MISSING_VALUE = "the required argument for option '--capture' is missing"


def cell_text(cell):
    """A cell's text: a code span unwrapped, `(empty)` as the empty text."""
    if cell == EMPTY:
        return ""
    span = re.fullmatch(r"`(.*)`", cell)
    return span.group(1) if span else cell


def table_rows(text, heading):
    """The first two cells of each body row of the first table after `heading`."""
    lines = text.split("\n")
    table = []
    for line in lines[lines.index(heading) + 1:]:
        if line.startswith("|"):
            table.append(line)
        elif table or line.startswith("#"):
            break
    return [[cell_text(cell.strip()) for cell in line.strip().strip("|").split(" | ")[:2]] for line in table[2:]]


def quoted(argument):
    """The quoting rule of integration.md: the whole argument in quotes, a `"` as `\\"`, the
    backslashes before a `"` or the closing quote doubled."""
    text, backslashes = '"', 0
    for character in argument:
        if character == "\\":
            backslashes += 1
            continue
        text += "\\" * (backslashes * 2 + 1 if character == '"' else backslashes) + character
        backslashes = 0
    return text + "\\" * (backslashes * 2) + '"'


class Launcher:
    def __init__(self, scratch, wine, tool, exe):
        self.scratch, self.wine, self.tool, self.exe = scratch, wine, tool, exe
        self.request = os.path.join(scratch, "request.txt")
        self.work = os.path.join(scratch, "work")
        os.makedirs(self.work, exist_ok=True)
        # Files that a wildcard in an id would match, were the arguments expanded.
        for name in ("a1b2", "axbx"):
            open(os.path.join(self.work, name), "w", encoding="ascii").close()

    def launch(self):
        return subprocess.run([self.wine, self.exe, windows_path(self.request)], cwd=self.work,
                              capture_output=True, check=False, timeout=60)

    def run(self, arguments, environment=None):
        """The tool started with `"TOOL" ARGUMENTS` as its command line: its parsed document and
        its exit code."""
        lines = [f'"{windows_path(self.tool)}" {arguments}']
        lines += [f"{name}={value}" for name, value in (environment or {}).items()]
        with open(self.request, "w", encoding="utf-8", newline="") as request:
            request.write("\n".join(lines))
        done = self.launch()
        if done.returncode != 0 and not done.stdout and not done.stderr:
            # Nothing at all from the launcher, which always ends its output with the exit code
            # or its own failure: Wine did not start it (seen once in many runs). Once more.
            print(f"wine exited {done.returncode} without starting the launcher; again", file=sys.stderr)
            done = self.launch()
        output = done.stdout.decode("utf-8", "replace")
        ending = re.fullmatch(r"(?s)(.*)exit code (\d+)\n", output)
        if done.returncode != 0 or not ending:
            raise AssertionError(f"launcher failed ({done.returncode}): {output!r} {done.stderr!r}")
        document = ending.group(1)
        return (json.loads(document) if document.strip() else None), int(ending.group(2))


def error(code, message):
    return {"error_code": code, "error_message": message}


def received(text):
    return error(1, MISSING_VALUE) if text == NO_VALUE else error(2, "Cannot find device with id " + text)


def check_rows(launcher, faults):
    with open(INTEGRATION, encoding="utf-8") as document:
        text = document.read()
    written_rows = table_rows(text, WRITE_HEADING)
    wrong_rows = table_rows(text, WRONG_HEADING)
    if not written_rows or not wrong_rows:
        faults.append("no rows under the headings of integration.md")
    runs = []
    for device_id, written in written_rows:
        if quoted(device_id) != written:
            faults.append(f"{device_id!r}: the table writes {written}, the rule gives {quoted(device_id)}")
        runs.append((written, device_id))
        # What Python's subprocess writes for a list of arguments on Windows.
        runs.append((subprocess.list2cmdline([device_id]), device_id))
    runs += [(written, got) for written, got in wrong_rows]
    for written, got in runs:
        document, code = launcher.run("--capture " + written)
        expected = received(got)
        if (document, code) != (expected, expected["error_code"]):
            faults.append(f"--capture {written}: expected {expected}, got {document} (exit code {code})")
    return len(runs)


def check_texts(launcher, faults):
    """UTF-8 through the wide command line and environment: byte limits, and the bytes the SDK gets."""
    scenario = os.path.join(launcher.scratch, "scenario.txt")
    accepted_user, accepted_password = "é" * 16, "ü" * 8  # 32 and 16 bytes in UTF-8
    with open(scenario, "w", encoding="utf-8") as file:
        file.write(f'device serial="Ω-1"\nuser "{accepted_user}"\npassword "{accepted_password}"\n')
    simulator = {"ENROLMENT_READER_SIM_SCENARIO": windows_path(scenario)}
    login = dict(simulator, ENROLMENT_READER_CARD_USER=accepted_user, ENROLMENT_READER_CARD_PASSWORD=accepted_password)
    too_long = "Card reader login setting ENROLMENT_READER_CARD_{} is longer than {} bytes"
    cases = [
        ("--capture 1-Ω-1", login, {"card_id": "0012345678"}),
        ("--capture 1-Ω-1", dict(login, ENROLMENT_READER_CARD_USER="é" * 17), error(2, too_long.format("USER", 32))),
        ("--capture 1-Ω-1", dict(login, ENROLMENT_READER_CARD_PASSWORD="ü" * 9), error(2, too_long.format("PASSWORD", 16))),
        ("--capture 1-Ω-2", login, error(2, "Failed to login no such device")),
        ("--list card", simulator, None),
    ]
    for arguments, environment, expected in cases:
        document, code = launcher.run(arguments, environment)
        if expected is None:
            ids = [device["id"] for device in (document or {}).get("devices", [])]
            if (ids, code) != (["1-Ω-1"], 0):
                faults.append(f"{arguments}: expected the id 1-Ω-1, got {document} (exit code {code})")
        elif (document, code) != (expected, expected.get("error_code", 0)):
            faults.append(f"{arguments} {environment}: expected {expected}, got {document} (exit code {code})")
    return len(cases)


def legacy_copy(tool, folder):
    """A copy of the executable whose manifest names no code page that Windows knows, so that it
    runs in the system's ANSI code page, as on Windows before version 1903."""
    with open(tool, "rb") as exe:
        image = exe.read()
    setting = b">UTF-8</activeCodePage>"
    if image.count(setting) != 1:
        raise AssertionError(f"{tool}: no manifest setting {setting!r}")
    os.makedirs(folder)
    copy = os.path.join(folder, "enrolment-reader.exe")
    with open(copy, "wb") as exe:
        exe.write(image.replace(setting, b">none-</activeCodePage>"))
    return copy


def check_legacy_code_page(scratch, wine, exe, tool, faults):
    """In the ANSI code page a reader id beyond ASCII fails as an unplugged reader's."""
    launcher = Launcher(scratch, wine, legacy_copy(tool, os.path.join(scratch, "legacy")), exe)
    scenario = os.path.join(scratch, "scenario.txt")
    with open(scenario, "w", encoding="utf-8") as file:
        file.write('device serial="Ω-1"\n')
    environment = {"ENROLMENT_READER_SIM_SCENARIO": windows_path(scenario)}
    cases = [("--capture 1-Ω-1", error(2, "Failed to login no such device")),
             # Wine's mapping into Windows-1252: é its own byte, Ω as O, each half of 😀 as ?.
             ('--capture "é Ω😀"', error(2, "Cannot find device with id \ufffd O??"))]
    for arguments, expected in cases:
        document, code = launcher.run(arguments, environment)
        if (document, code) != (expected, 2):
            faults.append(f"ANSI code page, {arguments}: expected {expected}, got {document} (exit code {code})")
    return len(cases)


def main():
    arch = sys.argv[1]
    compiler = shutil.which(f"{arch}-w64-mingw32-gcc-posix")
    wine = os.environ.get("ENROLMENT_READER_E2E_LAUNCHER", "")
    tool = os.environ.get("ENROLMENT_READER_E2E_EXE", "")
    if not compiler or not wine or not tool:
        print("skipped: needs the mingw-w64 C compiler and the Windows suite's Wine setup", file=sys.stderr)
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-command-line-") as scratch:
        exe = os.path.join(scratch, "launch_command_line.exe")
        subprocess.run([compiler, "-std=c11", "-O1", "-s", "-Wall", "-Wextra", "-Werror", "-o", exe,
                        os.path.join(HERE, "launch_command_line.c")], check=True)
        launcher = Launcher(scratch, wine, tool, exe)
        faults = []
        try:
            count = check_rows(launcher, faults) + check_texts(launcher, faults)
            count += check_legacy_code_page(scratch, wine, exe, tool, faults)
        except (AssertionError, subprocess.TimeoutExpired) as failure:
            print(failure, file=sys.stderr)
            return 1
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{count} command lines through CreateProcessW ({arch}), {len(faults)} faults", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
