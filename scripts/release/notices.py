# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""THIRD-PARTY-NOTICES.txt of one package: what each of its binaries contains besides the
project's own code, under which licences, with their copyright lines and full texts, where the
corresponding source is, and what whoever passes the package on must keep with it."""
import textwrap

from licences import common_licence_text

RULE = "=" * 78


def _fill(text, **indents):
    return textwrap.fill(text, 78, break_on_hyphens=False, break_long_words=False, **indents)


def component_heading(component):
    """The one line that names a component, with the version of its code as the SBOM gives it;
    the package test reads these back."""
    return f"Component: {component.label} {component.scanned_version}"


VENDOR_NAMES = ("The names HIKVISION, HCUsbSDK and FPModule_SDK only identify the platform that this tool "
                "drives; their use implies no affiliation with or endorsement by their owners.")
SIMULATOR_FOR_TESTING = ("The simulator libraries are for testing only: they stand in for the vendor's SDK "
                         "libraries in integration tests, read no reader, and never belong beside a "
                         "production tool.")
SCHEMA_LICENCE = "The JSON Schemas in schema/ are the project's own, under the MIT licence (see LICENSE)."
STATEMENTS = {"tool": [SCHEMA_LICENCE], "simulator": [SIMULATOR_FOR_TESTING]}
PASSING_ON = "Passing this package on"


def vendor_heading(library):
    return f"Imported at run time, not in this package: {library.name}"


def _corresponding_source(package, inventory):
    built = sorted({c.name for c in inventory.components if c.built_from_source})
    links = f"link {', '.join(built)} from it" if built else "link none of them"
    paragraphs = [_fill(
        f"The release that holds this package also holds {package['source_archive']} (the project "
        f"at this commit, which rebuilds this package without a git checkout) and "
        f"{package['third_party_source_archive']}: the Debian source packages of the libraries "
        "that the project's dependency script builds and links statically, as it fetched them, "
        f"with the exact build commands it ran. This package's binaries {links}. Both archives are "
        "published in the same place as this package and are listed with it in the release's SHA256SUMS.")]
    if inventory.not_owed:  # the components installed from the build machine's packages
        owed = [_fill("No source is owed for the other components, which come from the build machine's "
                      "Debian packages as installed:")]
        owed += [_fill(f"{name}: {why}", initial_indent="- ", subsequent_indent="  ")
                 for name, why in sorted(inventory.not_owed.items())]
        paragraphs.append("\n".join(owed))
    return paragraphs


def _component(component, licensing):
    """A component's entry: the lines up to its copyright lines, then the licence paragraphs."""
    lines = [RULE, component_heading(component), f"Upstream version: {component.upstream_version}"]
    if component.version != component.scanned_version:
        lines.append(f"Debian version: {component.version}")
    if component.built_using:
        lines.append(_fill(f"Code of: the Debian source package {' '.join(component.built_using)}, which "
                           f"{component.name} {component.source_version} builds for this target"))
    origin = ("built from the Debian source package by the project's dependency script"
              if component.built_from_source else
              f"Debian package {', '.join(component.binary_packages)} as installed")
    lines += [f"SPDX licence expression: {licensing.expression}",
              f"Debian licence names: {', '.join(licensing.debian_names)}",
              _fill(f"Origin: {origin}", subsequent_indent="  "),
              f"Package URL: {component.purl}",
              f"Link: {'bound at run time (dynamic link)' if component.shared else 'linked statically'}",
              "Linked from:", *(f"  {item}" for item in component.inputs),
              "Copyright:", *(f"  {line}" for line in licensing.copyrights)]
    if component.part:
        source = f"From the source of {component.name}, the licence of this part:"
    else:
        source = f"From the Debian copyright file of {component.name}, the parts that cover what is linked:"
    return ["\n".join(lines), source, *licensing.paragraphs]


def render_notices(package, inventory):
    """package: names and texts of the package (a dict); inventory: what its binaries contain
    (inventory.Inventory). The notices are paragraphs with a blank line after each."""
    components, licensings = inventory.components, inventory.licensings
    paragraphs = [f"Third-party notices for {package['file_name']}", _fill(
        f"{package['described']} {package['version']} (commit {package['commit']}) is the work of "
        "The enrolment-reader authors under the MIT licence (see LICENSE). Its binaries also "
        "contain the components below, built from Debian's packages. Each entry names the exact "
        "Debian version, the licences as an SPDX expression, how the component is linked, the "
        "archives the linker took code from, the copyright lines, and the licence texts; the "
        "full texts of the GNU licences and others that Debian keeps in /usr/share/common-licenses "
        "follow at the end.")]
    paragraphs += [_fill(statement) for statement in STATEMENTS.get(package.get("kind"), []) + [VENDOR_NAMES]]
    contents = []
    for binary, parts in sorted(inventory.binaries.items()):
        names = sorted({name for name, _ in parts["components"]})
        contents.append(_fill(f"{binary} contains: {', '.join(names) if names else 'no third-party component'}"))
        if parts["vendor"]:
            contents.append(_fill(f"imports at run time: {', '.join(parts['vendor'])} (the vendor's SDK libraries, "
                                  "which this package does not hold: you install them)",
                                  initial_indent="  ", subsequent_indent="  "))
    paragraphs += ["\n".join(contents), "Corresponding source", *_corresponding_source(package, inventory)]
    paragraphs += [PASSING_ON, _fill(
        "Every component linked statically into this package's binaries is under a permissive "
        "licence, or under a licence with an exception that permits linking it into a program "
        "passed on under terms of one's choice. Whoever passes this package on, alone or inside a "
        "product of their own, must keep LICENSE and this file, with the licence texts it holds, "
        "with it.")]
    for component in components:
        paragraphs += _component(component, licensings[component.key])
    for library in inventory.vendor:
        paragraphs.append("\n".join([RULE, vendor_heading(library), _fill(
            f"{' or '.join(library.file_names)}, {library.description}, is bound at load time. It "
            "is the vendor's, under the vendor's terms, and no part of this package: install it "
            "from the vendor's SDK beside the tool or on the library search path.")]))
    for name in sorted({name for component in components for name in licensings[component.key].common_texts}):
        paragraphs += [f"{RULE}\nFull text: {name} (/usr/share/common-licenses/{name})",
                       common_licence_text(name).rstrip("\n")]
    return "".join(f"{paragraph}\n\n" for paragraph in paragraphs)
