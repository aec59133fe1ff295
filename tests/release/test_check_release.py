#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Unit tests of the release check on small fixtures: the rule for shipped documents (every
relative link of a Markdown file of a package leads to a file of that package, or a folder that
holds some, read from a package as the check reads it), a tool ZIP's MSI beside it, and
SHA256SUMS against the files of a release folder."""
import contextlib
import hashlib
import io
import os
import sys
import tempfile
import unittest
import zipfile

RELEASE_TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts", "release")
sys.path.insert(0, RELEASE_TOOLS)

from check_release import Checks, check_links, check_package, check_sums  # noqa: E402

# A small tool package: the file part of each link is looked up in it.
PACKAGE = {
    "README.md": b"",
    "LICENSE": b"",
    "docs/integration.md": b"",
    "docs/deployment.md": b"",
    "schema/enrolment-reader.schema.json": b"",
    "bin/enrolment-reader.exe": b"",
}


def failures_of_check(check, *arguments):
    checks = Checks()
    with contextlib.redirect_stdout(io.StringIO()):
        check(checks, *arguments)
    return checks.failures


def failures_of(files):
    return failures_of_check(check_links, "package.zip", files)


def with_readme(text, document="README.md"):
    return {**PACKAGE, document: text.encode()}


class LinksTest(unittest.TestCase):
    def test_links_that_lead_into_the_package_pass(self):
        for document, text in [
            ("README.md", "See [the guide](docs/deployment.md) and [LICENSE](LICENSE)."),
            ("README.md", "[its section](docs/deployment.md#install-upgrade-and-remove), [here](#settings)"),
            ("README.md", "The [schema](schema/) and [the tool](bin/enrolment-reader.exe \"the executable\")."),
            ("README.md", "[a link\nover two lines](docs/integration.md) and ![an image](LICENSE)"),
            ("docs/deployment.md", "[up](../README.md), [beside](integration.md#catalogue), [schema](../schema/)"),
            ("README.md", "[guide]: docs/deployment.md\n[LICENSE]: <LICENSE>"),
            ("README.md", "[a host](https://example.invalid/x.md), [mail](mailto:someone), [root](./)"),
            ("README.md", "`[in code](docs/absent.md)`\n\n```\n[in a block](docs/absent.md)\n```\n"),
        ]:
            with self.subTest(text=text):
                self.assertEqual(failures_of(with_readme(text, document)), [])

    def test_a_link_that_leads_outside_the_package_fails_naming_document_and_link(self):
        for document, text, target in [
            ("README.md", "How to build: [docs/development.md](docs/development.md).", "docs/development.md"),
            ("README.md", "[checking](docs/releasing.md#authenticode)", "docs/releasing.md#authenticode"),
            ("README.md", "Clients are in [examples/](examples/).", "examples/"),
            ("docs/deployment.md", "[the simulator](simulator.md)", "simulator.md"),
            ("docs/deployment.md", "[outside](../../LICENSE)", "../../LICENSE"),
            ("README.md", "[above the root](../README.md)", "../README.md"),
            ("README.md", "[a folder's prefix](sch)", "sch"),
            ("README.md", "![a picture](docs/picture.png)", "docs/picture.png"),
            ("README.md", "[architecture]: ARCHITECTURE.md", "ARCHITECTURE.md"),
        ]:
            with self.subTest(text=text):
                self.assertEqual(failures_of(with_readme(text, document)),
                                 [f"package.zip: {document} links to {target}, which is not in the package"])

    def test_only_markdown_documents_are_read(self):
        self.assertEqual(failures_of({**PACKAGE, "THIRD-PARTY-NOTICES.txt": b"[x](absent.md)"}), [])

    def test_the_release_check_fails_a_package_whose_readme_links_outside_it(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "enrolment-reader-1.0.0-windows-i686.zip")
            with zipfile.ZipFile(path, "w") as archive:
                archive.writestr("README.md", "[guide](docs/deployment.md), [source only](ARCHITECTURE.md)\n")
                archive.writestr("docs/deployment.md", "[back](../README.md)\n")
            checks = Checks()
            with contextlib.redirect_stdout(io.StringIO()):
                check_package(checks, path, {"kind": "tool", "binaries": {}})
            links = [failure for failure in checks.failures if " links to " in failure]
            self.assertEqual(links, ["enrolment-reader-1.0.0-windows-i686.zip: README.md links to ARCHITECTURE.md, "
                                     "which is not in the package"])


def release_folder(folder, files):
    """The files {name: bytes} written into FOLDER; returns FOLDER."""
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(data)
    return folder


class MsiBesideZipTest(unittest.TestCase):
    """A tool's ZIP is published with the MSI of the same stem; a simulator's has none."""

    def test_a_tool_zip_needs_its_msi_beside_it(self):
        stem = "enrolment-reader-1.0.0-windows-i686"
        missing = [f"{stem}.zip: the release has no {stem}.msi beside it"]
        for kind, beside, expected in [
            ("tool", [f"{stem}.msi"], []),
            ("tool", [], missing),
            ("tool", ["enrolment-reader-1.0.0-windows-x86_64.msi"], missing),
            ("simulator", [], []),
        ]:
            with self.subTest(kind=kind, beside=beside), tempfile.TemporaryDirectory() as folder:
                release_folder(folder, {name: b"" for name in beside})
                path = os.path.join(folder, f"{stem}.zip")
                with zipfile.ZipFile(path, "w") as archive:
                    archive.writestr("README.md", "")
                failures = failures_of_check(check_package, path, {"kind": kind, "binaries": {}})
                self.assertEqual([failure for failure in failures if "beside it" in failure], expected)


class SumsTest(unittest.TestCase):
    """SHA256SUMS lists every artefact of the release folder, each with its own digest."""

    ARTEFACTS = {"tool.zip": b"the tool", "tool.msi": b"its installer", "SHA256SUMS.asc": b"a signature"}

    @staticmethod
    def line(name, data):
        return f"{hashlib.sha256(data).hexdigest()}  {name}\n"

    def test_the_sums_must_match_the_files_of_the_release(self):
        held = "the release holds ['tool.msi', 'tool.zip']"
        good = self.line("tool.msi", b"its installer") + self.line("tool.zip", b"the tool")
        for name, sums, expected in [
            ("every file, its digest", good, []),
            ("a wrong digest", self.line("tool.msi", b"its installer") + self.line("tool.zip", b"another tool"),
             ["SHA256SUMS: tool.zip differs"]),
            ("a line for a missing file", good + self.line("absent.zip", b""),
             [f"SHA256SUMS lists ['absent.zip', 'tool.msi', 'tool.zip'], {held}"]),
            ("a file without a line", self.line("tool.zip", b"the tool"),
             [f"SHA256SUMS lists ['tool.zip'], {held}"]),
            ("no SHA256SUMS", None, ["{folder} has no SHA256SUMS"]),
        ]:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                release_folder(folder, {**self.ARTEFACTS, **({} if sums is None else {"SHA256SUMS": sums.encode()})})
                self.assertEqual(failures_of_check(check_sums, folder),
                                 [failure.format(folder=folder) for failure in expected])


if __name__ == "__main__":
    unittest.main()
