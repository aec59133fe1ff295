#!/usr/bin/python3
"""Unit tests of the release tools on small fixtures: the link map reader, the tracing of linked
inputs to Debian packages and of QtCore's members to its bundled code, the licences of a
copyright file through the table, the SPDX document and its check, and the deterministic
archives."""
import json
import os
import shutil
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bundled  # noqa: E402
import components  # noqa: E402
import inventory  # noqa: E402
from archives import write_tar_gz, write_zip  # noqa: E402
from check_release import Checks, check_linked_inputs, check_sbom, check_whole_when_passed_on  # noqa: E402
from components import Component, UntracedInput, trace_components, upstream_of  # noqa: E402
from dependency_record import MANIFEST  # noqa: E402
from licences import LicenceTable, Licensing, UnknownLicence, licensing_of, linked_by_stems, member_stem  # noqa: E402
from link_inputs import LinkInput, read_link_map  # noqa: E402
from notices import component_heading, render_notices, vendor_heading  # noqa: E402
from sbom import render_sbom  # noqa: E402
from vendor_imports import VENDOR_LIBRARIES, vendor_imports  # noqa: E402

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

    def sbom_files(self, links=None):
        staging = tempfile.mkdtemp(dir=self.folder)
        os.makedirs(os.path.join(staging, "bin"))
        component = Component("qt6-base", "6.4.2+dfsg-10", "6.4.2", "", True, inputs=["lib/libQt6Core.a"])
        licensing = Licensing("LGPL-3.0-only OR GPL-2.0-only", ["LGPL-3"], ["The Qt Company"], [], [])
        vendor = [VENDOR_LIBRARIES[0]]
        notices = f"{component_heading(component)}\n{vendor_heading(vendor[0])}\n"
        files = {"bin/tool": b"\x7fELF", "THIRD-PARTY-NOTICES.txt": notices.encode()}
        for name, data in files.items():
            with open(os.path.join(staging, name), "wb") as target:
                target.write(data)
        package = {"file_name": "tool-1.0.0.zip", "described": "tool", "kind": "tool", "version": "1.0.0",
                   "commit": "abc", "source_date_epoch": 1700000000}
        links = {"bin/tool": {"components": [("qt6-base", False)], "bundled": [],
                              "vendor": [vendor[0].name]}} if links is None else links
        files["tool.spdx.json"] = render_sbom(package, staging, "tool.spdx.json", [component],
                                              {("qt6-base", False): licensing}, {}, vendor=vendor,
                                              binaries=links).encode()
        return files

    def test_a_complete_sbom_passes(self):
        self.assertEqual(self.failures(check_sbom, self.sbom_files(), "tool.spdx.json", self.record), [])

    def test_a_changed_file_or_a_component_missing_from_the_notices_fails(self):
        changed = self.sbom_files()
        changed["bin/tool"] = b"other bytes"
        self.assertEqual(len(self.failures(check_sbom, changed, "tool.spdx.json", self.record)), 1)
        unlisted = self.sbom_files()
        unlisted["THIRD-PARTY-NOTICES.txt"] = b"no components\n"
        # The notices' checksum, the components and the vendor libraries all differ.
        self.assertEqual(len(self.failures(check_sbom, unlisted, "tool.spdx.json", self.record)), 3)

    def test_links_that_do_not_start_from_the_binary_file_fail(self):
        files = self.sbom_files()
        sbom = json.loads(files["tool.spdx.json"])
        for relationship in sbom["relationships"]:
            if relationship["relationshipType"] == "STATIC_LINK":
                relationship["spdxElementId"] = "SPDXRef-Package-tool"
        files["tool.spdx.json"] = json.dumps(sbom).encode()
        failures = self.failures(check_sbom, files, "tool.spdx.json", self.record)
        self.assertEqual(len(failures), 1)
        self.assertIn("binary file", failures[0])

    def test_a_deb_purl_without_its_distribution_fails(self):
        files = self.sbom_files()
        files["tool.spdx.json"] = files["tool.spdx.json"].replace(b"&distro=debian-12", b"")
        failures = self.failures(check_sbom, files, "tool.spdx.json", self.record)
        self.assertEqual(len(failures), 1)
        self.assertIn("distro", failures[0])


def write_tree(root, files):
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as target:
            target.write(text)


class ComponentTracingTest(unittest.TestCase):
    """Each linked input traced to the Debian source package it came from."""

    def setUp(self):
        self.prefix = tempfile.mkdtemp()
        self.addCleanup(lambda: shutil.rmtree(self.prefix))
        manifest = {"format": 1, "components": [{
            "source_package": "qt6-base", "version": "6.4.2+dfsg-10", "upstream_version": "6.4.2",
            "source_files": ["share/enrolment-reader-deps/sources/qt6-base_6.4.2+dfsg-10.dsc"],
            "build_commands": ["cmake"], "archives": ["lib/libQt6Core.a", "lib/libQt6BundledZLIB.a"],
            "objects": [], "copyright": "share/enrolment-reader-deps/copyright/qt6-base"}]}
        write_tree(self.prefix, {MANIFEST: json.dumps(manifest), "lib/libQt6Core.a": "",
                                 "lib/libQt6BundledZLIB.a": ""})
        # What dpkg answers on a Debian 12 machine with the mingw-w64 toolchain installed.
        self.owners = {"/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a": "g++-mingw-w64-x86-64-posix",
                       "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a": "gcc-mingw-w64-x86-64-posix-runtime",
                       "/usr/x86_64-w64-mingw32/lib/libmingwex.a": "mingw-w64-x86-64-dev",
                       "/usr/lib/x86_64-linux-gnu/libc.so.6": "libc6:amd64",
                       "/usr/lib/x86_64-linux-gnu/Scrt1.o": "libc6-dev:amd64"}
        self.sources = {"g++-mingw-w64-x86-64-posix": ("gcc-mingw-w64", "25.2", "12.2.0-14+deb12u1+25.2+b1"),
                        "gcc-mingw-w64-x86-64-posix-runtime": ("gcc-mingw-w64", "25.2", "12.2.0-14+deb12u1+25.2+b1"),
                        "mingw-w64-x86-64-dev": ("mingw-w64", "10.0.0-3", "10.0.0-3"),
                        "libc6:amd64": ("glibc", "2.36-9+deb12u15", "2.36-9+deb12u15"),
                        "libc6-dev:amd64": ("glibc", "2.36-9+deb12u15", "2.36-9+deb12u15")}

    def trace(self, inputs):
        def installed_source(package):
            source, source_version, version = self.sources[package]
            return source, source_version, version, upstream_of(version)
        with mock.patch.object(components, "_dpkg_owners",
                               lambda paths: {p: self.owners[p] for p in paths if p in self.owners}), \
                mock.patch.object(components, "_installed_source", installed_source):
            return {(c.name, c.shared): c for c in trace_components(inputs, ["/build", "/source"], [self.prefix])}

    def test_prefix_archives_installed_packages_and_own_files(self):
        lib = os.path.realpath(os.path.join(self.prefix, "lib"))
        found = self.trace([
            LinkInput("/build/app/main.cpp.obj"), LinkInput("/source/readers/x.a", ["x.o"]),
            LinkInput(f"{lib}/libQt6Core.a", ["qhash.cpp.obj"]),
            LinkInput(f"{lib}/libQt6BundledZLIB.a", ["adler32.c.obj"]),
            LinkInput("/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a", ["string-inst.o"]),
            LinkInput("/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a", ["_chkstk_ms.o"]),
            LinkInput("/usr/x86_64-w64-mingw32/lib/libmingwex.a", ["lib64_libmingwex_a-gdtoa.o"])])
        self.assertEqual(sorted(found), [("gcc-mingw-w64", False), ("mingw-w64", False), ("qt6-base", False)])
        qt = found[("qt6-base", False)]
        self.assertEqual(qt.inputs, ["lib/libQt6BundledZLIB.a", "lib/libQt6Core.a"])
        self.assertEqual(qt.members, {"lib/libQt6Core.a": ["qhash.cpp.obj"], "lib/libQt6BundledZLIB.a": ["adler32.c.obj"]})
        self.assertTrue(qt.source_files[0].startswith(self.prefix + "/"))
        gcc = found[("gcc-mingw-w64", False)]
        self.assertEqual(gcc.binary_packages, ["g++-mingw-w64-x86-64-posix", "gcc-mingw-w64-x86-64-posix-runtime"])
        # GCC 12.2.0, from the source package versioned 25.2.
        self.assertEqual((gcc.version, gcc.upstream_version), ("12.2.0-14+deb12u1+25.2+b1", "12.2.0"))
        self.assertEqual(gcc.purl, "pkg:deb/debian/gcc-mingw-w64@25.2?arch=source&distro=debian-12")
        self.assertEqual(qt.purl, "pkg:deb/debian/qt6-base@6.4.2+dfsg-10?arch=source&distro=debian-12")

    def test_the_static_and_the_shared_parts_of_a_package_are_two_components(self):
        found = self.trace([LinkInput("/usr/lib/x86_64-linux-gnu/Scrt1.o"),
                            LinkInput("/usr/lib/x86_64-linux-gnu/libc.so.6", shared=True)])
        self.assertEqual(sorted(found), [("glibc", False), ("glibc", True)])
        self.assertEqual(found[("glibc", False)].members, {"/usr/lib/x86_64-linux-gnu/Scrt1.o": ["Scrt1.o"]})
        self.assertEqual(found[("glibc", True)].binary_packages, ["libc6"])

    def test_an_input_of_unknown_origin_stops_the_release(self):
        with self.assertRaisesRegex(UntracedInput, "/opt/other/libfoo.a"):
            self.trace([LinkInput("/opt/other/libfoo.a", ["foo.o"])])

    def test_upstream_versions(self):
        for version, upstream in [("12.2.0-14+deb12u1+25.2+b1", "12.2.0"), ("1:2.3-4", "2.3"),
                                  ("10.0.0-3", "10.0.0"), ("2.36", "2.36")]:
            self.assertEqual(upstream_of(version), upstream, version)


QT_TREE = {
    "src/corelib/CMakeLists.txt": "qt_internal_add_module(Core SOURCES tools/qhash.cpp tools/qcryptographichash.cpp "
                                  "text/qlocale.cpp io/qfile.cpp)\n",
    "src/corelib/tools/qt_attribution.json": '{"Id": "siphash", "Name": "SipHash", "LicenseId": "CC0-1.0",\n'
                                             ' "LicenseFile": "LICENSE.siphash", "Copyright": "(C) 2012 JPA"}',
    "src/corelib/tools/LICENSE.siphash": "CC0 text\n",
    "src/corelib/tools/qhash.cpp": "#include \"qhash.h\"\n",
    "src/corelib/tools/qhash.h": "",
    "src/corelib/tools/qcryptographichash.cpp": "#include <blake2.h>\n#include \"../../3rdparty/blake2/src/blake2b-ref.c\"\n",
    "src/corelib/text/qt_attribution.json": '[{"Id": "unicode-cldr", "Name": "CLDR", "Version": "v41",\n'
                                            ' "LicenseId": "Unicode-DFS-2016", "LicenseFile": "UNICODE_LICENSE.txt",\n'
                                            ' "Files": "qlocale_data_p.h", "Copyright": "Unicode, Inc."}]',
    "src/corelib/text/UNICODE_LICENSE.txt": "\ufeffUnicode licence\n",
    "src/corelib/text/qlocale.cpp": "#include \"qlocale_data_p.h\"\n#include <zlib.h>\n",
    "src/corelib/text/qlocale_data_p.h": "",
    "src/corelib/io/qfile.cpp": "",
    "src/3rdparty/blake2/qt_attribution.json": '{"Id": "blake2", "Name": "BLAKE2", "Version": "54f4faa",\n'
                                               ' "LicenseId": "CC0-1.0 OR Apache-2.0", "LicenseFile": "COPYING",\n'
                                               ' "Files": "No upstream", "Files": "src/blake2b-ref.c src/blake2.h"}',
    "src/3rdparty/blake2/COPYING": "CC0 or Apache\n",
    "src/3rdparty/blake2/src/blake2b-ref.c": "",
    "src/3rdparty/blake2/src/blake2.h": "",
    "src/3rdparty/zlib/qt_attribution.json": '{"Id": "zlib", "Name": "zlib", "Version": "1.2.13", "LicenseId": "Zlib",\n'
                                             ' "LicenseFile": "LICENSE", "Copyright": "(C) 1995-2022 Jean-loup Gailly\nand Mark Adler"}',
    "src/3rdparty/zlib/LICENSE": "zlib licence\n",
    "src/3rdparty/zlib/CMakeLists.txt": "qt_internal_add_3rdparty_library(BundledZLIB SOURCES src/adler32.c)\n",
    "src/3rdparty/zlib/src/adler32.c": "",
    "src/3rdparty/zlib/src/zlib.h": "",
    "src/3rdparty/freetype/qt_attribution.json": '{"Id": "freetype", "Name": "FreeType", "LicenseId": "FTL"}',
    "src/3rdparty/freetype/src/gzip/adler32.c": "",
    "src/3rdparty/md5/qt_attribution.json": '{"Id": "md5", "Name": "MD5", "License": "Public Domain",\n'
                                            ' "Copyright": "Written by Colin Plumb in 1993, no copyright is claimed."}',
}
BUNDLED_TABLE = """component	siphash	pkg:generic/siphash@{version}	-
component	blake2	pkg:generic/blake2@{version}	-
component	zlib	pkg:generic/zlib@{version}	cpe:2.3:a:zlib:zlib:{version}:*:*:*:*:*:*:*
component	unicode-cldr	pkg:generic/unicode-cldr@{version}	-
files	siphash	src/corelib/tools/qhash.cpp
"""


class BundledTracingTest(unittest.TestCase):
    """QtCore's archive members traced to the third-party code they carry."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(lambda: shutil.rmtree(self.root))
        write_tree(self.root, QT_TREE)
        self.table_path = os.path.join(self.root, "bundled.tsv")
        with open(self.table_path, "w") as table_file:
            table_file.write(BUNDLED_TABLE)

    def source(self):
        return bundled.QtSource(self.root, bundled.read_table(self.table_path))

    def traced(self, members):
        return {c.name: c for c in bundled.bundled_components(self.source(), members)}

    def test_members_bring_in_what_they_compile_or_include(self):
        found = self.traced({"lib/libQt6Core.a": ["qhash.cpp.obj", "qcryptographichash.cpp.obj", "qlocale.cpp.obj",
                                                  "qfile.cpp.obj"],
                             "lib/libQt6BundledZLIB.a": ["adler32.c.obj"]})
        # SipHash lies in qhash.cpp; BLAKE2's code is included; the locale data is a header; the
        # zlib header alone brings nothing, its code does; freetype's adler32.c is not the one built.
        self.assertEqual(sorted(found), ["blake2", "siphash", "unicode-cldr", "zlib"])
        zlib = found["zlib"]
        self.assertEqual((zlib.attribution.version, zlib.attribution.licence, zlib.purl, zlib.cpe),
                         ("1.2.13", "Zlib", "pkg:generic/zlib@1.2.13", "cpe:2.3:a:zlib:zlib:1.2.13:*:*:*:*:*:*:*"))
        self.assertEqual(zlib.inputs, ["lib/libQt6BundledZLIB.a(adler32.c.obj)"])
        self.assertEqual(zlib.licence_text, "zlib licence")
        self.assertEqual(found["unicode-cldr"].licence_text, "Unicode licence")
        self.assertEqual(found["siphash"].purl, "pkg:generic/siphash")

    def test_nothing_bundled_is_linked_when_the_members_carry_none(self):
        self.assertEqual(self.traced({"lib/libQt6Core.a": ["qfile.cpp.obj"]}), {})

    def test_what_the_tables_do_not_know_stops_the_release(self):
        with open(self.table_path, "w") as table_file:
            table_file.write(BUNDLED_TABLE.replace("files\tsiphash\tsrc/corelib/tools/qhash.cpp\n", ""))
        with self.assertRaisesRegex(bundled.UnknownBundledComponent, "siphash names no files"):
            self.source()
        with open(self.table_path, "w") as table_file:
            table_file.write(BUNDLED_TABLE.replace("component\tblake2\tpkg:generic/blake2@{version}\t-\n", ""))
        with self.assertRaisesRegex(bundled.UnknownBundledComponent, "BLAKE2"):
            self.traced({"lib/libQt6Core.a": ["qcryptographichash.cpp.obj"]})

    def test_public_domain_code_gets_a_licence_ref_with_its_statement(self):
        md5 = [a for a in self.source().attributions if a.id == "md5"][0]
        self.assertEqual(md5.licence, "LicenseRef-md5-public-domain")
        self.assertEqual(self.source().licence_text(md5), "Written by Colin Plumb in 1993, no copyright is claimed.")

    def test_qt_s_own_files_that_a_link_took(self):
        files = self.source().linked_own_files(["qhash.cpp.obj", "qlocale.cpp.obj"])
        self.assertEqual(files, {"src/corelib/tools/qhash.h", "src/corelib/text/qlocale.cpp"})


MINGW_COPYRIGHT = COPYRIGHT.splitlines()[0] + """

Files: *
Copyright: 2009 the mingw-w64 project
License: ZPL-2.1

Files: mingw-w64-crt/gdtoa/*
Copyright: 1997 Lucent Technologies
License: Lucent
 Permission to use.

Files: mingw-w64-crt/profile/gcrt0.c
Copyright: 1995 Cygnus
License: Cygwin
 GPL text.

Files: mingw-w64-crt/misc/getopt.c
Copyright: 2002 Todd C. Miller
License: ISC
"""


class LinkedGroupsTest(unittest.TestCase):
    def setUp(self):
        self.table = LicenceTable(spdx={"ZPL-2.1": "ZPL-2.1", "Lucent": "LicenseRef-Lucent", "Cygwin": "LicenseRef-Cygwin",
                                        "ISC": "ISC", "LGPL-2.1+": "LGPL-2.1-or-later"},
                                  scopes={"mingw-w64": ["mingw-w64-crt/*"]}, by_member={"mingw-w64"},
                                  declared={"glibc": ["LGPL-2.1+"]})

    def test_a_group_for_single_files_counts_only_when_one_of_them_was_linked(self):
        cases = [(["lib64_libmingwex_a-gdtoa.o"], "LicenseRef-Lucent AND ZPL-2.1"),
                 (["lib64_libmingwex_a-gdtoa.o", "gcrt0.o"], "LicenseRef-Cygwin AND LicenseRef-Lucent AND ZPL-2.1"),
                 (["lib64_libmingwex_a-getopt.o"], "ISC AND LicenseRef-Lucent AND ZPL-2.1")]
        for members, expression in cases:
            linked = linked_by_stems({member_stem(m) for m in members})
            self.assertEqual(licensing_of("mingw-w64", MINGW_COPYRIGHT, self.table, linked=linked).expression,
                             expression, members)

    def test_member_stems(self):
        for member, stem in [("lib64_libmingwex_a-pseudo-reloc-list.o", "pseudo-reloc-list"),
                             ("libwinpthread_la-clock.o", "clock"), ("qhash.cpp.obj", "qhash"), ("crt2.o", "crt2")]:
            self.assertEqual(member_stem(member), stem)

    def test_statically_linked_files_add_their_permission(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
            text.write("unlimited permission to link\n")
        self.addCleanup(os.remove, text.name)
        self.table.static_permissions["glibc"] = ("LicenseRef-glibc-link-exception", text.name)
        copyright_text = "GNU C Library\nCopyright (C) 1991 FSF\n"
        static = licensing_of("glibc", copyright_text, self.table, static=True)
        self.assertEqual(static.expression, "LGPL-2.1-or-later AND LicenseRef-glibc-link-exception")
        self.assertEqual(static.ref_texts, {"LicenseRef-glibc-link-exception": "unlimited permission to link"})
        self.assertEqual(licensing_of("glibc", copyright_text, self.table).expression, "LGPL-2.1-or-later")


class NoticesTest(unittest.TestCase):
    package = {"file_name": "tool-1.0.0.zip", "described": "tool", "version": "1.0.0", "commit": "abc",
               "source_archive": "enrolment-reader-1.0.0-source.tar.gz",
               "third_party_source_archive": "enrolment-reader-1.0.0-third-party-source.tar.gz",
               "relink": ["1. Unpack."]}

    def notices(self, name, built_from_source, source_files=()):
        component = Component(name, "1.0", "1.0", "", built_from_source, binary_packages=[name + "-dev"],
                              inputs=["lib/lib.a"], source_files=list(source_files))
        licensing = Licensing("LGPL-3.0-only", ["LGPL-3"], ["The Authors"], [], [])
        binaries = {"bin/tool": {"components": [name], "bundled": [], "vendor": ["HCUsbSDK"]}}
        return render_notices(self.package, [component], {(name, False): licensing}, [], VENDOR_LIBRARIES[:1],
                              binaries, {} if built_from_source else {name: "it asks for none."})

    def failures(self, notices):
        checks = Checks()
        check_whole_when_passed_on(checks, "tool-1.0.0.zip", notices)
        return checks.failures

    def test_a_package_with_qtcore_says_what_passing_it_on_asks(self):
        notices = self.notices("qt6-base", True)
        self.assertEqual(self.failures(notices), [])
        self.assertIn("qt6-base from it", " ".join(notices.split()))
        self.assertEqual(len(self.failures(notices.replace("three years", "two years"))), 1)
        self.assertIn(vendor_heading(VENDOR_LIBRARIES[0]), notices)

    def test_a_changed_component_names_the_project_s_patches(self):
        sources = ["/deps/share/sources/qt6-base_1.0.dsc", "/deps/share/sources/qt6-base-lazy-hash-seed.patch"]
        origin = " ".join(self.notices("qt6-base", True, sources).split())
        self.assertIn("script, modified by the project's patch qt6-base-lazy-hash-seed.patch (in the third-party "
                      "source archive", origin)
        self.assertIn("Origin: built from the Debian source package by the project's dependency script Package URL",
                      " ".join(self.notices("qt6-base", True, sources[:1]).split()))

    def test_a_package_without_it_says_why_no_source_is_owed(self):
        notices = " ".join(self.notices("mingw-w64", False).split())
        self.assertNotIn("passes this package on", notices)
        self.assertIn("link none of them", notices)
        self.assertIn("- mingw-w64: it asks for none.", notices)


class SourceNotOwedTest(unittest.TestCase):
    def test_the_reason_holds_only_without_copyleft_in_what_is_linked_statically(self):
        table = LicenceTable(source_not_owed={"gcc-12": "the exception.", "mingw-w64": "permissive."})
        cases = [("gcc-12", "GPL-3.0-or-later WITH GCC-exception-3.1", False, "the exception."),
                 ("mingw-w64", "LicenseRef-Lucent AND ZPL-2.1", False, "permissive."),
                 ("mingw-w64", "GPL-2.0-or-later AND ZPL-2.1", False, "asks for its source"),
                 ("mingw-w64", "(LGPL-2.1-or-later OR MIT) AND ZPL-2.1", False, "asks for its source"),
                 ("mingw-w64", "GPL-2.0-or-later", True, "permissive."),
                 ("glibc", "LGPL-2.1-or-later", False, "does not say why")]
        for name, expression, shared, outcome in cases:
            component = Component(name, "1", "1", "", False, shared=shared)
            licensings = {(name, shared): Licensing(expression, [], [], [], [])}
            if outcome.endswith("."):
                self.assertEqual(inventory._why_no_source_is_owed(component, licensings, table), outcome)
            else:
                with self.assertRaisesRegex(UnknownLicence, outcome):
                    inventory._why_no_source_is_owed(component, licensings, table)


class VendorImportsTest(unittest.TestCase):
    def test_the_vendor_libraries_among_the_imports(self):
        found = vendor_imports(["KERNEL32.dll", "hcusbsdk.DLL", "msvcrt.dll"])
        self.assertEqual([(library.name, library.file_names) for library in found], [("HCUsbSDK", ("HCUsbSDK.dll",))])
        found = vendor_imports(["libFPModule_SDK.so", "libHCUsbSDK.so", "libc.so.6"])
        self.assertEqual([library.name for library in found], ["HCUsbSDK", "FPModule_SDK"])


if __name__ == "__main__":
    unittest.main()
