#!/usr/bin/env python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""What a launching program on Linux sees in the cases docs/integration.md describes for it.

Usage: check_launch_outcomes.py CASE TOOL
CASE is one of:
- crash-python, crash-shell, crash-java, crash-node: the tool dies of SIGSEGV while it waits in
  the card read; each launcher must report the death by signal as integration.md says (Python's
  returncode -11, the shell's status 139, Java's exitValue 139, Node's code null and signal
  SIGSEGV) and no document. The signal is sent to the tool: its default action is the one a
  fault in a vendor SDK takes.
- jvm-locale: a Java launcher in the C locale passes the id `1-é` of a listed reader as `1-?`,
  which fails as an unplugged reader does, and the probe id `x-é` comes back as `x-?`; in
  C.UTF-8 both arrive unchanged, as they do in the C locale with -Dfile.encoding=UTF-8 (JDK 17)
  but not with -Dsun.jnu.encoding=UTF-8.
- foreign-encoding: the listed id `1-é` given in Windows-1252 (the byte E9) fails with
  `Failed to login no such device`.
Exits 77 when the launcher's runtime is missing.
"""
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
# The stage command just before the card read: once it is traced, the capture waits in the read.
IN_CARD_READ = "stage=2,1,3,1"
NO_SUCH_DEVICE = {"error_code": 2, "error_message": "Failed to login no such device"}
CARD = {"card_id": "0012345678"}


class Scratch:
    """A scenario and a trace for the simulator in a folder of their own."""

    def __init__(self, folder, scenario):
        self.trace = os.path.join(folder, "trace.txt")
        path = os.path.join(folder, "scenario.txt")
        with open(path, "w", encoding="utf-8") as file:
            file.write(scenario)
        self.environment = dict(os.environ, ENROLMENT_READER_SIM_SCENARIO=path, ENROLMENT_READER_SIM_TRACE=self.trace)

    def wait_for_card_read(self, process):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and process.poll() is None:
            if os.path.exists(self.trace):
                with open(self.trace, encoding="utf-8", errors="replace") as trace:
                    if IN_CARD_READ in trace.read():
                        return
            time.sleep(0.02)
        raise AssertionError("the capture never reached the card read")


def launcher_command(name, tool, arguments):
    """The launcher `name` starting the tool with `arguments`, or None when its runtime is missing."""
    if name == "shell":
        script = '"$@" & echo "pid $!"; wait "$!"; echo "status $?"'
        return ["/bin/sh", "-c", script, "sh", tool] + arguments
    runtime = {"java": "java", "node": "node"}[name]
    path = shutil.which(runtime)
    if path is None:
        return None
    source = {"java": "ChildEnd.java", "node": "child_end.js"}[name]
    return [path, os.path.join(HERE, source), tool] + arguments


def crash(name, tool, folder):
    scratch = Scratch(folder, "delay USB_SDK_GetDeviceConfig 20000\n")
    arguments = ["--capture", "1-SIM0001"]
    if name == "python":
        process = subprocess.Popen([tool] + arguments, stdout=subprocess.PIPE, env=scratch.environment)
        scratch.wait_for_card_read(process)
        os.kill(process.pid, signal.SIGSEGV)
        output, _ = process.communicate(timeout=30)
        return [] if (process.returncode, output) == (-11, b"") else [f"returncode {process.returncode}, {output!r}"]
    command = launcher_command(name, tool, arguments)
    if command is None:
        return None
    # The shell's own line of the death (dash: "Segmentation fault") goes to standard error.
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=scratch.environment,
                               text=True)
    lines = []
    while not lines or not lines[-1].startswith("pid "):
        line = process.stdout.readline()
        if not line:
            return [f"the launcher ended before it named the tool's pid: {lines}"]
        lines.append(line)
    scratch.wait_for_card_read(process)
    os.kill(int(lines[-1].split()[1]), signal.SIGSEGV)
    report, errors = process.communicate(timeout=30)
    expected = {"shell": "status 139\n", "java": "exitValue 139\n", "node": "code null signal SIGSEGV\n"}[name]
    return [] if (report, process.returncode) == (expected, 0) else [f"{report!r} {errors!r} (exit code {process.returncode})"]


def locale_environment(environment, locale):
    cleaned = {name: value for name, value in environment.items() if not name.startswith(("LC_", "LANG"))}
    return dict(cleaned, LC_ALL=locale)


def java_run(tool, environment, options, arguments):
    """The document and the exit value of the tool started by the Java launcher, and its encodings."""
    command = [shutil.which("java")] + options + [os.path.join(HERE, "ChildEnd.java"), tool] + arguments
    done = subprocess.run(command, capture_output=True, env=environment, check=False, timeout=120)
    lines = done.stdout.decode("ascii", "replace").strip().split("\n")
    if done.returncode != 0 or len(lines) < 3 or not lines[-1].startswith("exitValue "):
        raise AssertionError(f"the Java launcher failed: {done.stdout!r} {done.stderr!r}")
    document = json.loads("\n".join(lines[2:-1]))
    return document, int(lines[-1].split()[1]), lines[0]


def jvm_locale(tool, folder):
    if shutil.which("java") is None:
        return None
    scratch = Scratch(folder, 'device serial="é"\n')
    faults = []
    probe = {"error_code": 2, "error_message": "Cannot find device with id x-é"}
    lost = {"error_code": 2, "error_message": "Cannot find device with id x-?"}
    cases = [
        ("C", [], "ANSI_X3.4-1968", NO_SUCH_DEVICE, lost),
        ("C", ["-Dsun.jnu.encoding=UTF-8"], "ANSI_X3.4-1968", NO_SUCH_DEVICE, lost),
        ("C", ["-Dfile.encoding=UTF-8"], "ANSI_X3.4-1968", CARD, probe),
        ("C.UTF-8", [], "UTF-8", CARD, probe),
    ]
    for locale, options, jnu_encoding, capture, probed in cases:
        environment = locale_environment(scratch.environment, locale)
        for arguments, expected in ((["--capture", "1-\\u00e9"], capture), (["--capture", "x-\\u00e9"], probed)):
            document, code, encodings = java_run(tool, environment, options, arguments)
            if (document, code) != (expected, 2 if "error_code" in expected else 0):
                faults.append(f"{locale} {options} {arguments}: {document} (exit value {code})")
            if f"sun.jnu.encoding={jnu_encoding} " not in encodings + " ":
                faults.append(f"{locale} {options}: {encodings}")
    listed = subprocess.run([tool, "--list", "card"], capture_output=True, env=scratch.environment, check=False)
    if json.loads(listed.stdout)["devices"][0]["id"] != "1-é":
        faults.append(f"the reader is not listed as 1-é: {listed.stdout!r}")
    return faults


def foreign_encoding(tool, folder):
    scratch = Scratch(folder, 'device serial="é"\n')
    faults = []
    for serial, expected in (("é".encode("cp1252"), NO_SUCH_DEVICE), ("é".encode("utf-8"), CARD)):
        done = subprocess.run([tool.encode(), b"--capture", b"1-" + serial], capture_output=True,
                              env=scratch.environment, check=False)
        if (json.loads(done.stdout), done.returncode) != (expected, 2 if "error_code" in expected else 0):
            faults.append(f"1-{serial!r}: {done.stdout!r} (exit code {done.returncode})")
    return faults


def main():
    case, tool = sys.argv[1], os.path.abspath(sys.argv[2])
    # A death by SIGSEGV writes no core file of the test.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-launch-") as folder:
        if case.startswith("crash-"):
            faults = crash(case[len("crash-"):], tool, folder)
        else:
            faults = {"jvm-locale": jvm_locale, "foreign-encoding": foreign_encoding}[case](tool, folder)
    if faults is None:
        print(f"skipped: the runtime of {case} is missing", file=sys.stderr)
        return SKIPPED
    for fault in faults:
        print(f"{case}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
