#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The check that the install step installs every program the scripts and tests start, on small
trees: the programs it reads from shell, Python, CMake and C++ (and what it leaves out), and its
verdict against this machine's packages for a program of a named package, of one of its
dependencies, of the minimal root, of a package installed otherwise, and of none.
Needs dpkg-query and the install step's unzip and python3 (exits 77 without them)."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import installed_programs  # noqa: E402
import program_calls  # noqa: E402

MISSING = "enrolment-reader-no-such-program"


def make_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(textwrap.dedent(text))


def calls_in(files):
    """{programs: [line...]} and the skipped call sites of a tree of the given files."""
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        shell = [name for name in files if name.endswith(".sh")]
        calls, skipped = program_calls.program_calls(root, sorted(files), shell)
    found = {}
    for call in calls:
        found.setdefault(call.programs, []).append(call.line)
    return found, skipped


# Each shell text, and the programs it starts (one-program tuples unless they are alternatives).
SHELL_CASES = [
    ("a | b && c || d; e & f", {("a",), ("b",), ("c",), ("d",), ("e",), ("f",)}),
    ('x=$(g "$(h)") `i`', {("g",), ("h",), ("i",)}),
    ("if i; then j; elif k; then l; else m; fi", {("i",), ("j",), ("k",), ("l",), ("m",)}),
    ("while n; do o; done < <(p)\nuntil ! q; do :; done", {("n",), ("o",), ("p",), ("q",)}),
    ("echo 'q r' \"s $(t)\" # u\nprintf '%s' \"$(cat <<'EOF'\nv w\nEOF\n)\"\nx2", {("t",), ("cat",), ("x2",)}),
    ("case $1 in\n  a1) b1 ;;\n  c1 | d1) e1\n    f1 ;;\nesac\ng1", {("b1",), ("e1",), ("f1",), ("g1",)}),
    ('for y in z1 z2; do "$y" --help; "$y-x"; done', {("z1",), ("z2",), ("z1-x",), ("z2-x",)}),
    ("command -v p1 >/dev/null; exec p2; env A=1 B=\"$c\" p3; sudo -u x p4; command p5",
     {("p1",), ("p2",), ("env",), ("p3",), ("sudo",), ("p4",), ("p5",)}),
    ('run() {\n  local n=$1\n  shift\n  out=$("$@" 2>&1)\n}\nrun label q1 --flag', {("q1",)}),
    ('f() { :; }\nf; cd /; local v; printf x; "$root/scripts/x.sh"; scripts/y.sh; trap - EXIT', set()),
    ("[[ $a =~ ^(b|c)$ && -n $d ]] && d2\narr=(e2 f2)\n(( n++ ))\ntrap 'g2 \"$w\"' EXIT", {("d2",), ("g2",)}),
    ("find . -exec h2 {} +\nbash -c 'i2 x'\nxargs -0 j2 <f\ntimeout 5 k3\nflock /tmp/l l3 x",
     {("find",), ("h2",), ("bash",), ("i2",), ("xargs",), ("j2",), ("timeout",), ("k3",), ("flock",), ("l3",)}),
    ("command -v k2 || command -v l2 || true\ncommand -v m2 || exit 1", {("k2", "l2"), ("m2",)}),
    ("/usr/bin/n2 -x\nmy-tool\n./own.sh", {("/usr/bin/n2",)}),
]


class ShellCommands(unittest.TestCase):
    def test_programs_of_shell_texts(self):
        for text, programs in SHELL_CASES:
            with self.subTest(text=text):
                found, _ = calls_in({"tests/t.sh": text + "\n", "tests/my-tool": "", "own.sh": ""})
                self.assertEqual(set(found), programs)

    def test_lines_and_skipped_variables(self):
        found, skipped = calls_in({"tests/t.sh": 'set -e\na3 \\\n  x | b3\n"$tool" x\nc3 "$(\n  d3)"\n'})
        self.assertEqual(found, {("a3",): [2], ("b3",): [3], ("c3",): [5], ("d3",): [6]})
        self.assertEqual([(site.text, site.line) for site in skipped], [('"$tool"', 4)])

    def test_functions_of_a_sourced_file(self):
        files = {"tests/lib/checks.sh": "check() { :; }\nwrap() { shift 2; \"$@\"; }\n",
                 "tests/t.sh": '. "$(dirname "$0")/lib/checks.sh"\ncheck a b\nwrap name 0 e3 x\n',
                 "tests/other.sh": "check a b\n"}
        found, _ = calls_in(files)
        self.assertEqual(found, {("dirname",): [1], ("e3",): [3], ("check",): [1]})


class OtherLanguages(unittest.TestCase):
    def test_python(self):
        found, skipped = calls_in({"tests/t.py": textwrap.dedent("""\
            import os, shutil, subprocess, sys
            from subprocess import Popen
            subprocess.run(["p5", "x"], check=True)
            command = ["p6", "-v"]
            subprocess.check_output(command)
            git = ["p7", "-C", "."]
            subprocess.run(git + ["init"])
            node = shutil.which("p8") or shutil.which("p9")
            ok = all(shutil.which(tool) for tool in ("q5", "q6"))
            subprocess.run([sys.executable, "x.py"])
            subprocess.run("q7 --x", shell=True)
            Popen(["q8"])
            os.execvp("q9", ["q9"])
            TOOLS = ("r1", "r2")
            subprocess.run([TOOLS[1], "x"])
            def run(tool):
                return subprocess.run([tool])
            """)})
        self.assertEqual(found, {("p5",): [3], ("p6",): [5], ("p7",): [7], ("p8", "p9"): [8], ("q5", "q6"): [9],
                                 ("q7",): [11], ("q8",): [12], ("q9",): [13], ("r2",): [15]})
        self.assertEqual([(site.text, site.line) for site in skipped], [("[tool]", 17)])

    def test_cmake_and_cpp(self):
        found, skipped = calls_in({
            "tests/CMakeLists.txt": textwrap.dedent("""\
                set(check /usr/bin/python3 -B x.py)
                add_executable(own_tests own.cpp)
                # add_test(NAME commented COMMAND s0)
                add_test(NAME a COMMAND ${check} y)
                add_test(NAME b
                  COMMAND r5 z)
                add_test(NAME c COMMAND $<TARGET_FILE:own_tests>)
                add_test(NAME d COMMAND "${CMAKE_COMMAND}" -E rm -rf x)
                add_test(NAME e COMMAND "${PROJECT_SOURCE_DIR}/scripts/x.sh" own_tests)
                add_test(NAME f COMMAND ${unknown})
                """),
            "tests/t.cpp": textwrap.dedent("""\
                posix_spawnp(&pid, "r6", &actions, nullptr, argv, envp);
                FILE* file = popen("r7 -x", "r");
                std::system("r8 y");
                execvp(argv[0], argv);
                """)})
        self.assertEqual(found, {("/usr/bin/python3",): [4], ("r5",): [6], ("cmake",): [8], ("r6",): [1],
                                 ("r7",): [2], ("r8",): [3]})
        self.assertEqual(sorted((site.file, site.line) for site in skipped),
                         [("tests/CMakeLists.txt", 10), ("tests/t.cpp", 4)])


class Verdict(unittest.TestCase):
    def verdict(self, named, script):
        """The exit status and the report of the check on a tree whose install step names `named`."""
        source = '. "$here/lib/packages.sh"\n'
        files = {"scripts/lib/packages.sh": "ensure_packages() { :; }\n",
                 "scripts/install-deps.sh": source + ("ensure_packages " + " ".join(named) if named else "") + "\n",
                 "scripts/install-windows-toolchain.sh": source + "ensure_packages \\\n  coreutils\n",
                 "tests/scripts/unpack_test.sh": "#!/bin/sh\nset -e\n" + script}
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            report = io.StringIO()
            with contextlib.redirect_stdout(report):
                status = installed_programs.check(root, out=report)
        return status, [line for line in report.getvalue().splitlines() if line.startswith("FAIL")]

    def test_verdicts(self):
        not_installed = "is not installed by the install step; called at tests/scripts/unpack_test.sh:"
        cases = [
            # A program of a package that the install step does not name fails, with where and its package.
            ([], "unzip -q a.zip\nsed -n p x | unzip -l b.zip\n",
             [f"FAIL unzip: its package unzip {not_installed}3, tests/scripts/unpack_test.sh:4"]),
            (["unzip"], "unzip -q a.zip\nsed -n p x\n", []),
            # A dependency counts with the package that brings it, and only then.
            (["python3"], "python3.11 -c pass\n", []),
            ([], "python3.11 -c pass\n",
             [f"FAIL python3.11: its package python3.11-minimal {not_installed}3"]),
            (["unzip"], f"{MISSING} x\n",
             [f"FAIL {MISSING}: no installed package provides it (not installed by the install step); "
              "called at tests/scripts/unpack_test.sh:3"]),
            # Alternatives: one of them will do.
            ([], f"command -v {MISSING} || command -v sed\n", []),
            ([], f"command -v {MISSING} || command -v unzip || exit 1\n",
             [f"FAIL {MISSING} (or unzip): no installed package provides it (not installed by the install step); "
              "called at tests/scripts/unpack_test.sh:3",
              f"FAIL unzip (or {MISSING}): its package unzip {not_installed}3"]),
        ]
        for named, script, failures in cases:
            with self.subTest(named=named, script=script):
                status, found = self.verdict(named, script)
                self.assertEqual(found, failures)
                self.assertEqual(status, 1 if failures else 0)


def main():
    for program in ("dpkg-query", "unzip", "python3.11"):
        if shutil.which(program, path="/usr/bin:/bin") is None:
            print(f"{program} is missing (the install step installs it): skipped")
            return 77
    program = unittest.main(exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
