# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The SPDX 2.3 document of one package, as docs/releasing.md describes it. Everything in it
follows from the package's files, its components and the source date, so the same commit gives
the same document."""
import fnmatch
import hashlib
import json
import pathlib
import re
import time
import uuid

from archives import list_files

SBOM_NAME_SUFFIX = ".spdx.json"
# The SPDX licence list whose identifiers the licence table uses.
LICENSE_LIST_VERSION = "3.19"
CREATOR_TOOL = "enrolment-reader-release"
NOT_DISTRIBUTED = "Not distributed with this package: "
# The files of a package that are wholly the project's own, under its MIT licence: its documents,
# the schemas and what the release writes about the package. The binaries link third-party code
# and the notices quote third-party texts.
PROJECT_FILES = ("LICENSE", "*.md", "schema/*", "BUILD-ENVIRONMENT.txt")
PROJECT_COPYRIGHT = "Copyright (c) The enrolment-reader authors"


def _spdx_id(kind, text):
    return f"SPDXRef-{kind}-{re.sub(r'[^A-Za-z0-9.-]', '-', text)}"


def _component_id(label, shared):
    """From a component's key: a source package bound at run time is a package apart from its static link."""
    return _spdx_id("Component", label) + ("-dynamic" if shared else "")


def _relationship(element, relationship, related):
    return {"spdxElementId": element, "relationshipType": relationship, "relatedSpdxElement": related}


def _package(spdx_id, name, licence, copyright_text, comment, supplier="NOASSERTION", purl=None, **fields):
    """An SPDX package that the document describes or that a binary links."""
    package = {"SPDXID": spdx_id, "name": name, "supplier": supplier, "downloadLocation": "NOASSERTION",
               "filesAnalyzed": False, "licenseConcluded": licence, "licenseDeclared": licence,
               "copyrightText": copyright_text, "primaryPackagePurpose": "LIBRARY", "comment": comment, **fields}
    if purl:
        package["externalRefs"] = [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                                    "referenceLocator": purl}]
    return package


def render_sbom(package, staging, inventory):
    """package: names of the package (a dict); staging: the folder of every file of the package
    but the document, which is written there after; inventory: what its binaries contain
    (inventory.Inventory)."""
    files = []
    for relative in list_files(staging):
        data = pathlib.Path(staging, relative).read_bytes()
        own = any(fnmatch.fnmatchcase(relative, pattern) for pattern in PROJECT_FILES)
        files.append({
            "fileName": f"./{relative}",
            "SPDXID": _spdx_id("File", relative),
            "checksums": [{"algorithm": algorithm, "checksumValue": hashlib.new(algorithm, data).hexdigest()}
                          for algorithm in ("SHA1", "SHA256")],
            "licenseConcluded": "MIT" if own else "NOASSERTION",
            "copyrightText": PROJECT_COPYRIGHT if own else "NOASSERTION",
        })
    sha1s = "".join(sorted(entry["checksums"][0]["checksumValue"] for entry in files))
    verification = {"packageVerificationCodeValue": hashlib.sha1(sha1s.encode()).hexdigest()}
    described_id = _spdx_id("Package", package["described"])
    packages = [_package(
        described_id, package["described"], "MIT", PROJECT_COPYRIGHT,
        f"{package['file_name']}, built from commit {package['commit']}",
        supplier="Organization: The enrolment-reader authors",
        purl=f"pkg:generic/{package['described']}@{package['version']}", versionInfo=package["version"],
        filesAnalyzed=True, packageVerificationCode=verification, licenseInfoFromFiles=["NOASSERTION"],
        primaryPackagePurpose="APPLICATION" if package["kind"] == "tool" else "LIBRARY")]
    relationships = [_relationship("SPDXRef-DOCUMENT", "DESCRIBES", described_id)]
    relationships += [_relationship(described_id, "CONTAINS", f["SPDXID"]) for f in files]
    refs = set()
    for component in inventory.components:
        licensing = inventory.licensings[component.key]
        refs.update(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", licensing.expression))
        differs = component.version != component.scanned_version
        debian_version = f" Debian version {component.version}." if differs else ""
        packages.append(_package(
            _component_id(*component.key), component.label, licensing.expression,
            "\n".join(licensing.copyrights) or "NOASSERTION",
            f"Upstream version {component.upstream_version}.{debian_version} "
            f"Linked from: {', '.join(component.inputs)}",
            supplier="Organization: Debian", purl=component.purl, versionInfo=component.scanned_version))
    packages += [_package(_spdx_id("Vendor", library.name), library.name, "NOASSERTION", "NOASSERTION",
                          f"{NOT_DISTRIBUTED}{' or '.join(library.file_names)}, {library.description}, "
                          "is the vendor's, bound at load time; the user installs it.")
                 for library in inventory.vendor]
    for binary, parts in sorted(inventory.binaries.items()):
        links = [("DYNAMIC_LINK" if shared else "STATIC_LINK", _component_id(label, shared))
                 for label, shared in parts["components"]]
        links += [("DYNAMIC_LINK", _spdx_id("Vendor", name)) for name in parts["vendor"]]
        relationships += [_relationship(_spdx_id("File", binary), *link) for link in links]
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": package["file_name"],
        "documentNamespace": "urn:uuid:" + str(uuid.uuid5(
            uuid.NAMESPACE_URL,
            f"enrolment-reader/{package['file_name']}/{package['commit']}/{package['source_date_epoch']}")),
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(package["source_date_epoch"])),
            "creators": ["Organization: The enrolment-reader authors",
                         f"Tool: {CREATOR_TOOL}-{package['version']}"],
            "licenseListVersion": LICENSE_LIST_VERSION,
        },
        "packages": packages,
        "files": files,
        "relationships": relationships,
    }
    if refs:
        document["hasExtractedLicensingInfos"] = [
            {"licenseId": ref, "name": ref[len("LicenseRef-"):],
             "extractedText": inventory.ref_texts().get(ref, "See THIRD-PARTY-NOTICES.txt.")}
            for ref in sorted(refs)]
    return json.dumps(document, indent=2, sort_keys=True) + "\n"
