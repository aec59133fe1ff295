#!/usr/bin/python3
"""Checks a release folder as an integrator would audit it: SHA256SUMS covers every artefact;
each binary package holds exactly its files; its SPDX 2.3 document lists every other file of the
package with the right checksums and exactly the components of its notices; and every archive or
object that the linker took code from (read again from the link maps the release recorded) has
an entry in the notices.

Usage: check_release.py DIST_DIR RECORD_DIR"""
import glob
import hashlib
import io
import json
import os
import re
import sys
import tarfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from link_inputs import readLinkMap  # noqa: E402

SCHEMA_FILES = {f"schema/{name}.schema.json" for name in ("enrolment-reader", "device-list", "card", "fingerprint", "error")}
TOOL_FILES = {"LICENSE", "THIRD-PARTY-NOTICES.txt", "BUILD-ENVIRONMENT.txt", "README.md"} | SCHEMA_FILES
SIMULATOR_FILES = {"LICENSE", "THIRD-PARTY-NOTICES.txt", "BUILD-ENVIRONMENT.txt"}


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


def readPackage(path):
    """{name in the package: bytes} of a ZIP or tar.gz package."""
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return {name: archive.read(name) for name in archive.namelist() if not name.endswith("/")}
    with tarfile.open(path) as archive:
        return {member.name: archive.extractfile(member).read() for member in archive.getmembers() if member.isfile()}


def noticeComponents(notices):
    return sorted(set(re.findall(r"^Component: (\S+) (\S+)$", notices, re.MULTILINE)))


def linkedFrom(notices):
    """Every path listed under a "Linked from:" heading."""
    paths = set()
    for block in re.findall(r"^Linked from:\n((?:  .*\n)+)", notices, re.MULTILINE):
        paths.update(line.strip() for line in block.splitlines())
    return paths


def checkSbom(checks, name, files, sbomName, record):
    sbom = json.loads(files[sbomName])
    for key, want in [("spdxVersion", "SPDX-2.3"), ("dataLicense", "CC0-1.0"), ("SPDXID", "SPDXRef-DOCUMENT")]:
        checks.expect(sbom.get(key) == want, f"{name}: SBOM {key} is {sbom.get(key)!r}, not {want!r}")
    checks.expect(sbom.get("name") == name, f"{name}: SBOM name {sbom.get('name')!r}")
    checks.expect(re.match(r"^[a-z][a-z0-9+.-]*:\S+$", sbom.get("documentNamespace", "")) is not None,
                  f"{name}: SBOM documentNamespace is not a URI")
    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(record["sourceDateEpoch"]))
    info = sbom.get("creationInfo", {})
    checks.expect(info.get("created") == created and info.get("creators"),
                  f"{name}: SBOM creationInfo {info} is not from the source date {created}")
    packages = {p["SPDXID"]: p for p in sbom.get("packages", [])}
    ids = [p["SPDXID"] for p in sbom.get("packages", [])] + [f["SPDXID"] for f in sbom.get("files", [])]
    checks.expect(len(ids) == len(set(ids)), f"{name}: SBOM SPDXIDs are not unique")
    for package in packages.values():
        missing = [key for key in ("name", "versionInfo", "downloadLocation", "licenseConcluded",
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
    others = {path for path in files if path != sbomName}
    checks.expect(set(listed) == others,
                  f"{name}: SBOM lists {sorted(set(listed) ^ others)} wrongly (every file but itself)")
    for path in others & set(listed):
        data = files[path]
        want = {"SHA1": hashlib.sha1(data).hexdigest(), "SHA256": hashlib.sha256(data).hexdigest()}
        checks.expect(listed[path] == want, f"{name}: SBOM checksums of {path} are wrong")
    linkTypes = {r["relatedSpdxElement"]: r["relationshipType"] for r in relationships
                 if described and r["spdxElementId"] == described[0]
                 and r["relationshipType"] in ("STATIC_LINK", "DYNAMIC_LINK")}
    sbomComponents = sorted({(packages[i]["name"], packages[i]["versionInfo"]) for i in linkTypes if i in packages})
    notices = files["THIRD-PARTY-NOTICES.txt"].decode()
    checks.expect(sbomComponents == noticeComponents(notices),
                  f"{name}: SBOM components {sbomComponents} differ from the notices' {noticeComponents(notices)}")
    declaredRefs = {e["licenseId"] for e in sbom.get("hasExtractedLicensingInfos", []) if e.get("extractedText")}
    usedRefs = {ref for p in packages.values() for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", p["licenseConcluded"])}
    checks.expect(usedRefs <= declaredRefs, f"{name}: SBOM lacks the texts of {sorted(usedRefs - declaredRefs)}")


def checkLinkedInputs(checks, name, notices, record):
    listed = linkedFrom(notices)
    own = [os.path.realpath(folder) for folder in (record["buildDir"], record["sourceDir"])]
    prefixes = [os.path.realpath(prefix) for prefix in record["deps"]]
    for binary, mapPath in record["binaries"].items():
        for item in readLinkMap(mapPath, record["buildDir"]):
            if any(item.path.startswith(folder + os.sep) for folder in own):
                continue
            names = {item.path} | {os.path.relpath(item.path, prefix) for prefix in prefixes
                                   if item.path.startswith(prefix + os.sep)}
            checks.expect(names & listed, f"{name}: {binary} links {item.path}, which has no entry in the notices")


def checkPackage(checks, path, record):
    name = os.path.basename(path)
    if not os.path.exists(path):
        checks.expect(False, f"{name} is missing from the release")
        return
    files = readPackage(path)
    sbomName = name.rsplit(".zip", 1)[0].rsplit(".tar.gz", 1)[0] + ".spdx.json"
    expected = (TOOL_FILES if record["kind"] == "tool" else SIMULATOR_FILES) | {sbomName} | set(record["binaries"])
    checks.expect(set(files) == expected, f"{name}: holds {sorted(set(files) ^ expected)} wrongly")
    if sbomName in files and "THIRD-PARTY-NOTICES.txt" in files:
        checkSbom(checks, name, files, sbomName, record)
        checkLinkedInputs(checks, name, files["THIRD-PARTY-NOTICES.txt"].decode(), record)


def checkSums(checks, dist):
    artefacts = sorted(name for name in os.listdir(dist) if name != "SHA256SUMS")
    sums = {}
    if not os.path.exists(os.path.join(dist, "SHA256SUMS")):
        checks.expect(False, f"{dist} has no SHA256SUMS")
        return
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as sumsFile:
        for line in sumsFile:
            digest, fileName = line.rstrip("\n").split("  ", 1)
            sums[fileName] = digest
    checks.expect(sorted(sums) == artefacts, f"SHA256SUMS lists {sorted(sums)}, the release holds {artefacts}")
    for fileName, digest in sums.items():
        with open(os.path.join(dist, fileName), "rb") as artefact:
            checks.expect(hashlib.sha256(artefact.read()).hexdigest() == digest, f"SHA256SUMS: {fileName} differs")


def main():
    dist, recordDir = sys.argv[1:3]
    checks = Checks()
    checkSums(checks, dist)
    records = sorted(glob.glob(os.path.join(recordDir, "*.json")))
    checks.expect(records, f"no package records in {recordDir}")
    for recordPath in records:
        with open(recordPath, encoding="utf-8") as recordFile:
            record = json.load(recordFile)
        checkPackage(checks, os.path.join(dist, record["fileName"]), record)
    print(f"check_release: {checks.passed} passed, {len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
