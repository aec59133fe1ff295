#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Unit tests of the MSI builder: the codes it derives, the versions it takes, the list of files
it gives wixl, the file versions it reads, and (with wixl installed) the same bytes from the same
tree whatever the files' times, the folder, the clock and the time zone, with the source date as
the only time inside; a versioned executable recorded as such, and a package code that follows
the packed bytes."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

RELEASE_TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts", "release")
sys.path.insert(0, RELEASE_TOOLS)

from make_msi import (TARGETS, UnfitVersion, check_version, component_code, content_digest,  # noqa: E402
                      package_code, product_code, render_files_fragment, write_msi)
from vendor_imports import version_numbers  # noqa: E402

# write_msi(staging, output, arch, version, commit, source_date_epoch) in a process of its own.
WRITE_MSI = "import sys; sys.path.insert(0, sys.argv[1]); from make_msi import write_msi; " \
    "write_msi(*sys.argv[2:7], int(sys.argv[7]))"
COMMIT = "043ce41eb519b79067883fddae89d1ab3a9f17b4"
# Windows Installer takes a GUID in upper case only.
GUID = re.compile(r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_.]{0,71}")
WIX = "{http://schemas.microsoft.com/wix/2006/wi}"


class CodesTest(unittest.TestCase):
    def test_the_upgrade_codes_stay_what_installed_packages_carry(self):
        self.assertEqual({arch: target.upgrade_code for arch, target in TARGETS.items()},
                         {"i686": "{5708ABFF-0239-48EF-A33E-AF69A01C86BA}",
                          "x86_64": "{2B185015-79C0-4E78-A6C3-689E35E4F277}"})

    def test_the_product_code_is_that_of_target_and_version_alone(self):
        codes = {build: product_code(*build) for build in [("i686", "1.0.0"), ("x86_64", "1.0.0"), ("i686", "1.0.1")]}
        self.assertEqual(codes, {build: product_code(*build) for build in codes})
        self.assertEqual(len(set(codes.values())), len(codes))
        for code in list(codes.values()) + [target.upgrade_code for target in TARGETS.values()]:
            self.assertRegex(code, GUID)

    def test_the_package_code_is_that_of_target_version_commit_and_packed_files(self):
        builds = [("i686", "1.0.0", COMMIT, "a" * 64), ("x86_64", "1.0.0", COMMIT, "a" * 64),
                  ("i686", "1.0.1", COMMIT, "a" * 64), ("i686", "1.0.0", COMMIT[:-1] + "5", "a" * 64),
                  ("i686", "1.0.0", COMMIT, "b" * 64)]
        codes = [package_code(*build) for build in builds]
        self.assertEqual(codes, [package_code(*build) for build in builds])
        self.assertEqual(len(set(codes + [product_code("i686", "1.0.0")])), len(codes) + 1)
        for code in codes:
            self.assertRegex(code, GUID)

    def test_the_digest_of_the_packed_files_follows_their_names_and_bytes_not_their_times(self):
        def digest(files, stamp=1000000000):
            with tempfile.TemporaryDirectory() as folder:
                for path, data in files.items():
                    os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
                    with open(os.path.join(folder, path), "wb") as file:
                        file.write(data)
                    os.utime(os.path.join(folder, path), (stamp, stamp))
                return content_digest(folder, sorted(files))
        tree = {"bin/enrolment-reader.exe": b"MZ unsigned", "LICENSE": b"MIT\n"}
        self.assertEqual(digest(tree), digest(tree, stamp=1500000000))
        others = [dict(tree, **{"bin/enrolment-reader.exe": b"MZ signed"}),
                  {"bin/enrolment-reader.exe": b"MZ unsigned", "LICENCE": b"MIT\n"},
                  {"bin/enrolment-reader.exe": b"MZ unsignedMIT\n", "LICENSE": b""},
                  dict(tree, **{"README.md": b""})]
        digests = [digest(files) for files in [tree] + others]
        self.assertEqual(len(set(digests)), len(digests))

    def test_a_component_keeps_its_code_across_versions_and_differs_by_target_and_path(self):
        codes = {(arch, path): component_code(arch, path) for arch in TARGETS
                 for path in ("bin/enrolment-reader.exe", "LICENSE", "docs/LICENSE")}
        self.assertEqual(codes[("i686", "LICENSE")], component_code("i686", "LICENSE"))
        self.assertEqual(len(set(codes.values())), len(codes))
        self.assertRegex(codes[("x86_64", "LICENSE")], GUID)


class VersionTest(unittest.TestCase):
    def test_versions_windows_installer_takes(self):
        for version in ["1.0.0", "0.0.1", "255.255.65535", "10.20.300"]:
            check_version(version)

    def test_other_versions_stop_the_build_with_the_reason(self):
        for version in ["1.0", "1.0.0.0", "256.0.0", "1.256.0", "1.0.65536", "1.0.0-rc1", "01.0.0", "1..0", "v1.0.0"]:
            with self.subTest(version), self.assertRaisesRegex(UnfitVersion, "major.minor.build .* 255.255.65535"):
                check_version(version)

    def test_the_build_says_so_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            with self.assertRaisesRegex(UnfitVersion, "^version '1.0' cannot be an MSI ProductVersion"):
                write_msi(folder, os.path.join(folder, "out.msi"), "i686", "1.0", COMMIT, 1700000000)
            self.assertEqual(os.listdir(folder), [])


MINGW = ("x86_64-w64-mingw32-gcc", "x86_64-w64-mingw32-windres")


def build_executable(folder, name, file_version=None):
    """A small Windows executable, with a version resource of file_version (a, b, c, d) if given."""
    source = os.path.join(folder, name + ".c")
    with open(source, "w", encoding="utf-8") as file:
        file.write("int main(void) { return 0; }\n")
    objects = []
    if file_version:
        resource = os.path.join(folder, name + ".rc")
        numbers = ",".join(map(str, file_version))
        with open(resource, "w", encoding="utf-8") as file:
            file.write(f"1 VERSIONINFO\nFILEVERSION {numbers}\nPRODUCTVERSION {numbers}\nBEGIN\nEND\n")
        objects.append(os.path.join(folder, name + ".o"))
        subprocess.run([MINGW[1], resource, "-O", "coff", "-o", objects[0]], check=True)
    executable = os.path.join(folder, name + ".exe")
    subprocess.run([MINGW[0], "-s", "-o", executable, source, *objects], check=True)
    return executable


class FileVersionTest(unittest.TestCase):
    def test_what_is_not_a_pe_file_has_no_version(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, data in [("LICENSE", b"MIT\n"), ("stub.exe", b"MZ\x90\x00" * 100), ("empty", b"")]:
                with self.subTest(name):
                    with open(os.path.join(folder, name), "wb") as file:
                        file.write(data)
                    self.assertIsNone(version_numbers(os.path.join(folder, name)))

    @unittest.skipUnless(all(shutil.which(tool) for tool in MINGW), "mingw-w64 is missing")
    def test_an_executable_gives_the_file_version_of_its_version_resource(self):
        with tempfile.TemporaryDirectory() as folder:
            numbers = version_numbers(build_executable(folder, "versioned", (1, 2, 65535, 4)))
            self.assertEqual(numbers["FileVersion"], (1, 2, 65535, 4))
            self.assertIsNone(version_numbers(build_executable(folder, "plain")))


class FilesFragmentTest(unittest.TestCase):
    # Paths that a careless identifier would merge, or make too long.
    FILES = ["LICENSE", "a-b.txt", "a_b.txt", "bin/enrolment-reader.exe", "docs/deep/x/" + "long-name-" * 10 + ".md"]

    def components(self, arch):
        root = ElementTree.fromstring(render_files_fragment(self.FILES, arch))
        found = {}

        def walk(element, folder):
            for child in element:
                if child.tag == WIX + "Directory":
                    walk(child, folder + child.get("Name") + "/")
                elif child.tag == WIX + "Component":
                    (file,) = child
                    found[folder + file.get("Name")] = (child, file)
        (directory_ref,) = root.iter(WIX + "DirectoryRef")
        self.assertEqual(directory_ref.get("Id"), "INSTALLDIR")
        walk(directory_ref, "")
        references = [reference.get("Id") for reference in root.iter(WIX + "ComponentRef")]
        identifiers = [element.get("Id") for kind in ("Directory", "Component", "File")
                       for element in root.iter(WIX + kind)]
        return found, references, identifiers

    def test_one_component_per_file_at_its_path_with_the_file_as_key_path(self):
        for arch, win64 in [("i686", "no"), ("x86_64", "yes")]:
            found, references, _ = self.components(arch)
            self.assertEqual(sorted(found), self.FILES)
            for path, (component, file) in found.items():
                self.assertEqual((component.get("Guid"), component.get("Win64"), file.get("Source"),
                                  file.get("KeyPath")), (component_code(arch, path), win64, path, "yes"))
            self.assertEqual(sorted(references), sorted(component.get("Id") for component, _ in found.values()))

    def test_identifiers_are_unique_and_valid_for_windows_installer(self):
        _, _, identifiers = self.components("i686")
        self.assertEqual(len(set(identifiers)), len(identifiers))
        for identifier in identifiers:
            self.assertRegex(identifier, f"^{IDENTIFIER.pattern}$")


@unittest.skipUnless(all(shutil.which(tool) for tool in ("wixl", "msibuild", "faketime")),
                     "wixl, msibuild or faketime is missing")
class ReproducibleTest(unittest.TestCase):
    def test_the_same_tree_gives_the_same_bytes_and_stays_as_it_was(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        outputs = []
        for number, stamp in enumerate([1000000000, 1500000000]):
            staging = os.path.join(work, f"staging-{number}", "deeper" * number)
            for path, data in [("bin/enrolment-reader.exe", b"MZ\x90\x00" * 100), ("LICENSE", b"MIT\n")]:
                os.makedirs(os.path.dirname(os.path.join(staging, path)), exist_ok=True)
                with open(os.path.join(staging, path), "wb") as file:
                    file.write(data)
                os.utime(os.path.join(staging, path), (stamp, stamp))
            outputs.append(os.path.join(work, f"{number}.msi"))
            if number == 0:
                write_msi(staging, outputs[-1], "x86_64", "1.2.3", COMMIT, 1700000000)
            else:
                # Run three days later on another time zone's clock.
                subprocess.run(["faketime", "+3 days", sys.executable, "-B", "-c", WRITE_MSI, RELEASE_TOOLS, staging,
                                outputs[-1], "x86_64", "1.2.3", COMMIT, "1700000000"],
                               env=dict(os.environ, TZ="Pacific/Kiritimati"), check=True)
            self.assertEqual(os.stat(os.path.join(staging, "LICENSE")).st_mtime, stamp)
        with open(outputs[0], "rb") as first, open(outputs[1], "rb") as second:
            self.assertTrue(first.read() == second.read(), "the two packages differ")
        summary = msiinfo("suminfo", outputs[0]).decode()
        digest = content_digest(staging, ["LICENSE", "bin/enrolment-reader.exe"])
        self.assertIn(f"Revision number (UUID): {package_code('x86_64', '1.2.3', COMMIT, digest)}", summary)
        self.assertIn("Template: x64;1033", summary)
        # The source date, wherever wixl would take the time of the build or of the files.
        self.assertIn(f"Created: {time.asctime(time.gmtime(1700000000))}", summary)
        self.assertEqual(cabinet_times(outputs[0]), {time.gmtime(1700000000)[:6]})


@unittest.skipUnless(all(shutil.which(tool) for tool in ("wixl", "msibuild", "faketime", *MINGW)),
                     "wixl, msibuild, faketime or mingw-w64 is missing")
class VersionedPackageTest(unittest.TestCase):
    def test_the_executable_is_versioned_and_another_executable_is_another_package(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        staging = os.path.join(work, "staging")
        os.makedirs(os.path.join(staging, "bin"))
        shutil.move(build_executable(work, "tool", (1, 2, 3, 0)), os.path.join(staging, "bin", "enrolment-reader.exe"))
        with open(os.path.join(staging, "LICENSE"), "wb") as file:
            file.write(b"MIT\n")
        unsigned = os.path.join(work, "unsigned.msi")
        write_msi(staging, unsigned, "i686", "1.2.3", COMMIT, 1700000000)
        files = {row[2]: row for row in table(unsigned, "File")}
        self.assertEqual({name: row[4] for name, row in files.items()},
                         {"enrolment-reader.exe": "1.2.3.0", "LICENSE": ""})
        self.assertEqual([row[0] for row in table(unsigned, "MsiFileHash")], [files["LICENSE"][0]])
        # What signing does to the staged executable: bytes added after its image.
        with open(os.path.join(staging, "bin", "enrolment-reader.exe"), "ab") as file:
            file.write(b"\0" * 8 + b"signature")
        signed = os.path.join(work, "signed.msi")
        write_msi(staging, signed, "i686", "1.2.3", COMMIT, 1700000000)
        codes = [(dict(table(msi, "Property"))["ProductCode"], summary_field(msi, "Revision number (UUID)"))
                 for msi in (unsigned, signed)]
        self.assertEqual(codes[0][0], codes[1][0])
        self.assertNotEqual(codes[0][1], codes[1][1])
        self.assertEqual(codes[1][1], package_code("i686", "1.2.3", COMMIT, content_digest(staging, [
            "LICENSE", "bin/enrolment-reader.exe"])))


def table(msi, name):
    """The rows of a table of the package, each a list of its fields."""
    lines = msiinfo("export", msi, name).decode().replace("\r", "").splitlines()[3:]
    return [line.split("\t") for line in lines]


def summary_field(msi, name):
    (value,) = [line.split(": ", 1)[1] for line in msiinfo("suminfo", msi).decode().splitlines()
                if line.startswith(name + ": ")]
    return value


def msiinfo(*arguments):
    return subprocess.run(["msiinfo", *arguments], capture_output=True, check=True,
                          env=dict(os.environ, TZ="UTC", LC_ALL="C")).stdout


def cabinet_times(msi):
    """The times (year, month, day, hour, minute, second) of the files in the package's cabinet."""
    (cabinet,) = [name for name in msiinfo("streams", msi).decode().split() if name.endswith(".cab")]
    data = msiinfo("extract", msi, cabinet)
    first_file, count = struct.unpack_from("<I", data, 16)[0], struct.unpack_from("<H", data, 28)[0]
    times, offset = set(), first_file
    for _ in range(count):
        date, clock = struct.unpack_from("<HH", data, offset + 10)
        times.add((1980 + (date >> 9), date >> 5 & 15, date & 31, clock >> 11, clock >> 5 & 63, (clock & 31) * 2))
        offset = data.index(b"\0", offset + 16) + 1
    return times


if __name__ == "__main__":
    unittest.main()
