#!/usr/bin/python3
"""Unit tests of the release tools on small fixtures: the link map reader, the licences of a
copyright file through the table, and the deterministic archives."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from archives import write_tar_gz, write_zip  # noqa: E402
from check_release import Checks, check_linked_inputs, check_sbom  # noqa: E402
from components import Component  # noqa: E402
from licences import Licensing  # noqa: E402
from notices import component_heading  # noqa: E402
from sbom import render_sbom  # noqa: E402
from licences import LicenceTable, UnknownLicence, licensing_of  # noqa: E402
from link_inputs import read_link_map  # noqa: E402

LINK_MAP = """Archive member included to satisfy reference by file (symbol)

/deps/lib/libQt6Core.a(qstring.cpp.obj)
                              main.cpp.obj (QString::fromUtf8)
/deps/lib/libQt6Core.a(qdir.cpp.obj)
                              main.cpp.obj (QDir::toNativeSeparators)
libown.a(options.cpp.obj)
                              main.cpp.obj (options)

Discarded input sections

Linker script and memory map

LOAD /usr/lib/crt2.o
LOAD app/main.cpp.obj
LOAD /deps/lib/libunused.a
LOAD /usr/lib/x86_64-linux-gnu/libc.so.6
LOAD dll stuff
"""

COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: example

Files: *
Copyright: 2020 The Example Authors
License: LGPL-3 or GPL-2

Files: src/core/*
Copyright: 2021 Core Person
License: Expat
 Permission is hereby granted.

Files: src/tools/*
Copyright: 2022 Tool Person
License: GPL-3

Files: src/core/doc/*.qdoc
Copyright: 2023 Doc Person
License: GFDL-1.3

License: LGPL-3
 See /usr/share/common-licenses/LGPL-3.
"""


def table(**spdx):
    names = {"LGPL-3": "LGPL-3.0-only", "GPL-2": "GPL-2.0-only", "Expat": "MIT", "GPL-3": "GPL-3.0-only"}
    names.update(spdx)
    return LicenceTable(spdx=names, texts={"LGPL-3": ["LGPL-3", "GPL-3"]},
                        scopes={"example": ["src/core/*", "!*.qdoc"]}, declared={"gcc": ["GPL-3"]})


class LinkMapTest(unittest.TestCase):
    def test_reads_the_archives_that_gave_members_and_the_loaded_objects(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "app.map")
            with open(path, "w") as map_file:
                map_file.write(LINK_MAP)
            inputs = {item.path: item for item in read_link_map(path, "/build")}
        self.assertEqual(sorted(inputs), ["/build/app/main.cpp.obj", "/build/libown.a", "/deps/lib/libQt6Core.a",
                                          "/usr/lib/crt2.o", "/usr/lib/x86_64-linux-gnu/libc.so.6"])
        self.assertEqual(inputs["/deps/lib/libQt6Core.a"].members, ["qstring.cpp.obj", "qdir.cpp.obj"])
        self.assertTrue(inputs["/usr/lib/x86_64-linux-gnu/libc.so.6"].shared)
        self.assertFalse(inputs["/usr/lib/crt2.o"].shared)


class LicencesTest(unittest.TestCase):
    def test_only_the_groups_that_cover_the_linked_files_count(self):
        licensing = licensing_of("example", COPYRIGHT, table())
        self.assertEqual(licensing.expression, "(LGPL-3.0-only OR GPL-2.0-only) AND MIT")
        self.assertEqual(licensing.copyrights, ["2020 The Example Authors", "2021 Core Person"])
        self.assertEqual(licensing.common_texts, ["GPL-3", "LGPL-3"])
        self.assertTrue(any("Permission is hereby granted." in text for text in licensing.paragraphs))

    def test_a_licence_missing_from_the_table_stops_the_release(self):
        licences = table()
        del licences.spdx["Expat"]
        with self.assertRaisesRegex(UnknownLicence, "'Expat'"):
            licensing_of("example", COPYRIGHT, licences)

    def test_a_source_package_without_a_scope_stops_the_release(self):
        with self.assertRaisesRegex(UnknownLicence, "no scope"):
            licensing_of("other", COPYRIGHT, table())

    def test_a_copyright_file_that_is_not_machine_readable_needs_a_declared_licence(self):
        text = "This is GCC.\nCopyright (C) 1988 Free Software Foundation, Inc.\n"
        licensing = licensing_of("gcc", text, table())
        self.assertEqual((licensing.expression, licensing.copyrights),
                         ("GPL-3.0-only", ["Copyright (C) 1988 Free Software Foundation, Inc."]))
        with self.assertRaisesRegex(UnknownLicence, "declares no licence"):
            licensing_of("binutils", text, table())

    def test_a_licence_ref_carries_its_text(self):
        licensing = licensing_of("example", COPYRIGHT, table(Expat="LicenseRef-Example"))
        self.assertEqual(licensing.ref_texts, {"LicenseRef-Example": "Permission is hereby granted."})


class ArchivesTest(unittest.TestCase):
    def test_the_same_files_give_the_same_bytes_whatever_their_times_and_order(self):
        outputs = []
        for stamp in (1000000000, 1500000000):
            folder = tempfile.mkdtemp()
            self.addCleanup(lambda f=folder: __import__("shutil").rmtree(f))
            os.makedirs(os.path.join(folder, "bin"))
            for name, data in (("bin/tool", b"\x7fELF"), ("README.md", b"read me\n")):
                path = os.path.join(folder, name)
                with open(path, "wb") as target:
                    target.write(data)
                os.utime(path, (stamp, stamp))
            os.chmod(os.path.join(folder, "bin/tool"), 0o775)
            written = []
            for writer, suffix in ((write_zip, ".zip"), (write_tar_gz, ".tar.gz")):
                output = os.path.join(tempfile.gettempdir(), f"archive-test-{os.getpid()}-{stamp}{suffix}")
                writer(folder, output, 1700000000)
                with open(output, "rb") as archive:
                    written.append(archive.read())
                os.remove(output)
            outputs.append(written)
        self.assertEqual(outputs[0], outputs[1])


class ReleaseCheckTest(unittest.TestCase):
    """The package check must fail on the faults it exists for."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(self.folder))
        self.map_path = os.path.join(self.folder, "tool.map")
        with open(self.map_path, "w") as map_file:
            map_file.write(LINK_MAP)
        self.record = {"build_dir": "/build", "source_dir": "/source", "deps": ["/deps"], "described": "tool",
                       "binaries": {"bin/tool": self.map_path}, "source_date_epoch": 1700000000}

    def failures(self, check, *arguments):
        checks = Checks()
        check(checks, "tool-1.0.0.zip", *arguments)
        return checks.failures

    def test_every_archive_and_object_that_was_linked_needs_an_entry(self):
        listed = "Linked from:\n  lib/libQt6Core.a\n  /usr/lib/crt2.o\n  /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        self.assertEqual(self.failures(check_linked_inputs, listed, self.record), [])
        missing = self.failures(check_linked_inputs, listed.replace("  lib/libQt6Core.a\n", ""), self.record)
        self.assertEqual(len(missing), 1)
        self.assertIn("/deps/lib/libQt6Core.a", missing[0])

    def sbom_files(self):
        staging = tempfile.mkdtemp(dir=self.folder)
        os.makedirs(os.path.join(staging, "bin"))
        component = Component("qt6-base", "6.4.2+dfsg-10", "6.4.2", "", True, inputs=["lib/libQt6Core.a"])
        licensing = Licensing("LGPL-3.0-only OR GPL-2.0-only", ["LGPL-3"], ["The Qt Company"], [], [])
        files = {"bin/tool": b"\x7fELF", "THIRD-PARTY-NOTICES.txt": (component_heading(component) + "\n").encode()}
        for name, data in files.items():
            with open(os.path.join(staging, name), "wb") as target:
                target.write(data)
        package = {"file_name": "tool-1.0.0.zip", "described": "tool", "kind": "tool", "version": "1.0.0",
                   "commit": "abc", "source_date_epoch": 1700000000}
        files["tool.spdx.json"] = render_sbom(package, staging, "tool.spdx.json", [component],
                                             {"qt6-base": licensing}, {}).encode()
        return files

    def test_a_complete_sbom_passes(self):
        self.assertEqual(self.failures(check_sbom, self.sbom_files(), "tool.spdx.json", self.record), [])

    def test_a_changed_file_or_a_component_missing_from_the_notices_fails(self):
        changed = self.sbom_files()
        changed["bin/tool"] = b"other bytes"
        self.assertEqual(len(self.failures(check_sbom, changed, "tool.spdx.json", self.record)), 1)
        unlisted = self.sbom_files()
        unlisted["THIRD-PARTY-NOTICES.txt"] = b"no components\n"
        # The notices' checksum and the components both differ.
        self.assertEqual(len(self.failures(check_sbom, unlisted, "tool.spdx.json", self.record)), 2)


if __name__ == "__main__":
    unittest.main()
