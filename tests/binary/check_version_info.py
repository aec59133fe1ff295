#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Reads the version resource of a Windows executable or simulator DLL back and compares it with
what the build was given. Run with Debian's /usr/bin/python3 (python3-pefile).

Usage: check_version_info.py FILE VERSION COMMIT"""
import os
import sys

from binary_checks import pe_image, version_numbers


def read_version_info(path):
    numbers = version_numbers(path)
    if numbers is None:
        return None, {}
    pe = pe_image(path, "RESOURCE")
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                for key, value in table.entries.items():
                    strings[key.decode()] = value.decode()
    return numbers, strings


def expected_identity(file_name):
    """What the file says it is: the tool, or the simulator standing in for a vendor library."""
    if file_name == "enrolment-reader.exe":
        return {"ProductName": "enrolment-reader", "FileDescription": "Lists and reads USB enrolment readers",
                "OriginalFilename": file_name}
    return {"ProductName": "enrolment-reader reader simulator", "OriginalFilename": file_name,
            "FileDescription": f"enrolment-reader reader simulator: a stand-in for {file_name}, not for production",
            "Comments": f"For testing only: replaces the vendor's {file_name} in integration tests. "
                        "It reads no reader."}


def main():
    path, version, commit = sys.argv[1:4]
    numbers, strings = read_version_info(path)
    if numbers is None:
        print(f"FAIL {path} has no version resource")
        return 1
    want_numbers = tuple(int(part) for part in version.split(".")) + (0,)
    want = {
        "FileVersion": version,
        "ProductVersion": version,
        "LegalCopyright": "Copyright (c) The enrolment-reader authors. MIT License.",
        "Commit": commit,
    }
    want.update(expected_identity(os.path.basename(path)))
    failures = [f"{key}: want {value!r}, got {strings.get(key)!r}"
                for key, value in want.items() if strings.get(key) != value]
    failures += [f"fixed {key}: want {want_numbers}, got {value}"
                 for key, value in numbers.items() if value != want_numbers]
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(want) + len(numbers) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
