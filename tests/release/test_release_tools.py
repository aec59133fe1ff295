#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Unit tests of the release tools on small fixtures: the link map reader, the tracing of linked
inputs to Debian packages, the licences of a copyright file through the table, the notices, the
SPDX document and its check, the deterministic archives, and Debian's versions and source
packages as the dependency script and the release tools read them."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from dataclasses import replace
from unittest import mock

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts")
RELEASE_TOOLS = os.path.join(SCRIPTS, "release")
sys.path[:0] = [RELEASE_TOOLS, os.path.join(SCRIPTS, "lib")]

import components  # noqa: E402
import inventory  # noqa: E402
from archives import write_tar_gz, write_zip  # noqa: E402
from check_release import Checks, check_linked_inputs, check_sbom  # noqa: E402
from components import Component, UntracedInput, carried_source, trace_components  # noqa: E402
from debian_sources import dsc_checksums, source_dscs, upstream_version  # noqa: E402
from dependency_record import MANIFEST  # noqa: E402
from licences import (LicenceTable, Licensing, StaticLinkRefused, StaticPermission, UnknownLicence,  # noqa: E402
                      copyright_statements, licensing_of, member_stem, read_table,
                      refuse_unless_statically_linkable)
from link_inputs import LinkInput, read_link_map  # noqa: E402
from project_files import project_files  # noqa: E402
from notices import (PASSING_ON, SCHEMA_LICENCE, SIMULATOR_FOR_TESTING, VENDOR_NAMES,  # noqa: E402
                     component_heading, render_notices, vendor_heading)
from sbom import render_sbom  # noqa: E402
from vendor_imports import VENDOR_LIBRARIES, vendor_imports  # noqa: E402

LINK_MAP = """Archive member included to satisfy reference by file (symbol)

/deps/lib/libjsoncpp.a(json_writer.cpp.obj)
                              json_output.cpp.obj (Json::FastWriter::write)
/deps/lib/libjsoncpp.a(json_value.cpp.obj)
                              records_json.cpp.obj (Json::Value::Value)
libown.a(options.cpp.obj)
                              main.cpp.obj (options)
libown.a(io.o)                options.cpp.obj (readAll)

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
        self.assertEqual(sorted(inputs), ["/build/app/main.cpp.obj", "/build/libown.a", "/deps/lib/libjsoncpp.a",
                                          "/usr/lib/crt2.o", "/usr/lib/x86_64-linux-gnu/libc.so.6"])
        self.assertEqual(inputs["/deps/lib/libjsoncpp.a"].members, ["json_writer.cpp.obj", "json_value.cpp.obj"])
        # A short ARCHIVE(MEMBER) shares its line with the file that needed it.
        self.assertEqual(inputs["/build/libown.a"].members, ["options.cpp.obj", "io.o"])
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
        listed = "Linked from:\n  lib/libjsoncpp.a\n  /usr/lib/crt2.o\n  /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        self.assertEqual(self.failures(check_linked_inputs, listed, self.record), [])
        missing = self.failures(check_linked_inputs, listed.replace("  lib/libjsoncpp.a\n", ""), self.record)
        self.assertEqual(len(missing), 1)
        self.assertIn("/deps/lib/libjsoncpp.a", missing[0])

    def sbom_files(self, links=None):
        staging = tempfile.mkdtemp(dir=self.folder)
        os.makedirs(os.path.join(staging, "bin"))
        component = Component("libjsoncpp", "1.9.5-4", "1.9.5", "", True, inputs=["lib/libjsoncpp.a"])
        licensing = Licensing("MIT OR LicenseRef-jsoncpp-public-domain", ["Expat_or_PublicDomain_or_DualExpatPD"],
                              ["Baptiste Lepilleur and The JsonCpp Authors"], [], [],
                              {"LicenseRef-jsoncpp-public-domain": "released into the public domain"})
        vendor = [VENDOR_LIBRARIES[0]]
        notices = f"{component_heading(component)}\n{vendor_heading(vendor[0])}\n"
        files = {"bin/tool": b"\x7fELF", "THIRD-PARTY-NOTICES.txt": notices.encode()}
        for name, data in files.items():
            with open(os.path.join(staging, name), "wb") as target:
                target.write(data)
        package = {"file_name": "tool-1.0.0.zip", "described": "tool", "kind": "tool", "version": "1.0.0",
                   "commit": "abc", "source_date_epoch": 1700000000}
        links = {"bin/tool": {"components": [("libjsoncpp", False)], "vendor": [vendor[0].name]}} \
            if links is None else links
        found = inventory.Inventory([component], {("libjsoncpp", False): licensing}, vendor, links)
        files["tool.spdx.json"] = render_sbom(package, staging, found).encode()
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

    def test_the_sbom_names_the_project_s_package_its_files_and_the_version_of_gcc_s_code(self):
        staging = tempfile.mkdtemp(dir=self.folder)
        own = ["LICENSE", "README.md", "CHANGELOG.md", "docs/deployment.md", "schema/enrolment-reader.schema.json",
               "BUILD-ENVIRONMENT.txt"]
        write_tree(staging, {name: "x" for name in own + ["bin/tool.exe", "THIRD-PARTY-NOTICES.txt"]})
        gcc = Component("gcc-mingw-w64", "12.2.0-14+deb12u1+25.2+b1", "12.2.0", "", False, source_version="25.2",
                        built_using=("gcc-12", "12.2.0-14+deb12u1"))
        package = {"file_name": "tool-1.0.0.zip", "described": "enrolment-reader", "kind": "tool",
                   "version": "1.0.0", "commit": "abc", "source_date_epoch": 1700000000}
        licensing = Licensing("GPL-3.0-or-later WITH GCC-exception-3.1", [], [], [], [])
        found = inventory.Inventory([gcc], {gcc.key: licensing}, [],
                                    {"bin/tool.exe": {"components": [gcc.key], "vendor": []}})
        sbom = json.loads(render_sbom(package, staging, found))
        packages = {p["name"]: p for p in sbom["packages"]}
        self.assertEqual((packages["gcc-mingw-w64"]["versionInfo"], component_heading(gcc)),
                         ("12.2.0-14+deb12u1", "Component: gcc-mingw-w64 12.2.0-14+deb12u1"))
        self.assertEqual([r["referenceLocator"] for r in packages["enrolment-reader"]["externalRefs"]],
                         ["pkg:generic/enrolment-reader@1.0.0"])
        self.assertEqual({f["fileName"][2:]: f["licenseConcluded"] for f in sbom["files"]},
                         {**{name: "MIT" for name in own}, "bin/tool.exe": "NOASSERTION",
                          "THIRD-PARTY-NOTICES.txt": "NOASSERTION"})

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
        manifest = {"format": 1, "components": [
            {"source_package": "libjsoncpp", "version": "1.9.5-4", "upstream_version": "1.9.5",
             "source_files": ["share/enrolment-reader-deps/sources/libjsoncpp_1.9.5-4.dsc"],
             "build_commands": ["cmake"], "archives": ["lib/libjsoncpp.a"], "objects": [],
             "copyright": "share/enrolment-reader-deps/copyright/libjsoncpp"},
            {"source_package": "boost1.74", "version": "1.74.0+ds1-21", "upstream_version": "1.74.0",
             "source_files": [], "build_commands": [], "archives": ["lib/libboost_program_options.a"],
             "copyright": "share/enrolment-reader-deps/copyright/boost1.74"}]}
        write_tree(self.prefix, {MANIFEST: json.dumps(manifest), "lib/libjsoncpp.a": "",
                                 "lib/libboost_program_options.a": ""})
        # What dpkg answers on a Debian 12 machine with the mingw-w64 toolchain installed.
        self.owners = {"/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a": "g++-mingw-w64-x86-64-posix",
                       "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a": "gcc-mingw-w64-x86-64-posix-runtime",
                       "/usr/x86_64-w64-mingw32/lib/libmingwex.a": "mingw-w64-x86-64-dev",
                       "/usr/lib/x86_64-linux-gnu/libc.so.6": "libc6:amd64",
                       "/usr/lib/x86_64-linux-gnu/Scrt1.o": "libc6-dev:amd64"}
        gcc = ("gcc-mingw-w64", "25.2", "12.2.0-14+deb12u1+25.2+b1", "gcc-12 (= 12.2.0-14+deb12u1)")
        self.sources = {"g++-mingw-w64-x86-64-posix": gcc, "gcc-mingw-w64-x86-64-posix-runtime": gcc,
                        "mingw-w64-x86-64-dev": ("mingw-w64", "10.0.0-3", "10.0.0-3", ""),
                        "libc6:amd64": ("glibc", "2.36-9+deb12u15", "2.36-9+deb12u15", ""),
                        "libc6-dev:amd64": ("glibc", "2.36-9+deb12u15", "2.36-9+deb12u15", "")}

    def trace(self, inputs, parts=None):
        with mock.patch.object(components, "_dpkg_owners",
                               lambda paths: {p: self.owners[p] for p in paths if p in self.owners}), \
                mock.patch.object(components, "_dpkg_fields", lambda package: self.sources[package]):
            found = trace_components(inputs, ["/build", "/source"], [self.prefix], parts or {})
        return {c.key: c for c in found}

    def test_prefix_archives_installed_packages_and_own_files(self):
        lib = os.path.realpath(os.path.join(self.prefix, "lib"))
        found = self.trace([
            LinkInput("/build/app/main.cpp.obj"), LinkInput("/source/readers/x.a", ["x.o"]),
            LinkInput(f"{lib}/libjsoncpp.a", ["json_value.cpp.obj"]),
            LinkInput(f"{lib}/libboost_program_options.a", ["options_description.o", "cmdline.o"]),
            LinkInput("/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a", ["string-inst.o"]),
            LinkInput("/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a", ["_chkstk_ms.o"]),
            LinkInput("/usr/x86_64-w64-mingw32/lib/libmingwex.a", ["lib64_libmingwex_a-gdtoa.o"])])
        self.assertEqual(sorted(found), [("boost1.74", False), ("gcc-mingw-w64", False), ("libjsoncpp", False),
                                         ("mingw-w64", False)])
        jsoncpp, boost = found[("libjsoncpp", False)], found[("boost1.74", False)]
        self.assertEqual((jsoncpp.inputs, jsoncpp.members), (["lib/libjsoncpp.a"], {"lib/libjsoncpp.a": ["json_value.cpp.obj"]}))
        self.assertEqual(boost.members, {"lib/libboost_program_options.a": ["options_description.o", "cmdline.o"]})
        self.assertTrue(jsoncpp.built_from_source and jsoncpp.copyright_file.startswith(self.prefix + "/"))
        gcc = found[("gcc-mingw-w64", False)]
        self.assertEqual(gcc.binary_packages, ["g++-mingw-w64-x86-64-posix", "gcc-mingw-w64-x86-64-posix-runtime"])
        # GCC 12.2.0, from the source package versioned 25.2.
        self.assertEqual((gcc.version, gcc.upstream_version), ("12.2.0-14+deb12u1+25.2+b1", "12.2.0"))
        self.assertEqual(gcc.purl, "pkg:deb/debian/gcc-mingw-w64@25.2?arch=source&distro=debian-12")
        self.assertEqual(boost.purl, "pkg:deb/debian/boost1.74@1.74.0+ds1-21?arch=source&distro=debian-12")
        # The version that vulnerability databases know: the gcc-12 source package it builds.
        self.assertEqual([found[key].scanned_version for key in sorted(found)],
                         ["1.74.0+ds1-21", "12.2.0-14+deb12u1", "1.9.5-4", "10.0.0-3"])

    def test_the_source_package_whose_code_a_binary_package_carries(self):
        for built_using, upstream, carried in [
                ("gcc-12 (= 12.2.0-14+deb12u1)", "12.2.0", ("gcc-12", "12.2.0-14+deb12u1")),
                ("binutils (= 2.40-2), gcc-12 (= 12.2.0-14)", "12.2.0", ("gcc-12", "12.2.0-14")),
                ("gcc-12 (= 12.2.0-14)", "10.0.0", ()), ("", "12.2.0", ())]:
            self.assertEqual(carried_source(built_using, upstream), carried, built_using)

    def test_libiberty_s_demangler_is_a_component_of_its_own(self):
        libstdcxx = "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++.a"
        found = self.trace([LinkInput(libstdcxx, ["string-inst.o", "cp-demangle.o"]),
                            LinkInput("/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a", ["cp-demangle.o"])],
                           read_table().parts)
        self.assertEqual(sorted(found), [("gcc-mingw-w64", False), ("gcc-mingw-w64/libiberty", False)])
        gcc, demangler = found[("gcc-mingw-w64", False)], found[("gcc-mingw-w64/libiberty", False)]
        self.assertEqual(gcc.members[libstdcxx], ["string-inst.o"])
        self.assertEqual(gcc.members["/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a"], ["cp-demangle.o"])
        self.assertEqual((demangler.inputs, demangler.binary_packages),
                         ([f"{libstdcxx}(cp-demangle.o)"], ["g++-mingw-w64-x86-64-posix"]))
        self.assertEqual(demangler.purl, "pkg:deb/debian/gcc-mingw-w64@25.2?arch=source&distro=debian-12"
                                         "#libiberty/cp-demangle.c")
        # An archive that gave only the part leaves the package's entry.
        alone = self.trace([LinkInput(libstdcxx, ["cp-demangle.o"])], read_table().parts)
        self.assertEqual(sorted(alone), [("gcc-mingw-w64/libiberty", False)])

    def test_the_static_and_the_shared_parts_of_a_package_are_two_components(self):
        found = self.trace([LinkInput("/usr/lib/x86_64-linux-gnu/Scrt1.o"),
                            LinkInput("/usr/lib/x86_64-linux-gnu/libc.so.6", shared=True)])
        self.assertEqual(sorted(found), [("glibc", False), ("glibc", True)])
        self.assertEqual(found[("glibc", False)].members, {"/usr/lib/x86_64-linux-gnu/Scrt1.o": ["Scrt1.o"]})
        self.assertEqual(found[("glibc", True)].binary_packages, ["libc6"])

    def test_an_input_of_unknown_origin_stops_the_release(self):
        with self.assertRaisesRegex(UntracedInput, "/opt/other/libfoo.a"):
            self.trace([LinkInput("/opt/other/libfoo.a", ["foo.o"])])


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
            stems = {member_stem(m) for m in members}
            self.assertEqual(licensing_of("mingw-w64", MINGW_COPYRIGHT, self.table, stems=stems).expression,
                             expression, members)

    def test_member_stems(self):
        for member, stem in [("lib64_libmingwex_a-pseudo-reloc-list.o", "pseudo-reloc-list"),
                             ("libwinpthread_la-clock.o", "clock"), ("json_value.cpp.obj", "json_value"),
                             ("crt2.o", "crt2")]:
            self.assertEqual(member_stem(member), stem)

    def test_statically_linked_files_add_their_permission(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as text:
            text.write("unlimited permission to link\n")
        self.addCleanup(os.remove, text.name)
        self.table.static_permissions["glibc"] = StaticPermission("LicenseRef-glibc-link-exception", text.name,
                                                                  ("Scrt1.o", "crti.o"))
        copyright_text = "GNU C Library\nCopyright (C) 1991 FSF\n"
        static = licensing_of("glibc", copyright_text, self.table, static=True)
        self.assertEqual(static.expression, "LGPL-2.1-or-later AND LicenseRef-glibc-link-exception")
        self.assertEqual(static.ref_texts, {"LicenseRef-glibc-link-exception": "unlimited permission to link"})
        self.assertIn("statically linked files of glibc (Scrt1.o, crti.o) add", static.paragraphs[-1])
        self.assertEqual(licensing_of("glibc", copyright_text, self.table).expression, "LGPL-2.1-or-later")

    def test_the_headers_compiled_into_an_archive_count_when_it_gave_a_member(self):
        """winpthreads' pthread.h and pthread_compat.h, through the reviewed table's rows."""
        table = read_table()
        copyright_text = COPYRIGHT.splitlines()[0] + """

Files: mingw-w64-libraries/winpthreads/*
Copyright: 2011 mingw-w64 project
License: expat

Files: mingw-w64-libraries/winpthreads/include/pthread.h
       mingw-w64-libraries/winpthreads/include/pthread_compat.h
Copyright: 2010 Lockless Inc.
License: BSD-3-clause-Lockless
 Redistribution and use in source and binary forms are permitted.
"""

        def licensing(archive, members):
            component = Component("mingw-w64", "10.0.0-3", "10.0.0", "", False, inputs=[archive],
                                  members={archive: members})
            return licensing_of("mingw-w64", copyright_text, table,
                                stems=inventory.linked_stems(component, table))
        pthread = licensing("/usr/x86_64-w64-mingw32/lib/libpthread.a", ["libwinpthread_la-thread.o"])
        self.assertEqual(pthread.expression, "BSD-3-Clause AND MIT")
        self.assertEqual(pthread.copyrights, ["2010 Lockless Inc.", "2011 mingw-w64 project"])
        self.assertTrue(any("pthread_compat.h" in text and "are permitted" in text for text in pthread.paragraphs))
        for archive, members in [("/usr/x86_64-w64-mingw32/lib/libmingwex.a", ["lib64_libmingwex_a-gdtoa.o"]),
                                 ("/usr/x86_64-w64-mingw32/lib/libpthread.a", [])]:
            self.assertEqual(licensing(archive, members).expression, "MIT", archive)


class CopyrightStatementsTest(unittest.TestCase):
    def test_a_statement_that_stops_before_its_holder_goes_on_in_the_next_line(self):
        cases = [(["2009, 2010,", " 2011 Foo", " 2012 Bar"], ["2009, 2010, 2011 Foo", "2012 Bar"]),
                 (["1990-1999", "\t Free Software Foundation, Inc."], ["1990-1999 Free Software Foundation, Inc."]),
                 (["2002-2003 Jason Edmeades", " Raphael Junqueria"],
                  ["2002-2003 Jason Edmeades", "Raphael Junqueria"]),
                 (["1999 Citrus Project,", " All rights reserved."], ["1999 Citrus Project, All rights reserved."]),
                 (["", " Douglas Gregor"], ["Douglas Gregor"])]
        for lines, statements in cases:
            self.assertEqual(copyright_statements(lines), statements, lines)

    def test_the_copyright_lines_of_both_kinds_of_copyright_file_keep_their_holders(self):
        free_text = ("(21) Free Software Foundation LGPL License\n\n   Copyright (C) 1990-1999, 2000, 2001 \n"
                     "   Free Software Foundation, Inc.\n   This file is part of the GNU C Library.\n\n"
                     "Copyright (c) 1982, 1986\n\nCopyright (C) 1991 DJ Delorie\n")
        self.assertEqual(licensing_of("gcc", free_text, table()).copyrights,
                         ["Copyright (C) 1990-1999, 2000, 2001 Free Software Foundation, Inc.",
                          "Copyright (C) 1991 DJ Delorie", "Copyright (c) 1982, 1986"])
        dep5 = COPYRIGHT.replace("Copyright: 2021 Core Person",
                                 "Copyright: 2021, 2022,\n 2023 Core Person\n 2024 Other")
        self.assertEqual(licensing_of("example", dep5, table()).copyrights,
                         ["2020 The Example Authors", "2021, 2022, 2023 Core Person", "2024 Other"])


class NoticesTest(unittest.TestCase):
    package = {"file_name": "tool-1.0.0.zip", "described": "tool", "version": "1.0.0", "commit": "abc",
               "source_archive": "enrolment-reader-1.0.0-source.tar.gz",
               "third_party_source_archive": "enrolment-reader-1.0.0-third-party-source.tar.gz"}

    def notices(self, *built_from_source, kind="tool"):
        """Notices of a package whose tool links a component per argument: libjsoncpp, built from
        source, or mingw-w64, installed."""
        found = [Component("libjsoncpp" if built else "mingw-w64", "1.0", "1.0", "", built,
                           binary_packages=[] if built else ["mingw-w64-x86-64-dev"], inputs=["lib/lib.a"])
                 for built in built_from_source]
        licensings = {(c.name, False): Licensing("MIT", ["Expat"], ["The Authors"], [], []) for c in found}
        binaries = {"bin/tool": {"components": [c.key for c in found], "vendor": ["HCUsbSDK"]}}
        not_owed = {c.name: "it asks for none." for c in found if not c.built_from_source}
        notices = render_notices({**self.package, "kind": kind},
                                 inventory.Inventory(found, licensings, VENDOR_LIBRARIES[:1], binaries, not_owed))
        return notices, " ".join(notices.split())

    def test_the_schema_s_licence_the_vendor_names_and_the_simulator_s_purpose(self):
        statements = {"tool": [SCHEMA_LICENCE, VENDOR_NAMES], "simulator": [SIMULATOR_FOR_TESTING, VENDOR_NAMES]}
        for kind, expected in statements.items():
            _, text = self.notices(True, kind=kind)
            for statement in (SCHEMA_LICENCE, SIMULATOR_FOR_TESTING, VENDOR_NAMES):
                self.assertEqual(statement in text, statement in expected, (kind, statement))
        self.assertIn("schema/ are the project's own, under the MIT licence", SCHEMA_LICENCE)

    def test_libiberty_s_demangler_has_its_own_licence_and_texts(self):
        with tempfile.NamedTemporaryFile("w", delete=False) as gcc_copyright:
            gcc_copyright.write("This is GCC.\nCopyright (C) 1988 Free Software Foundation, Inc.\n")
        self.addCleanup(os.remove, gcc_copyright.name)
        libstdcxx = "/usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a"
        gcc = Component("gcc-12", "12.2.0-14", "12.2.0", gcc_copyright.name, False,
                        binary_packages=["libstdc++-12-dev"], inputs=[libstdcxx],
                        members={libstdcxx: ["string-inst.o"]})
        # The demangler as the tracing takes it out of libstdc++.a.
        demangled = f"{libstdcxx}(cp-demangle.o)"
        demangler = replace(gcc, part=read_table().parts["gcc-12"][0], inputs=[demangled],
                            members={demangled: ["cp-demangle.o"]})
        with mock.patch.object(inventory, "read_link_map", lambda *_: []), \
                mock.patch.object(inventory, "trace_components", lambda *_: [gcc, demangler]), \
                mock.patch.object(inventory, "imported_libraries", lambda _: []):
            found = inventory.take_inventory([("bin/tool", "/stage/bin/tool", "/build/tool.map")], "/build",
                                             ["/build"], [], read_table())
        self.assertEqual({key: licensing.expression for key, licensing in found.licensings.items()},
                         {("gcc-12", False): "GPL-3.0-or-later WITH GCC-exception-3.1",
                          ("gcc-12/libiberty", False): "GPL-2.0-or-later WITH GCC-exception-2.0"})
        self.assertIn("GCC-exception-2.0", found.not_owed["gcc-12"])
        notices = render_notices({**self.package, "kind": "tool"}, found)
        demangler = notices.split("Component: gcc-12/libiberty 12.2.0-14\n", 1)[1].split("=" * 78)[0]
        self.assertIn("SPDX licence expression: GPL-2.0-or-later WITH GCC-exception-2.0", demangler)
        self.assertIn(f"Linked from:\n  {libstdcxx}(cp-demangle.o)\nCopyright:\n"
                      "  Copyright (C) 2003-2022 Free Software Foundation, Inc.\n", demangler)
        self.assertIn("libiberty/cp-demangle.c, the licence notice at its head:", demangler)
        self.assertIn("In addition to the permissions in the GNU General Public License, the Free Software "
                      "Foundation gives you unlimited permission to link the compiled version of this file into "
                      "combinations with other programs", " ".join(demangler.split()))
        self.assertIn("Full text: GPL-2 (/usr/share/common-licenses/GPL-2)", notices)
        self.assertIn("Full text: GPL-3 (/usr/share/common-licenses/GPL-3)", notices)

    def test_each_component_and_where_its_source_is(self):
        notices, text = self.notices(True, False)
        self.assertIn("bin/tool contains: libjsoncpp, mingw-w64", text)
        self.assertIn("This package's binaries link libjsoncpp from it.", text)
        self.assertIn("- mingw-w64: it asks for none.", text)
        self.assertIn("Origin: Debian package mingw-w64-x86-64-dev as installed", text)
        self.assertIn(vendor_heading(VENDOR_LIBRARIES[0]), notices)
        self.assertIn(f"{PASSING_ON} Every component linked statically into this package's binaries is under a "
                      "permissive licence, or under a licence with an exception that permits linking it", text)
        self.assertIn("must keep LICENSE and this file, with the licence texts it holds, with it.", text)
        self.assertEqual([line for line in notices.splitlines() if line.startswith("Component: ")],
                         ["Component: libjsoncpp 1.0", "Component: mingw-w64 1.0"])

    def test_a_package_that_links_nothing_from_the_third_party_archive_says_so(self):
        _, text = self.notices(False)
        self.assertIn("link none of them", text)


class StaticLinkingTest(unittest.TestCase):
    """What is linked statically must be under the reviewed table's permissive licences or carry a
    linking exception; the refusal names the component and its licence."""

    table = read_table()

    def test_permissive_licences_and_linking_exceptions_pass(self):
        for name, expression in [("libjsoncpp", "MIT OR LicenseRef-jsoncpp-public-domain"),
                                 ("boost1.74", "BSL-1.0 AND LicenseRef-OldBoost2"),
                                 ("gcc-12", "GPL-3.0-or-later WITH GCC-exception-3.1"),
                                 ("mingw-w64", "(BSD-2-Clause AND ISC) AND LicenseRef-Lucent AND ZPL-2.1"),
                                 ("libfoo", "(LGPL-2.1-or-later OR MIT) AND ZPL-2.1"),
                                 # AND binds tighter than OR: MIT alone suffices.
                                 ("libfoo", "MIT OR GPL-2.0-only AND LGPL-2.1-or-later"),
                                 ("gcc-12/libiberty", "GPL-2.0-or-later WITH GCC-exception-2.0")]:
            with self.subTest(expression):
                refuse_unless_statically_linkable(name, expression, self.table)

    def test_glibc_s_permission_covers_its_start_files_and_libc_nonshared_alone(self):
        lib = "/usr/lib/x86_64-linux-gnu"
        for expression in ["LGPL-2.1-or-later AND LicenseRef-glibc-link-exception", "LGPL-2.1-or-later"]:
            refuse_unless_statically_linkable("glibc", expression, self.table,
                                              [f"{lib}/{name}" for name in ("Scrt1.o", "crti.o", "crtn.o")])
            refuse_unless_statically_linkable("glibc", expression, self.table, [f"{lib}/libc_nonshared.a"])
        for inputs, outside in [([], "an unnamed input"), ([f"{lib}/libc.a"], "libc.a"),
                                ([f"{lib}/Scrt1.o", f"{lib}/libm.a", f"{lib}/crtn.o"], "libm.a")]:
            with self.subTest(inputs), self.assertRaises(StaticLinkRefused) as raised:
                refuse_unless_statically_linkable("glibc", "LGPL-2.1-or-later AND LicenseRef-glibc-link-exception",
                                                  self.table, inputs)
            self.assertIn("(refused: LGPL-2.1-or-later); its permission to link (LicenseRef-glibc-link-exception) "
                          f"covers crt1.o, Scrt1.o, rcrt1.o, crti.o, crtn.o, libc_nonshared.a alone, not {outside}.",
                          str(raised.exception))

    def test_copyleft_without_a_linking_exception_and_unreviewed_licences_are_refused(self):
        cases = [("GPL-2.0-only", "GPL-2.0-only"),
                 # glibc's own licence, for a package without its static permission.
                 ("LGPL-2.1-or-later", "LGPL-2.1-or-later"),
                 ("(LGPL-3.0-only OR GPL-2.0-only) AND MIT", "LGPL-3.0-only, GPL-2.0-only"),
                 ("GPL-2.0-only OR MIT AND LGPL-2.1-or-later", "GPL-2.0-only, LGPL-2.1-or-later"),
                 ("MIT AND (GPL-2.0-or-later WITH GCC-exception-2.0 OR MPL-2.0) AND GPL-3.0-only", "GPL-3.0-only"),
                 ("GPL-2.0-or-later WITH Autoconf-exception-2.0", "GPL-2.0-or-later WITH Autoconf-exception-2.0"),
                 ("LicenseRef-Cygwin AND ZPL-2.1", "LicenseRef-Cygwin"),
                 ("MPL-2.0", "MPL-2.0")]
        for expression, refused in cases:
            with self.subTest(expression), self.assertRaises(StaticLinkRefused) as raised:
                refuse_unless_statically_linkable("libfoo", expression, self.table)
            self.assertIn(f"libfoo is linked statically under {expression}, which is neither a permissive licence "
                          f"nor one with a linking exception (refused: {refused})", str(raised.exception))

    def test_an_expression_that_does_not_parse_stops_the_release(self):
        for expression in ["(MIT", "MIT AND", "MIT BSL-1.0"]:
            with self.subTest(expression), self.assertRaisesRegex(UnknownLicence, "cannot read"):
                refuse_unless_statically_linkable("libfoo", expression, self.table)

    def test_a_table_row_whose_expression_does_not_parse_is_malformed(self):
        with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as rows:
            rows.write("licence\tBSL-1.0\tBSL-1.0\t-\nlicence\texpat\tMIT OR\t-\n")
        self.addCleanup(os.remove, rows.name)
        with self.assertRaisesRegex(ValueError, f"{rows.name}:2: malformed row"):
            read_table(rows.name)

    def test_the_inventory_refuses_it_linked_statically_and_takes_it_bound_at_run_time(self):
        def inventory_of(component):
            with mock.patch.object(inventory, "read_link_map", lambda *_: []), \
                    mock.patch.object(inventory, "trace_components", lambda *_: [component]), \
                    mock.patch.object(inventory, "imported_libraries", lambda _: []), \
                    mock.patch.object(inventory, "_licensing", lambda *_: Licensing("LGPL-3.0-only", [], [], [], [])):
                return inventory.take_inventory([("bin/tool", "/stage/bin/tool", "/build/tool.map")], "/build",
                                                ["/build"], [], self.table)
        with self.assertRaisesRegex(StaticLinkRefused, "libfoo is linked statically under LGPL-3.0-only"):
            inventory_of(Component("libfoo", "1.0", "1.0", "", True))
        shared = inventory_of(Component("libfoo", "1.0", "1.0", "", True, shared=True))
        self.assertEqual(shared.licensings[("libfoo", True)].expression, "LGPL-3.0-only")

    def test_an_installed_component_needs_the_table_s_reason_why_no_source_is_owed(self):
        component = Component("gcc-12", "12", "12", "", False)
        self.assertIn("GCC-exception-3.1", inventory._why_no_source_is_owed(component, self.table))
        with self.assertRaisesRegex(UnknownLicence, "libfoo .* does not say why no source is owed"):
            inventory._why_no_source_is_owed(Component("libfoo", "1", "1", "", False), self.table)


# A .dsc as Debian signs it; each checksum field lists the same two files.
SIGNED_DSC = """-----BEGIN PGP SIGNED MESSAGE-----
Hash: SHA512

Format: 3.0 (quilt)
Source: example
Version: 1:1.2+ds1-3
Files:
 0123456789abcdef0123456789abcdef 10 example_1.2+ds1.orig.tar.xz
 fedcba9876543210fedcba9876543210 20 example_1.2+ds1-3.debian.tar.xz
Checksums-Sha1:
 0123456789abcdef0123456789abcdef01234567 10 example_1.2+ds1.orig.tar.xz
 fedcba9876543210fedcba9876543210fedcba98 20 example_1.2+ds1-3.debian.tar.xz
Checksums-Sha256:
 %s 10 example_1.2+ds1.orig.tar.xz
 %s 20 example_1.2+ds1-3.debian.tar.xz

-----BEGIN PGP SIGNATURE-----

iQIzBAEBCgAdFiEE
-----END PGP SIGNATURE-----
""" % ("a" * 64, "b" * 64)

# What `apt-cache showsrc` prints for a package in two lists: 1.10 sorts above 1.9 and above its
# own release candidate, and each paragraph lists its .dsc among its files.
SHOWSRC = "".join(f"""Package: example
Version: {version}
Checksums-Sha256:
 {"0" * 64} 216055 example_{version.split("-")[0]}.orig.tar.gz
 {digest * 64} 1955 example_{version}.dsc
Directory: pool/main/e/example

""" for version, digest in [("1.9-1", "9"), ("1.10-1", "a"), ("1.10~rc1-1", "c"), ("1.10-1", "d")])


class DebianSourcesTest(unittest.TestCase):
    """Debian's versions, .dsc files and source lists, through python3-debian."""

    def test_the_upstream_part_of_debian_versions(self):
        for version, upstream in [("1.9.5-4", "1.9.5"), ("1.74.0+ds1-21", "1.74.0"),
                                  ("2.4.1+dfsg-2+deb12u1", "2.4.1"), ("2:1.2-3-4", "1.2-3"), ("1:2.3-4", "2.3"),
                                  ("12.2.0-14+deb12u1+25.2+b1", "12.2.0"), ("10.0.0-3", "10.0.0"),
                                  ("25.2", "25.2"), ("2.36", "2.36")]:
            self.assertEqual(upstream_version(version), upstream, version)

    def dsc(self, text):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "example_1.2+ds1-3.dsc")
        with open(path, "w", encoding="utf-8") as dsc:
            dsc.write(text)
        return path

    def test_the_sha256_of_each_file_a_signed_dsc_lists(self):
        path = self.dsc(SIGNED_DSC)
        self.assertEqual(dsc_checksums(path), [("a" * 64, "example_1.2+ds1.orig.tar.xz"),
                                               ("b" * 64, "example_1.2+ds1-3.debian.tar.xz")])
        tool = os.path.join(RELEASE_TOOLS, "debian_sources.py")
        listed = [subprocess.run([sys.executable, "-B", tool, command, path], capture_output=True, text=True,
                                 check=True).stdout for command in ("dsc-checksums", "dsc-files")]
        self.assertEqual(listed, [f"{'a' * 64}  example_1.2+ds1.orig.tar.xz\n{'b' * 64}  example_1.2+ds1-3.debian.tar.xz\n",
                                  "example_1.2+ds1-3.dsc\nexample_1.2+ds1.orig.tar.xz\nexample_1.2+ds1-3.debian.tar.xz\n"])
        self.assertEqual(dsc_checksums(self.dsc(SIGNED_DSC.split("Checksums-Sha256:")[0])), [])

    def test_the_dsc_of_each_version_in_the_source_lists_the_highest_first(self):
        self.assertEqual(source_dscs(SHOWSRC.encode().splitlines(keepends=True)),
                         [("1.10-1", "a" * 64), ("1.10-1", "d" * 64), ("1.10~rc1-1", "c" * 64), ("1.9-1", "9" * 64)])
        self.assertEqual(source_dscs([]), [])


class ProjectFilesTest(unittest.TestCase):
    """The one listing of the project's files: the source archive's (tracked) and the checks'
    (with what git would track), in a checkout and in a copy without git metadata."""

    FILES = {".gitignore": "/build/\n*.log\n", "app/main.cpp": "", "app/tool.h": "", "app/tool.hpp": "",
             "simulator/probe.c": "", "app/main.cpp.in": "", "README.md": "",
             "scripts/run.sh": "", "scripts/lib/helper.sh": "# sourced\n", ".ci/run": "#!/usr/bin/env bash\n",
             "scripts/plain": "#!/bin/sh -e\n", "scripts/tool.py": "#!/usr/bin/python3\n",
             "scripts/shell.txt": "# #!/bin/sh\n"}
    # A file that git ignores; outside a checkout nothing tells it from the project's.
    IGNORED = {"run.log": ""}
    # Never the project's in a copy: build results, what a source archive adds, byte code.
    NOT_SOURCES = {"build/app/main.cpp": "", "dist/x.sh": "", "source-identity.txt": "",
                   "scripts/__pycache__/tool.pyc": ""}

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, {**self.FILES, **self.IGNORED, **self.NOT_SOURCES})

    def test_a_checkout_lists_what_git_tracks_and_the_checks_also_what_it_would_track(self):
        if shutil.which("git") is None:
            self.skipTest("git is not installed")
        git = ["git", "-C", self.root]
        subprocess.run(git + ["init", "-q"], check=True)
        tracked = [".ci/run", ".gitignore", "app/main.cpp", "scripts/run.sh", "scripts/tool.py"]
        subprocess.run(git + ["add", *tracked], check=True)
        os.remove(os.path.join(self.root, "scripts/tool.py"))  # deleted, not yet committed
        self.assertEqual(project_files(self.root), [".ci/run", ".gitignore", "app/main.cpp", "scripts/run.sh"])
        # This .gitignore names only build/ and the logs.
        self.assertEqual(project_files(self.root, untracked=True),
                         sorted((set(self.FILES) | set(self.NOT_SOURCES)) - {"scripts/tool.py", "build/app/main.cpp"},
                                key=os.fsencode))
        self.assertEqual(project_files(self.root, untracked=True, kind="c"),
                         ["app/main.cpp", "app/tool.h", "app/tool.hpp", "simulator/probe.c"])

    def test_a_copy_without_git_lists_every_file_but_build_results(self):
        self.assertEqual(project_files(self.root, untracked=True), project_files(self.root))
        self.assertEqual(project_files(self.root), sorted({**self.FILES, **self.IGNORED}, key=os.fsencode))
        self.assertEqual(project_files(self.root, kind="shell"),
                         [".ci/run", "scripts/lib/helper.sh", "scripts/plain", "scripts/run.sh"])
        self.assertEqual(project_files(self.root, kind="c"), ["app/main.cpp", "app/tool.h", "app/tool.hpp", "simulator/probe.c"])


class VendorImportsTest(unittest.TestCase):
    def test_the_vendor_libraries_among_the_imports(self):
        found = vendor_imports(["KERNEL32.dll", "hcusbsdk.DLL", "msvcrt.dll"])
        self.assertEqual([(library.name, library.file_names) for library in found], [("HCUsbSDK", ("HCUsbSDK.dll",))])
        found = vendor_imports(["libFPModule_SDK.so", "libHCUsbSDK.so", "libc.so.6"])
        self.assertEqual([library.name for library in found], ["HCUsbSDK", "FPModule_SDK"])


if __name__ == "__main__":
    unittest.main()
