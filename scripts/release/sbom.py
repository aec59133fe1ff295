# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The SPDX 2.3 document of one package: the described tool (or simulator), every file of the
package with its checksums, each linked component (the Debian packages and the vendor libraries
imported) with its licence, package URL, and a STATIC_LINK or DYNAMIC_LINK relationship from
each binary file that links it. Everything in it follows from the package's files, its
components and the source date, so the same commit gives the same document."""
import fnmatch
import hashlib
import json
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


def _spdx_id(text):
    return re.sub(r"[^A-Za-z0-9.-]", "-", text)


def file_id(relative):
    return f"SPDXRef-File-{_spdx_id(relative)}"


def component_id(component):
    return f"SPDXRef-Component-{_spdx_id(component.label)}{'-dynamic' if component.shared else ''}"


def project_purl(package):
    return f"pkg:generic/{package['described']}@{package['version']}"


def file_licence(relative):
    return "MIT" if any(fnmatch.fnmatchcase(relative, pattern) for pattern in PROJECT_FILES) else "NOASSERTION"


def vendor_id(library):
    return f"SPDXRef-Vendor-{_spdx_id(library.name)}"


def file_checksums(path):
    with open(path, "rb") as source:
        data = source.read()
    return hashlib.sha1(data).hexdigest(), hashlib.sha256(data).hexdigest()


def licence_refs(expression):
    return sorted(set(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", expression)))


def _purl(locator):
    return {"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl", "referenceLocator": locator}


def _link(binary, relationship, target):
    return {"spdxElementId": file_id(binary), "relationshipType": relationship, "relatedSpdxElement": target}


def render_sbom(package, staging, sbom_name, components, licensings, extracted_texts, vendor=(), binaries=None):
    """binaries: {binary path in the package: {"components": [(name, shared)], "vendor": [names]}}:
    what each binary file links."""
    files, sha1s = [], []
    for relative in list_files(staging):
        if relative == sbom_name:
            continue
        sha1, sha256 = file_checksums(f"{staging}/{relative}")
        sha1s.append(sha1)
        files.append({
            "fileName": f"./{relative}",
            "SPDXID": file_id(relative),
            "checksums": [{"algorithm": "SHA1", "checksumValue": sha1},
                          {"algorithm": "SHA256", "checksumValue": sha256}],
            "licenseConcluded": file_licence(relative),
            "copyrightText": PROJECT_COPYRIGHT if file_licence(relative) == "MIT" else "NOASSERTION",
        })
    verification = hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()
    described_id = f"SPDXRef-Package-{_spdx_id(package['described'])}"
    packages = [{
        "SPDXID": described_id,
        "name": package["described"],
        "versionInfo": package["version"],
        "supplier": "Organization: The enrolment-reader authors",
        "downloadLocation": "NOASSERTION",
        "filesAnalyzed": True,
        "packageVerificationCode": {"packageVerificationCodeValue": verification},
        "licenseConcluded": "MIT",
        "licenseDeclared": "MIT",
        "licenseInfoFromFiles": ["NOASSERTION"],
        "copyrightText": PROJECT_COPYRIGHT,
        "externalRefs": [_purl(project_purl(package))],
        "primaryPackagePurpose": "APPLICATION" if package["kind"] == "tool" else "LIBRARY",
        "comment": f"{package['file_name']}, built from commit {package['commit']}",
    }]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": described_id}]
    relationships += [{"spdxElementId": described_id, "relationshipType": "CONTAINS",
                       "relatedSpdxElement": f["SPDXID"]} for f in files]
    refs = set()
    for component in components:
        licensing = licensings[component.key]
        refs.update(licence_refs(licensing.expression))
        differs = component.version != component.scanned_version
        debian_version = f" Debian version {component.version}." if differs else ""
        packages.append({
            "SPDXID": component_id(component),
            "name": component.label,
            "versionInfo": component.scanned_version,
            "supplier": "Organization: Debian",
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": licensing.expression,
            "licenseDeclared": licensing.expression,
            "copyrightText": "\n".join(licensing.copyrights) or "NOASSERTION",
            "externalRefs": [_purl(component.purl)],
            "primaryPackagePurpose": "LIBRARY",
            "comment": (f"Upstream version {component.upstream_version}.{debian_version} "
                        f"Linked from: {', '.join(component.inputs)}"),
        })
    for library in vendor:
        packages.append({
            "SPDXID": vendor_id(library),
            "name": library.name,
            "supplier": "NOASSERTION",
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": "NOASSERTION",
            "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": "LIBRARY",
            "comment": (f"{NOT_DISTRIBUTED}{' or '.join(library.file_names)}, {library.description}, "
                        "is the vendor's, bound at load time; the user installs it."),
        })
    by_name = {c.key: c for c in components}
    vendor_by_name = {v.name: v for v in vendor}
    for binary, parts in sorted((binaries or {}).items()):
        for key in parts["components"]:
            component = by_name[key]
            relationships.append(_link(binary, "DYNAMIC_LINK" if component.shared else "STATIC_LINK",
                                       component_id(component)))
        for name in parts["vendor"]:
            relationships.append(_link(binary, "DYNAMIC_LINK", vendor_id(vendor_by_name[name])))
    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(package["source_date_epoch"]))
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": package["file_name"],
        "documentNamespace": "urn:uuid:" + str(uuid.uuid5(
            uuid.NAMESPACE_URL,
            f"enrolment-reader/{package['file_name']}/{package['commit']}/{package['source_date_epoch']}")),
        "creationInfo": {
            "created": created,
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
             "extractedText": extracted_texts.get(ref, "See THIRD-PARTY-NOTICES.txt.")}
            for ref in sorted(refs)]
    return json.dumps(document, indent=2, sort_keys=True) + "\n"
