# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Which of the vendor's SDK libraries a binary imports, read from the binary itself: the import
table of a Windows executable or DLL, the NEEDED entries of an ELF file. The vendor's libraries
are bound at load time and never part of a package: the user installs them."""
import dataclasses
import subprocess


@dataclasses.dataclass(frozen=True)
class VendorLibrary:
    name: str  # as the SBOM names the package
    file_names: tuple  # the file a binary imports, on each system
    description: str


VENDOR_LIBRARIES = (
    VendorLibrary("HCUsbSDK", ("HCUsbSDK.dll", "libHCUsbSDK.so"), "the vendor's USB SDK of the card readers"),
    VendorLibrary("FPModule_SDK", ("FPModule_SDK.dll", "libFPModule_SDK.so"),
                  "the vendor's SDK of the fingerprint modules"),
)


def pe_image(path, *directories):
    """The Windows image at `path` with the data directories named (IMPORT, EXPORT, RESOURCE...)
    read: the one reader of PE files, which the release and the binary checks share."""
    import pefile  # Debian's python3-pefile, for /usr/bin/python3

    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[f"IMAGE_DIRECTORY_ENTRY_{name}"]
                                           for name in directories])
    return pe


def version_numbers(path):
    """{"FileVersion": (a, b, c, d), "ProductVersion": (a, b, c, d)} of the fixed part of the
    version resource of the Windows image at `path`; None for another file, or an image without
    one."""
    import pefile  # Debian's python3-pefile, for /usr/bin/python3

    try:
        pe = pe_image(path, "RESOURCE")
    except pefile.PEFormatError:
        return None
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return None
    fixed = pe.VS_FIXEDFILEINFO[0]
    return {name: (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
            for name, high, low in (("FileVersion", fixed.FileVersionMS, fixed.FileVersionLS),
                                    ("ProductVersion", fixed.ProductVersionMS, fixed.ProductVersionLS))}


def imported_libraries(path):
    """File names of the shared libraries that a binary imports."""
    with open(path, "rb") as binary:
        magic = binary.read(4)
    if magic[:2] == b"MZ":
        return sorted(entry.dll.decode() for entry in getattr(pe_image(path, "IMPORT"), "DIRECTORY_ENTRY_IMPORT", []))
    if magic == b"\x7fELF":
        output = subprocess.run(["readelf", "--dynamic", "--wide", path], check=True,
                                capture_output=True, text=True).stdout
        return sorted(line.split("[", 1)[1].rstrip("]").strip() for line in output.splitlines()
                      if "(NEEDED)" in line)
    raise ValueError(f"{path} is neither a Windows nor an ELF binary")


def vendor_imports(imported):
    """The vendor libraries among imported file names (compared without case, as Windows does),
    each with the file name that the binary imports."""
    names = {name.lower() for name in imported}
    return [dataclasses.replace(library, file_names=tuple(f for f in library.file_names if f.lower() in names))
            for library in VENDOR_LIBRARIES if any(f.lower() in names for f in library.file_names)]
