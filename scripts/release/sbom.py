"""The SPDX 2.3 document of one package: the described tool (or simulator), every file of the
package with its checksums, and each linked component with its licence and link relationship.
Everything in it follows from the package's files, its components and the source date, so the
same commit gives the same document."""
import hashlib
import json
import re
import time
import uuid

from archives import list_files

SBOM_NAME_SUFFIX = ".spdx.json"


def _spdx_id(text):
    return re.sub(r"[^A-Za-z0-9.-]", "-", text)


def file_checksums(path):
    with open(path, "rb") as source:
        data = source.read()
    return hashlib.sha1(data).hexdigest(), hashlib.sha256(data).hexdigest()


def licence_refs(expression):
    return sorted(set(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", expression)))


def render_sbom(package, staging, sbom_name, components, licensings, extracted_texts):
    files, sha1s = [], []
    for relative in list_files(staging):
        if relative == sbom_name:
            continue
        sha1, sha256 = file_checksums(f"{staging}/{relative}")
        sha1s.append(sha1)
        files.append({
            "fileName": f"./{relative}",
            "SPDXID": f"SPDXRef-File-{_spdx_id(relative)}",
            "checksums": [{"algorithm": "SHA1", "checksumValue": sha1},
                          {"algorithm": "SHA256", "checksumValue": sha256}],
            "licenseConcluded": "NOASSERTION",
            "copyrightText": "NOASSERTION",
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
        "copyrightText": "Copyright (c) The enrolment-reader authors",
        "primaryPackagePurpose": "APPLICATION" if package["kind"] == "tool" else "LIBRARY",
        "comment": f"{package['file_name']}, built from commit {package['commit']}",
    }]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": described_id}]
    relationships += [{"spdxElementId": described_id, "relationshipType": "CONTAINS",
                       "relatedSpdxElement": f["SPDXID"]} for f in files]
    refs = set()
    for component in components:
        licensing = licensings[component.name]
        component_id = f"SPDXRef-Component-{_spdx_id(component.name)}{'-dynamic' if component.shared else ''}"
        refs.update(licence_refs(licensing.expression))
        packages.append({
            "SPDXID": component_id,
            "name": component.name,
            "versionInfo": component.version,
            "supplier": "Organization: Debian",
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": licensing.expression,
            "licenseDeclared": licensing.expression,
            "copyrightText": "\n".join(licensing.copyrights) or "NOASSERTION",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": f"pkg:deb/debian/{component.name}@{component.version}?arch=source"}],
            "primaryPackagePurpose": "LIBRARY",
            "comment": "Linked from: " + ", ".join(component.inputs),
        })
        relationships.append({"spdxElementId": described_id,
                              "relationshipType": "DYNAMIC_LINK" if component.shared else "STATIC_LINK",
                              "relatedSpdxElement": component_id})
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
            "creators": ["Organization: The enrolment-reader authors", "Tool: enrolment-reader-release"],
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
