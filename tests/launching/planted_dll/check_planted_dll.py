#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Where a launching program's working directory holds a stranger's HCUsbSDK.dll: shows under
Wine, with the shipped executable (the build's, stripped as the release strips it), that the DLL
is ignored when the SDKs are beside the executable, and loaded in their place when they are found
only on the PATH. The second outcome documents the risk that the install notes warn of; it is
Windows' search order, not a behaviour of the tool that anyone may rely on.

The planted DLL (planted_library.c) exports what
the tool imports from the card SDK and ends the process with exit code 77 as it is loaded: no
document, and a code that neither the tool nor the simulator gives. It is built here with the
compiler of the Windows build (cmake/toolchains/mingw-common.cmake).

Usage: run-windows-suite.sh ARCH /usr/bin/python3 BUILD -B check_planted_dll.py ARCH
(the suite script makes the Wine prefix and names the loader and the build)."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "scripts", "release"))

from vendor_imports import pe_image  # noqa: E402
from windows_paths import windows_path  # noqa: E402
PLANTED_EXIT = 77
LISTING = b'{"devices":[{"description":"","id":"1-A1B2C3","type":"card","vendor":""}]}\r\n\r\n'
SCENARIO = 'device serial="A1B2C3"\n'
SDKS = ("simulator/card/HCUsbSDK.dll", "simulator/fingerprint/FPModule_SDK.dll")

# name, where the SDKs are (beside the exe, or in a folder on the PATH), the working directory
# (the planted DLL's folder, an empty one, or the SDKs' folder), exit code and standard output
CASES = [
    ("SDKs beside the exe, a DLL planted in the working directory", "beside", "planted", 0, LISTING),
    ("SDKs on the PATH, a DLL planted in the working directory (the risk)", "path", "planted", PLANTED_EXIT, b""),
    ("SDKs on the PATH, an empty working directory", "path", "empty", 0, LISTING),
    ("SDKs on the PATH, started in the SDKs' folder", "path", "sdks", 0, LISTING),
]


def strip_program(build):
    """The strip that the release's `cmake --install --strip` runs."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_STRIP:"):
                return line.rstrip("\n").split("=", 1)[1]
    raise SystemExit(f"{build}/CMakeCache.txt names no CMAKE_STRIP")


def unbound_imports(exe, library):
    """What `exe` imports from `library` (names, and ordinals as numbers) that the DLL at
    `library` does not export. Windows' loader refuses such a DLL before its DllMain runs; Wine's
    binds each missing call to a stub and loads it all the same, so this is checked here."""
    wanted = set()
    for entry in pe_image(exe, "IMPORT").DIRECTORY_ENTRY_IMPORT:
        if entry.dll.decode().lower() == os.path.basename(library).lower():
            wanted |= {imported.name.decode() if imported.name else imported.ordinal for imported in entry.imports}
    exported = pe_image(library, "EXPORT").DIRECTORY_ENTRY_EXPORT.symbols
    return sorted(wanted - {symbol.name.decode() for symbol in exported if symbol.name}
                  - {symbol.ordinal for symbol in exported}, key=str)


def folder(*parts):
    path = os.path.join(*parts)
    os.makedirs(path)
    return path


def main():
    arch = sys.argv[1]
    launcher = os.environ["ENROLMENT_READER_E2E_LAUNCHER"]
    build = os.environ["ENROLMENT_READER_E2E_WINDOWS_BUILD"]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-planted-dll-") as scratch:
        planted = folder(scratch, "planted")
        subprocess.run([f"{arch}-w64-mingw32-gcc-posix", "-shared", "-static-libgcc", "-Wall", "-Werror",
                        "-I", ROOT, "-o", os.path.join(planted, "HCUsbSDK.dll"),
                        os.path.join(ROOT, "tests", "launching", "planted_dll", "planted_library.c")], check=True)
        sdks = folder(scratch, "sdks")
        beside = folder(scratch, "beside")
        for sdk in SDKS:
            shutil.copy(os.path.join(build, sdk), sdks)
            shutil.copy(os.path.join(build, sdk), beside)
        alone = folder(scratch, "alone")
        for exe_folder in (alone, beside):
            subprocess.run([strip_program(build), "-o", os.path.join(exe_folder, "enrolment-reader.exe"),
                            os.path.join(build, "app", "enrolment-reader.exe")], check=True)
        unbound = unbound_imports(os.path.join(alone, "enrolment-reader.exe"), os.path.join(planted, "HCUsbSDK.dll"))
        if unbound:
            raise SystemExit(f"the planted HCUsbSDK.dll does not export {unbound}, which the tool imports")
        working = {"planted": planted, "empty": folder(scratch, "empty"), "sdks": sdks}
        scenario = os.path.join(scratch, "scenario.txt")
        with open(scenario, "w", encoding="utf-8") as file:
            file.write(SCENARIO)
        for name, layout, cwd, code, out in CASES:
            environment = {k: v for k, v in os.environ.items() if not k.startswith("ENROLMENT_READER_")}
            environment["ENROLMENT_READER_SIM_SCENARIO"] = windows_path(scenario)
            environment["WINEPATH"] = windows_path(sdks) if layout == "path" else ""
            exe = os.path.join(beside if layout == "beside" else alone, "enrolment-reader.exe")
            done = subprocess.run([launcher, exe, "--list", "card"], cwd=working[cwd], env=environment,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
            ok = (done.returncode, done.stdout) == (code, out)
            print(f"{'ok' if ok else 'FAIL'} {name}")
            if not ok:
                print(f"  exit code {done.returncode}, standard output {done.stdout!r}; expected {code} and {out!r}")
            failed += not ok
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
