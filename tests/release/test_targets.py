#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Unit tests of the one list of release targets: scripts/lib/targets.py reading fixture
presets (the presets' order, what it derives from a triple, the presets it refuses), and
scripts/lib/targets.sh answering from it in a copy of the scripts."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))

from targets import Target, TargetsError, read_targets  # noqa: E402


def preset(name, triple=None, deps="$env{DEPS_OF_IT}", toolchain=None, **fields):
    entry = dict(name=name, cacheVariables={"CMAKE_PREFIX_PATH": deps}, **fields)
    if triple is not None:
        entry["vendor"] = {"enrolment-reader": {"triple": triple}}
    if toolchain is not None:
        entry["toolchainFile"] = "${sourceDir}/cmake/toolchains/" + toolchain
    return entry


PRESETS = [
    {"name": "base", "hidden": True},
    preset("pc-64", "x86_64-w64-mingw32", "$env{DEPS_64}", "x86_64-w64-mingw32.cmake"),
    {"name": "default", "cacheVariables": {"CMAKE_BUILD_TYPE": "Debug"}, "vendor": {"another.tool": {"x": 1}}},
    preset("pc-32", "i686-w64-mingw32", "$env{DEPS_32}", "i686-w64-mingw32.cmake", inherits="base"),
    preset("server", "aarch64-linux-gnu", "$env{DEPS_SERVER}"),
]


class ReaderTest(unittest.TestCase):
    def read(self, presets):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "CMakePresets.json"), "w", encoding="utf-8") as file:
            json.dump({"version": 6, "configurePresets": presets}, file)
        return folder, read_targets(folder)

    def test_the_presets_with_a_triple_in_their_order(self):
        self.assertEqual(self.read(PRESETS)[1], [
            Target("pc-64", "x86_64-w64-mingw32", "DEPS_64", "windows", "x86_64"),
            Target("pc-32", "i686-w64-mingw32", "DEPS_32", "windows", "i686"),
            Target("server", "aarch64-linux-gnu", "DEPS_SERVER", "linux", "aarch64"),
        ])

    def test_refused_presets(self):
        cases = [
            ("a toolchain of another triple", [preset("pc", "i686-w64-mingw32", toolchain="x86_64-w64-mingw32.cmake")],
             "the triple i686-w64-mingw32 is not that of its toolchain file"),
            ("a prefix path of no variable", [preset("pc", "i686-w64-mingw32", deps="/opt/deps")],
             r"CMAKE_PREFIX_PATH is not one \$env\{VARIABLE\}"),
            ("a prefix path of more than the variable", [preset("pc", "x86_64-linux-gnu", deps="$env{DEPS};/opt")],
             r"preset pc: CMAKE_PREFIX_PATH"),
            ("no prefix path", [{"name": "pc", "vendor": {"enrolment-reader": {"triple": "x86_64-linux-gnu"}}}],
             r"preset pc: CMAKE_PREFIX_PATH"),
            ("no target at all", [{"name": "default"}], "no configure preset names a triple"),
        ]
        for name, presets, message in cases:
            with self.subTest(name), self.assertRaisesRegex(TargetsError, message):
                self.read(presets)

    def test_the_shell_functions_answer_from_the_presets(self):
        root, _ = self.read(PRESETS)
        os.makedirs(os.path.join(root, "scripts", "lib"))
        for name in ("targets.sh", "targets.py"):
            shutil.copy(os.path.join(ROOT, "scripts", "lib", name), os.path.join(root, "scripts", "lib"))
        calls = {
            "target_names": "pc-64 pc-32 server",
            "target_names_of windows": "pc-64 pc-32",
            "target_names_of linux": "server",
            "target_triple pc-32": "i686-w64-mingw32",
            "target_deps_variable server": "DEPS_SERVER",
            "target_name aarch64-linux-gnu": "server",
            "target_system x86_64-w64-mingw32": "windows",
            "target_arch pc-64": "x86_64",
        }
        for call, expected in calls.items():
            with self.subTest(call):
                done = subprocess.run(["bash", "-c", f'. scripts/lib/targets.sh && {call}'], cwd=root,
                                      capture_output=True, text=True)
                self.assertEqual((done.returncode, done.stdout.split(), done.stderr), (0, expected.split(), ""))
        done = subprocess.run(["bash", "-c", ". scripts/lib/targets.sh && target_triple windows-i686"], cwd=root,
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (1, "", "unknown target 'windows-i686' (known: pc-64 pc-32 server)\n"))


if __name__ == "__main__":
    unittest.main()
