# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Builds the Windows Installer package (MSI) of one Windows target from a folder that holds the
package's tree, with wixl from scripts/release/enrolment-reader.wxs: the same bytes from the same
tree, target, version, commit and source date (docs/releasing.md, "The MSI packages")."""
import hashlib
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import uuid
from collections import namedtuple
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "lib"))

from archives import list_files  # noqa: E402
from targets import windows_arches  # noqa: E402
from vendor_imports import version_numbers  # noqa: E402

WXS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "enrolment-reader.wxs")
MANUFACTURER = "The enrolment-reader authors"

# win64: each component's Win64 attribute; wixl marks a component 64-bit through it alone,
# whatever the package's platform.
Target = namedtuple("Target", "upgrade_code product_name wixl_arch platform program_files win64")
# The MSI fields of each Windows architecture. The UpgradeCode of each target ties all its versions
# together, so that a new one replaces the installed one: never change them. Both packages can be
# installed side by side, each in its own Program Files folder: the 64-bit one says so in its name.
MSI_FIELDS = {
    "i686": Target("{5708ABFF-0239-48EF-A33E-AF69A01C86BA}", "enrolment-reader", "x86", "Intel",
                   "ProgramFilesFolder", "no"),
    "x86_64": Target("{2B185015-79C0-4E78-A6C3-689E35E4F277}", "enrolment-reader (64-bit)", "x64", "x64",
                     "ProgramFiles64Folder", "yes"),
}
# The Windows targets of CMakePresets.json, in its order (a KeyError names one without MSI fields).
TARGETS = {arch: MSI_FIELDS[arch] for arch in windows_arches()}
# The registry value, below HKEY_LOCAL_MACHINE in the target's own view, that remembers INSTALLDIR
# for a later run of Windows Installer (docs/releasing.md, "The MSI packages").
FOLDER_KEY = r"Software\enrolment-reader"
FOLDER_VALUE = "InstallDir"
# The public properties that Windows Installer passes from the command line to its elevated part:
# those of MajorUpgrade, which wixl lists in SecureCustomProperties, and INSTALLDIR, which WiX's
# Secure="yes" (that wixl lacks) would add there.
SECURE_PROPERTIES = "INSTALLDIR;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED"
# Every other code is a name-based UUID in this namespace.
NAMESPACE = uuid.UUID("85EC47D5-6749-493C-AFFF-B919C9D0DD1C")
# The project's version: MAJOR.MINOR.PATCH in decimal. Windows Installer's ProductVersion is
# major.minor.build, at most 255.255.65535.
VERSION = re.compile(r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)")
VERSION_LIMITS = (255, 255, 65535)


class MsiError(Exception):
    pass


class UnfitVersion(MsiError):
    pass


def _code(*parts):
    return "{%s}" % str(uuid.uuid5(NAMESPACE, "\n".join(parts))).upper()


def product_code(arch, version):
    """One per target and version: Windows Installer takes two packages with one ProductCode for
    the same product, so a version from another commit is not installed beside it."""
    return _code("product", arch, version)


def package_code(arch, version, commit, content):
    """One per package: content is the content_digest of the files it packs, which a signed
    executable changes."""
    return _code("package", arch, version, commit, content)


def content_digest(staging, files):
    """The SHA-256 of the names and contents of the files below staging."""
    digest = hashlib.sha256()
    for path in files:
        digest.update(f"{hashlib.sha256(pathlib.Path(staging, path).read_bytes()).hexdigest()}  {path}\n".encode())
    return digest.hexdigest()


def component_code(arch, path):
    """The same for a file at the same place in every version of the target's package."""
    return _code("component", arch, path)


def check_version(version):
    numbers = VERSION.fullmatch(version)
    if not numbers or any(int(part) > limit for part, limit in zip(numbers.groups(), VERSION_LIMITS)):
        raise UnfitVersion(f"version {version!r} cannot be an MSI ProductVersion, which is major.minor.build "
                           f"in decimal, at most {'.'.join(map(str, VERSION_LIMITS))}")


def _identifier(kind, path):
    """A Windows Installer identifier (at most 72 letters, digits, "_" and ".") for the directory,
    component or file at path: readable in the installer's log, unique through the digest."""
    readable = re.sub(r"[^A-Za-z0-9_.]", "_", path)[:48]
    return f"{kind}_{readable}_{uuid.uuid5(NAMESPACE, path).hex[:12].upper()}"


def render_files_fragment(files, arch):
    """The wixl fragment of the relative paths files, sorted (as list_files gives them): one
    component per file, keyed by it, in the directories of its path below INSTALLDIR."""
    wix = ElementTree.Element("Wix", xmlns="http://schemas.microsoft.com/wix/2006/wi")
    fragment = ElementTree.SubElement(wix, "Fragment")
    directories = {"": ElementTree.SubElement(fragment, "DirectoryRef", Id="INSTALLDIR")}
    group = ElementTree.SubElement(fragment, "ComponentGroup", Id="PackageFiles")

    def directory(folder):  # made at the first file below it: in the order of the sorted paths
        if folder not in directories:
            parent, _, name = folder.rpartition("/")
            directories[folder] = ElementTree.SubElement(directory(parent), "Directory",
                                                         Id=_identifier("D", folder + "/"), Name=name)
        return directories[folder]

    for path in files:
        folder, _, name = path.rpartition("/")
        component = ElementTree.SubElement(directory(folder), "Component", Id=_identifier("C", path),
                                           Guid=component_code(arch, path), Win64=TARGETS[arch].win64)
        ElementTree.SubElement(component, "File", Id=_identifier("F", path), Name=name, Source=path, KeyPath="yes")
        ElementTree.SubElement(group, "ComponentRef", Id=_identifier("C", path))
    return ElementTree.tostring(wix, encoding="unicode", xml_declaration=True)


def write_msi(staging, output, arch, version, commit, source_date_epoch):
    """Writes to output the MSI of arch (i686 or x86_64) that installs the files below staging,
    which stays as it is."""
    check_version(version)
    target = TARGETS[arch]
    files = list_files(staging)
    if not files:
        raise MsiError(f"no files below {staging}")
    with tempfile.TemporaryDirectory(prefix="enrolment-reader-msi.") as work:
        # wixl packs each file with its time (its mode counts for nothing): copies with the source date.
        tree = os.path.join(work, "tree")
        shutil.copytree(staging, tree, copy_function=shutil.copyfile)
        for path in files:
            os.utime(os.path.join(tree, path), (source_date_epoch, source_date_epoch))
        fragment = os.path.join(work, "files.wxs")
        pathlib.Path(fragment).write_text(render_files_fragment(files, arch), encoding="utf-8")
        msi = os.path.join(work, "package.msi")
        defines = {"ProductName": target.product_name, "Version": version, "Commit": commit,
                   "ProductCode": product_code(arch, version),
                   "PackageCode": package_code(arch, version, commit, content_digest(staging, files)),
                   "UpgradeCode": target.upgrade_code, "ProgramFiles": target.program_files,
                   "Win64": target.win64, "FolderKey": FOLDER_KEY, "FolderValue": FOLDER_VALUE,
                   "FolderComponentCode": component_code(arch, f"HKLM\\{FOLDER_KEY}\\{FOLDER_VALUE}")}
        # wixl stamps the summary with the time of the build: it reads the source date instead.
        stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(source_date_epoch))
        command = ["faketime", "-f", stamp, "wixl", "-a", target.wixl_arch, "-o", msi,
                   *[f"--define={name}={value}" for name, value in defines.items()]]
        environment = _without_faketime(os.environ, TZ="UTC", LC_ALL="C.UTF-8")
        # Sources are found from the working folder: wixl takes no absolute path for them.
        _run(command + [WXS, fragment], cwd=tree, env=environment)
        queries = [f"UPDATE `Property` SET `Value` = '{SECURE_PROPERTIES}' WHERE `Property` = 'SecureCustomProperties'"]
        # wixl leaves every file unversioned, which Windows Installer then compares by the hash
        # in MsiFileHash: a versioned file carries its version there, and has no hash.
        for path in files:
            numbers = version_numbers(os.path.join(staging, path))
            if numbers is not None:
                identifier = _identifier("F", path)
                version_of_file = ".".join(map(str, numbers["FileVersion"]))
                queries += [f"UPDATE `File` SET `Version` = '{version_of_file}' WHERE `File` = '{identifier}'",
                            f"DELETE FROM `MsiFileHash` WHERE `File_` = '{identifier}'"]
        # wixl writes a random package code whatever the source says; the other fields as wixl
        # wrote them. msibuild's -s takes the rest of its command line: it comes last.
        _run(["msibuild", msi, *[part for query in queries for part in ("-q", query)], "-s",
              f"{target.product_name} {version}", MANUFACTURER, f"{target.platform};1033", defines["PackageCode"]],
             env=environment)
        shutil.copyfile(msi, output)


def _without_faketime(environment, **settings):
    """environment with settings, and without a faketime that the whole build may run under
    (faketime would warn that wixl's runs inside it)."""
    kept = {name: value for name, value in environment.items() if not name.startswith("FAKETIME")}
    preload = [library for library in kept.pop("LD_PRELOAD", "").split(":") if library and "libfaketime" not in library]
    if preload:
        kept["LD_PRELOAD"] = ":".join(preload)
    return dict(kept, **settings)


def _run(command, **options):
    tool = command[3] if command[0] == "faketime" else command[0]
    try:
        status = subprocess.run(command, **options).returncode
    except FileNotFoundError:
        raise MsiError(f"{command[0]} is not installed (Debian's packages faketime, wixl and msitools)") from None
    if status != 0:
        raise MsiError(f"{tool} failed with exit code {status}")
