#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The dependency prefix record: written through its command line as scripts/build-deps.sh does,
read back as the release tools do."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

RELEASE_TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts", "release")
sys.path.insert(0, RELEASE_TOOLS)

from dependency_record import MANIFEST, RecordError, read_record  # noqa: E402

TOOL = os.path.join(RELEASE_TOOLS, "dependency_record.py")


def run_tool(*arguments):
    return subprocess.run([sys.executable, TOOL, *arguments], capture_output=True, text=True)


class RecordTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.prefix = self.folder.name
        os.makedirs(os.path.dirname(os.path.join(self.prefix, MANIFEST)))

    def tearDown(self):
        self.folder.cleanup()

    def write(self, *components):
        return run_tool("--output", os.path.join(self.prefix, MANIFEST),
                        "--target", "x86_64-linux-gnu", "--install-prefix", "/opt/deps", "--compiler", "g++",
                        "--compiler-package", "g++-12", "--compiler-version", "12.2.0-14",
                        "--cflags=-ffile-prefix-map=/w=/m -fPIC", "--cxxflags=-fPIC", *components)

    def test_what_is_written_reads_back_in_order_with_any_command_text(self):
        command = "cmake -S <source> '-DCMAKE_C_FLAGS=-O2 \"x\"' --build <build>"
        self.assertEqual(self.write("--component", "first", "1.0-1", "--source-file=sources/first_1.0-1.dsc",
                                    f"--build-command={command}", "--archive=lib/libfirst.a",
                                    "--component", "second", "1.74.0+ds1-21", "--archive=lib/libsecond.a",
                                    "--object=lib/start.o").returncode, 0)
        record = read_record(self.prefix)
        self.assertEqual(record["toolchain"]["cflags"], "-ffile-prefix-map=/w=/m -fPIC")
        self.assertEqual([c["source_package"] for c in record["components"]], ["first", "second"])
        first, second = record["components"]
        self.assertEqual(first["build_commands"], [command])
        self.assertEqual(first["source_files"], ["sources/first_1.0-1.dsc"])
        self.assertEqual(first["copyright"], "share/enrolment-reader-deps/copyright/first")
        self.assertEqual((second["objects"], second["build_commands"]), (["lib/start.o"], []))
        # The upstream version of a repacked tarball, as the notices print it.
        self.assertEqual((first["upstream_version"], second["upstream_version"]), ("1.0", "1.74.0"))

    def test_a_package_recorded_twice_fails(self):
        result = self.write("--component", "first", "1.0-1", "--archive=lib/a.a",
                            "--component", "first", "1.0-1", "--archive=lib/b.a")
        self.assertEqual(result.returncode, 1)
        self.assertIn("first is recorded twice", result.stderr)

    def test_a_list_item_before_any_component_fails(self):
        result = self.write("--archive=lib/a.a", "--component", "first", "1.0-1")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--archive comes before any --component", result.stderr)

    def test_a_record_of_another_format_is_refused(self):
        with open(os.path.join(self.prefix, MANIFEST), "w", encoding="utf-8") as record:
            json.dump({"format": 2, "components": []}, record)
        with self.assertRaises(RecordError):
            read_record(self.prefix)


if __name__ == "__main__":
    unittest.main()
