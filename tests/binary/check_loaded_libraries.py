#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Which DLLs the Windows executable loads, as Wine's loader reports them (WINEDEBUG=+loaddll):
every one is named by the executable's import table, or imported in turn by a DLL that was
loaded. A library loaded at run time lies outside that closure: the run in which the simulator's
card SDK loads the probe library, as a vendor's SDK may load one of its own, must show it there.

Usage: run-windows-suite.sh ARCH /usr/bin/python3 BUILD -B check_loaded_libraries.py
(the suite script makes the Wine prefix and names the loader and the build)."""
import ntpath
import os
import re
import subprocess
import sys
import tempfile

from binary_checks import Checks, imported_libraries

COMMAND_LINES = [
    ["--list", "card"],
    ["--list", "fingerprint"],
    ["--capture", "1-SIM0001", "--wiegand", "26"],
    ["--capture", "0-0"],
    ["--capture", "1-NOSUCHREADER"],
    ["--libdirs", "C:/sdk/bin;;D:\\lib; relative", "--list", "card"],
    [],
    ["--wiegand", "twenty"],
]
PROBE = "enrolment-reader-probe.dll"
# `trace:loaddll:... Loaded L"C:\\windows\\system32\\kernel32.dll" at ...`, each backslash written
# twice as in a C string.
LOADED = re.compile(r'Loaded L"((?:[^"\\]|\\.)*)"')


def loaded_modules(log):
    """The modules that the loader reports, by lower-case file name, with the path of each."""
    paths = (match.group(1).replace("\\\\", "\\") for match in LOADED.finditer(log))
    return {ntpath.basename(path).lower(): path for path in paths}


def outside_closure(exe, loaded, wine_dlls):
    """The loaded modules that neither the executable nor a loaded module imports."""
    def imports(name, path):
        # One of this machine's files (Z:) where it lies, a system DLL in Wine's own folder.
        file = path[2:].replace("\\", "/") if path.startswith("Z:\\") else os.path.join(wine_dlls, name)
        return {imported.lower() for imported in imported_libraries(file)}

    closure = {name.lower() for name in imported_libraries(exe)}
    pending = list(closure)
    while pending:
        name = pending.pop()
        if name in loaded:  # one not loaded cannot have loaded anything
            added = imports(name, loaded[name]) - closure
            closure |= added
            pending += added
    return sorted(set(loaded) - closure - {os.path.basename(exe).lower()})


def main():
    launcher = os.environ["ENROLMENT_READER_E2E_LAUNCHER"]
    exe = os.environ["ENROLMENT_READER_E2E_EXE"]
    build = os.environ["ENROLMENT_READER_E2E_WINDOWS_BUILD"]
    wine_dlls = os.environ["ENROLMENT_READER_E2E_WINE_DLLS"]
    probe_folder = "Z:" + os.path.join(os.path.abspath(build), "simulator", "probe").replace("/", "\\")
    runs = [(arguments, "", []) for arguments in COMMAND_LINES]
    runs.append((["--libdirs", probe_folder, "--list", "card"], f'load_library "{PROBE}"\n', [PROBE]))
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-loaded-") as scratch:
        environment = {k: v for k, v in os.environ.items() if not k.startswith("ENROLMENT_READER_")}
        environment["WINEDEBUG"] = "-all,+loaddll"
        environment["ENROLMENT_READER_SIM_TRACE"] = "Z:" + os.path.join(scratch, "trace.txt").replace("/", "\\")
        for arguments, scenario, outside in runs:
            command = " ".join(["enrolment-reader"] + arguments)
            if scenario:
                with open(os.path.join(scratch, "scenario.txt"), "w", encoding="utf-8") as file:
                    file.write(scenario)
                environment["ENROLMENT_READER_SIM_SCENARIO"] = "Z:" + os.path.join(scratch, "scenario.txt").replace(
                    "/", "\\")
            log = subprocess.run([launcher, exe] + arguments, env=environment, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, errors="replace", timeout=60).stderr
            loaded = loaded_modules(log)
            # The loader's report itself: without it the closure check would pass unseen.
            checks.check(f"{command}: the loader reports kernel32.dll and HCUsbSDK.dll",
                         {"kernel32.dll", "hcusbsdk.dll"} <= loaded.keys(), True)
            checks.check(f"{command}: loaded, and imported by none", outside_closure(exe, loaded, wine_dlls), outside)
    return checks.done()


if __name__ == "__main__":
    sys.exit(main())
