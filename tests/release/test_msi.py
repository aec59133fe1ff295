#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Unit tests of the MSI builder: the codes it derives, the versions it takes, the list of files
it gives wixl, and (with wixl installed) the same bytes from the same tree whatever the files'
times, the folder, the clock and the time zone, with the source date as the only time inside."""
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

from make_msi import (TARGETS, UnfitVersion, check_version, component_code, package_code, product_code,  # noqa: E402
                      render_files_fragment, write_msi)

MAKE_MSI = os.path.join(RELEASE_TOOLS, "make_msi.py")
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

    def test_product_and_package_codes_are_those_of_target_version_and_commit(self):
        builds = [("i686", "1.0.0", COMMIT), ("x86_64", "1.0.0", COMMIT), ("i686", "1.0.1", COMMIT),
                  ("i686", "1.0.0", COMMIT[:-1] + "5")]
        codes = [derive(*build) for derive in (product_code, package_code) for build in builds]
        self.assertEqual(codes, [derive(*build) for derive in (product_code, package_code) for build in builds])
        self.assertEqual(len(set(codes)), len(codes))
        for code in codes + [target.upgrade_code for target in TARGETS.values()]:
            self.assertRegex(code, GUID)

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

    def test_the_command_says_so_and_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run([sys.executable, "-B", MAKE_MSI, "--staging", folder, "--arch", "i686",
                                   "--version", "1.0", "--commit", COMMIT, "--source-date-epoch", "1700000000",
                                   "--output", os.path.join(folder, "out.msi")], capture_output=True, text=True)
            self.assertEqual((done.returncode, os.listdir(folder)), (1, []))
        self.assertIn("make_msi: version '1.0' cannot be an MSI ProductVersion", done.stderr)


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
                # The command, run three days later on another time zone's clock.
                subprocess.run(["faketime", "+3 days", sys.executable, "-B", MAKE_MSI, "--staging", staging,
                                "--arch", "x86_64", "--version", "1.2.3", "--commit", COMMIT,
                                "--source-date-epoch", "1700000000", "--output", outputs[-1]],
                               env=dict(os.environ, TZ="Pacific/Kiritimati"), check=True)
            self.assertEqual(os.stat(os.path.join(staging, "LICENSE")).st_mtime, stamp)
        with open(outputs[0], "rb") as first, open(outputs[1], "rb") as second:
            self.assertTrue(first.read() == second.read(), "the two packages differ")
        summary = msiinfo("suminfo", outputs[0]).decode()
        self.assertIn(f"Revision number (UUID): {package_code('x86_64', '1.2.3', COMMIT)}", summary)
        self.assertIn("Template: x64;1033", summary)
        # The source date, wherever wixl would take the time of the build or of the files.
        self.assertIn(f"Created: {time.asctime(time.gmtime(1700000000))}", summary)
        self.assertEqual(cabinet_times(outputs[0]), {time.gmtime(1700000000)[:6]})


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
