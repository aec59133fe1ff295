#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Checks a release folder as an integrator would audit it: SHA256SUMS covers every artefact;
each binary package holds exactly its files; its SPDX 2.3 document lists every other file of the
package with the right checksums and exactly the components of its notices; every archive or
object that the linker took code from (read again from the link maps the release recorded) has
an entry in the notices; and every relative link of a shipped document leads to a file of its
package.

Usage: check_release.py DIST_DIR RECORD_DIR"""
import glob
import hashlib
import json
import os
import posixpath
import re
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "scripts", "release"))

from link_inputs import read_link_map  # noqa: E402
from sbom import NOT_DISTRIBUTED  # noqa: E402

SCHEMA_FILES = {"schema/enrolment-reader.schema.json"}
TOOL_DOCUMENTS = {"README.md", "CHANGELOG.md", "docs/integration.md", "docs/deployment.md"}
TOOL_FILES = {"LICENSE", "THIRD-PARTY-NOTICES.txt", "BUILD-ENVIRONMENT.txt"} | TOOL_DOCUMENTS | SCHEMA_FILES
SIMULATOR_FILES = {"LICENSE", "THIRD-PARTY-NOTICES.txt", "BUILD-ENVIRONMENT.txt", "README.md", "docs/simulator.md"}
INSTALL_FOLDER = "enrolment-reader"
# What an MSI installs is the tool package's tree, the same files as its ZIP but for those that
# name the package.
SAME_AS_ZIP = {"LICENSE"} | TOOL_DOCUMENTS | SCHEMA_FILES


class Checks:
    def __init__(self):
        self.passed = 0
        self.failures = []

    def expect(self, condition, what):
        if condition:
            self.passed += 1
        else:
            self.failures.append(what)
            print(f"FAIL {what}")


def read_msi(path):
    """{path below the installation folder: bytes} of an MSI, as msiextract unpacks it."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["msiextract", "-C", folder, path], check=True, stdout=subprocess.DEVNULL)
        files = {}
        for root, _, names in os.walk(folder):
            for file_name in names:
                full = os.path.join(root, file_name)
                parts = os.path.relpath(full, folder).split(os.sep)
                below = parts[parts.index(INSTALL_FOLDER) + 1:] if INSTALL_FOLDER in parts else parts
                with open(full, "rb") as data:
                    files["/".join(below)] = data.read()
        return files


def read_package(path):
    """{name in the package: bytes} of a ZIP, tar.gz or MSI package."""
    if path.endswith(".msi"):
        return read_msi(path)
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return {name: archive.read(name) for name in archive.namelist() if not name.endswith("/")}
    with tarfile.open(path) as archive:
        return {member.name: archive.extractfile(member).read() for member in archive.getmembers() if member.isfile()}


def notice_components(notices):
    """(name, version) of every component the notices name."""
    return sorted(set(re.findall(r"^Component: (\S+) (\S+)$", notices, re.MULTILINE)))


def notice_vendor_libraries(notices):
    return sorted(set(re.findall(r"^Imported at run time, not in this package: (\S+)$", notices, re.MULTILINE)))


def linked_from(notices):
    """Every path listed under a "Linked from:" heading."""
    paths = set()
    for block in re.findall(r"^Linked from:\n((?:  .*\n)+)", notices, re.MULTILINE):
        paths.update(line.strip() for line in block.splitlines())
    return paths


# Markdown's inline links and images, [text](target "title"), and its link definitions, [label]: target.
INLINE_LINK = re.compile(r"!?\[[^\]]*\]\(\s*(<[^>]*>|[^)\s]+)[^)]*\)")
LINK_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)", re.MULTILINE)
# What is not a link: fenced code blocks and code spans.
CODE = re.compile(r"^ {0,3}(```|~~~).*?^ {0,3}\1[^\n]*$|(`+).+?\2", re.MULTILINE | re.DOTALL)


def relative_links(text):
    """The targets of the links of a Markdown text that name a file of their own: neither a URL
    (scheme:...), nor an absolute path, nor an anchor of the same document."""
    text = CODE.sub("", text)
    targets = [match.strip("<>") for match in INLINE_LINK.findall(text) + LINK_DEFINITION.findall(text)]
    return [target for target in targets
            if target and not target.startswith(("#", "/")) and not re.match(r"^[A-Za-z][A-Za-z0-9+.-]*:", target)]


def check_links(checks, name, files):
    """Every relative link of each Markdown document of the package leads to one of its files, or
    to a folder that holds some: the file part, below the package's root (an anchor is not read)."""
    for document in sorted(path for path in files if path.endswith(".md")):
        for target in relative_links(files[document].decode("utf-8")):
            path = posixpath.normpath(posixpath.join(posixpath.dirname(document), target.split("#", 1)[0]))
            found = path in files or path == "." or any(other.startswith(path + "/") for other in files)
            checks.expect(found, f"{name}: {document} links to {target}, which is not in the package")


def check_sbom(checks, name, files, sbom_name, record):
    sbom = json.loads(files[sbom_name])
    for key, want in [("spdxVersion", "SPDX-2.3"), ("dataLicense", "CC0-1.0"), ("SPDXID", "SPDXRef-DOCUMENT")]:
        checks.expect(sbom.get(key) == want, f"{name}: SBOM {key} is {sbom.get(key)!r}, not {want!r}")
    checks.expect(sbom.get("name") == name, f"{name}: SBOM name {sbom.get('name')!r}")
    checks.expect(re.match(r"^[a-z][a-z0-9+.-]*:\S+$", sbom.get("documentNamespace", "")) is not None,
                  f"{name}: SBOM documentNamespace is not a URI")
    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(record["source_date_epoch"]))
    info = sbom.get("creationInfo", {})
    checks.expect(info.get("created") == created and info.get("creators"),
                  f"{name}: SBOM creationInfo {info} is not from the source date {created}")
    checks.expect(re.match(r"^3\.\d+$", info.get("licenseListVersion", "")) is not None
                  and any(re.match(r"^Tool: \S+-\d+\.\d+\.\d+$", c) for c in info.get("creators", [])),
                  f"{name}: SBOM creationInfo lacks the licence list version or the creator tool's version")
    packages = {p["SPDXID"]: p for p in sbom.get("packages", [])}
    ids = [p["SPDXID"] for p in sbom.get("packages", [])] + [f["SPDXID"] for f in sbom.get("files", [])]
    checks.expect(len(ids) == len(set(ids)), f"{name}: SBOM SPDXIDs are not unique")
    for package in packages.values():
        missing = [key for key in ("name", "downloadLocation", "licenseConcluded",
                                   "licenseDeclared", "copyrightText", "filesAnalyzed") if key not in package]
        checks.expect(not missing, f"{name}: SBOM package {package['SPDXID']} lacks {missing}")
    relationships = sbom.get("relationships", [])
    described = [r["relatedSpdxElement"] for r in relationships
                 if r["spdxElementId"] == "SPDXRef-DOCUMENT" and r["relationshipType"] == "DESCRIBES"]
    checks.expect(len(described) == 1 and packages.get(described[0], {}).get("name") == record["described"],
                  f"{name}: SBOM does not describe {record['described']}")
    listed = {}
    for entry in sbom.get("files", []):
        sums = {c["algorithm"]: c["checksumValue"] for c in entry.get("checksums", [])}
        listed[entry["fileName"][2:] if entry["fileName"].startswith("./") else entry["fileName"]] = sums
    others = {path for path in files if path != sbom_name}
    checks.expect(set(listed) == others,
                  f"{name}: SBOM lists {sorted(set(listed) ^ others)} wrongly (every file but itself)")
    for path in others & set(listed):
        data = files[path]
        want = {"SHA1": hashlib.sha1(data).hexdigest(), "SHA256": hashlib.sha256(data).hexdigest()}
        checks.expect(listed[path] == want, f"{name}: SBOM checksums of {path} are wrong")
    binary_ids = {entry["SPDXID"] for entry in sbom.get("files", [])
                  if entry["fileName"][len("./"):] in record["binaries"]}
    links = [r for r in relationships if r["relationshipType"] in ("STATIC_LINK", "DYNAMIC_LINK")]
    checks.expect(links and all(r["spdxElementId"] in binary_ids for r in links),
                  f"{name}: SBOM link relationships do not all start from a binary file of the package")
    linked = [packages[r["relatedSpdxElement"]] for r in links if r["relatedSpdxElement"] in packages]
    vendor = [p for p in linked if p.get("comment", "").startswith(NOT_DISTRIBUTED)]
    sbom_components = sorted({(p["name"], p.get("versionInfo")) for p in linked if p not in vendor})
    notices = files["THIRD-PARTY-NOTICES.txt"].decode()
    checks.expect(sbom_components == notice_components(notices),
                  f"{name}: SBOM components {sbom_components} differ from the notices' {notice_components(notices)}")
    sbom_vendor = sorted({p["name"] for p in vendor if p["licenseConcluded"] == "NOASSERTION"})
    checks.expect(sbom_vendor == notice_vendor_libraries(notices),
                  f"{name}: SBOM vendor libraries {sbom_vendor} differ from the notices' "
                  f"{notice_vendor_libraries(notices)}")
    for package in linked:
        purls = [r["referenceLocator"] for r in package.get("externalRefs", []) if r["referenceType"] == "purl"]
        checks.expect(package in vendor or (len(purls) == 1 and (
            not purls[0].startswith("pkg:deb/") or "distro=debian-12" in purls[0])),
            f"{name}: SBOM package {package['SPDXID']} has purls {purls}, not one (a deb one naming its distro)")
    declared_refs = {e["licenseId"] for e in sbom.get("hasExtractedLicensingInfos", []) if e.get("extractedText")}
    used_refs = {ref for p in packages.values() for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", p["licenseConcluded"])}
    checks.expect(used_refs <= declared_refs, f"{name}: SBOM lacks the texts of {sorted(used_refs - declared_refs)}")


def check_linked_inputs(checks, name, notices, record):
    listed = linked_from(notices)
    own = [os.path.realpath(folder) for folder in (record["build_dir"], record["source_dir"])]
    prefixes = [os.path.realpath(prefix) for prefix in record["deps"]]
    for binary, map_path in record["binaries"].items():
        for item in read_link_map(map_path, record["build_dir"]):
            if any(item.path.startswith(folder + os.sep) for folder in own):
                continue
            names = {item.path} | {os.path.relpath(item.path, prefix) for prefix in prefixes
                                   if item.path.startswith(prefix + os.sep)}
            checks.expect(names & listed, f"{name}: {binary} links {item.path}, which has no entry in the notices")


def check_package(checks, path, record):
    name = os.path.basename(path)
    if not os.path.exists(path):
        checks.expect(False, f"{name} is missing from the release")
        return
    files = read_package(path)
    stem = re.sub(r"\.(zip|tar\.gz|msi)$", "", name)
    sbom_name = stem + ".spdx.json"
    expected = (TOOL_FILES if record["kind"] == "tool" else SIMULATOR_FILES) | {sbom_name} | set(record["binaries"])
    checks.expect(set(files) == expected, f"{name}: holds {sorted(set(files) ^ expected)} wrongly")
    if record["kind"] == "tool" and name.endswith(".zip"):
        checks.expect(os.path.exists(os.path.join(os.path.dirname(path), stem + ".msi")),
                      f"{name}: the release has no {stem}.msi beside it")
    if name.endswith(".msi"):
        zip_files = read_package(os.path.join(os.path.dirname(path), stem + ".zip"))
        for same in sorted(SAME_AS_ZIP | set(record["binaries"])):
            checks.expect(files.get(same) == zip_files.get(same), f"{name}: {same} differs from the ZIP's")
    check_links(checks, name, files)
    if sbom_name in files and "THIRD-PARTY-NOTICES.txt" in files:
        check_sbom(checks, name, files, sbom_name, record)
        check_linked_inputs(checks, name, files["THIRD-PARTY-NOTICES.txt"].decode(), record)


def check_sums(checks, dist):
    artefacts = sorted(name for name in os.listdir(dist) if name not in ("SHA256SUMS", "SHA256SUMS.asc"))
    sums = {}
    if not os.path.exists(os.path.join(dist, "SHA256SUMS")):
        checks.expect(False, f"{dist} has no SHA256SUMS")
        return
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as sums_file:
        for line in sums_file:
            digest, file_name = line.rstrip("\n").split("  ", 1)
            sums[file_name] = digest
    checks.expect(sorted(sums) == artefacts, f"SHA256SUMS lists {sorted(sums)}, the release holds {artefacts}")
    for file_name, digest in sums.items():
        if file_name not in artefacts:
            continue
        with open(os.path.join(dist, file_name), "rb") as artefact:
            checks.expect(hashlib.sha256(artefact.read()).hexdigest() == digest, f"SHA256SUMS: {file_name} differs")


def main():
    dist, record_dir = sys.argv[1:3]
    checks = Checks()
    check_sums(checks, dist)
    records = sorted(glob.glob(os.path.join(record_dir, "*.json")))
    checks.expect(records, f"no package records in {record_dir}")
    for record_path in records:
        with open(record_path, encoding="utf-8") as record_file:
            record = json.load(record_file)
        check_package(checks, os.path.join(dist, record["file_name"]), record)
    print(f"check_release: {checks.passed} passed, {len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
