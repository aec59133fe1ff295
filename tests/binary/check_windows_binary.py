#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Checks what the Windows loader sees of a Windows build: enrolment-reader.exe has the windowed
subsystem, imports the fingerprint SDK by ordinal only and the card SDK by its names, and needs at
load time no DLL beyond KERNEL32, the C runtime and the two vendor libraries (the C++ runtime,
jsoncpp and Boost are linked in), nothing delay-loaded; it is hardened and carries no link time;
the simulator DLLs export exactly what the vendor's do. The calls, names and ordinals, are those
of the SDKs' lists (readers/card/usb_sdk_calls.h, readers/fingerprint/fpm_sdk_calls.h), read here
as the build reads them.

Usage: check_windows_binary.py WINDOWS_BUILD_DIR"""
import os
import re
import sys

from binary_checks import ROOT, Checks, pe_image

LOAD_TIME_DLLS = re.compile(r"(KERNEL32|msvcrt|api-ms-win-core-[a-z0-9-]+|HCUsbSDK|FPModule_SDK)\.dll", re.IGNORECASE)
HARDENING = ("HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT")


def listed_calls(header, pattern):
    with open(os.path.join(ROOT, header), encoding="utf-8") as file:
        return re.findall(pattern, file.read(), re.MULTILINE)


def imports_of(pe, dll):
    """The import entries for `dll` (its name as the import table writes it)."""
    return [entry for descriptor in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) if descriptor.dll.decode() == dll
            for entry in descriptor.imports]


def exports_of(path):
    """The ordinals of a DLL's export address table, and its exported names."""
    symbols = pe_image(path, "EXPORT").DIRECTORY_ENTRY_EXPORT.symbols
    return sorted(symbol.ordinal for symbol in symbols), sorted(symbol.name.decode() for symbol in symbols
                                                                if symbol.name)


def main():
    build = sys.argv[1]
    card_calls = sorted(listed_calls("readers/card/usb_sdk_calls.h", r"^USB_SDK_CALL\([^,]*, *([A-Za-z_]\w*) *,"))
    fingerprint_ordinals = sorted(int(ordinal) for ordinal in
                                  listed_calls("readers/fingerprint/fpm_sdk_calls.h", r"^FPM_SDK_CALL\( *(\d+) *,"))
    if not card_calls or not fingerprint_ordinals:
        print("FAIL cannot read the SDKs' lists of calls")
        return 1
    checks = Checks()
    pe = pe_image(os.path.join(build, "app", "enrolment-reader.exe"), "IMPORT")
    header = pe.OPTIONAL_HEADER
    checks.check("subsystem", header.Subsystem, 2)  # IMAGE_SUBSYSTEM_WINDOWS_GUI
    # Relocatable at a random base (high entropy on 64-bit), data pages not executable.
    flags = [flag for flag in HARDENING if getattr(header, f"IMAGE_DLLCHARACTERISTICS_{flag}")]
    checks.check("hardening", flags, list(HARDENING if pe.PE_TYPE == 0x20B else HARDENING[1:]))
    checks.check("no-link-time", pe.FILE_HEADER.TimeDateStamp, 0)

    fingerprint = imports_of(pe, "FPModule_SDK.dll")
    checks.check("fingerprint-ordinals", sorted(entry.ordinal for entry in fingerprint if entry.import_by_ordinal),
                 fingerprint_ordinals)
    checks.check("fingerprint-no-names", [entry.name for entry in fingerprint if not entry.import_by_ordinal], [])
    card = imports_of(pe, "HCUsbSDK.dll")
    checks.check("card-names", sorted(entry.name.decode() if entry.name else f"#{entry.ordinal}" for entry in card),
                 card_calls)

    # Load-time imports: KERNEL32 with the api-ms-win-core sets it forwards, the C runtime and the
    # two vendor DLLs, and nothing delay-loaded.
    dlls = [descriptor.dll.decode() for descriptor in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    checks.check("only-kernel32-runtime-and-vendor-dlls", [dll for dll in dlls if not LOAD_TIME_DLLS.fullmatch(dll)],
                 [])
    delay = header.DATA_DIRECTORY[13]  # IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT
    checks.check("no-delay-loaded-dlls", (delay.VirtualAddress, delay.Size), (0, 0))

    checks.check("simulator-fingerprint-exports",
                 exports_of(os.path.join(build, "simulator", "fingerprint", "FPModule_SDK.dll")),
                 (fingerprint_ordinals, []))
    checks.check("simulator-card-exports", exports_of(os.path.join(build, "simulator", "card", "HCUsbSDK.dll"))[1],
                 card_calls)
    return checks.done()


if __name__ == "__main__":
    sys.exit(main())
