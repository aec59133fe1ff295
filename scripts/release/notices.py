# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""THIRD-PARTY-NOTICES.txt of one package: what each of its binaries contains besides the
project's own code, under which licences, with their copyright lines and full texts, where the
corresponding source is, and what whoever passes the package on must keep with it."""
import textwrap

from licences import common_licence_text

RULE = "=" * 78


def _fill(text, width=78):
    return textwrap.fill(text, width, break_on_hyphens=False, break_long_words=False)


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


def vendor_heading(library):
    return f"Imported at run time, not in this package: {library.name}"


def _link_word(component):
    return "bound at run time (dynamic link)" if component.shared else "linked statically"


def _corresponding_source(package, components, not_owed):
    built = sorted({c.name for c in components if c.built_from_source})
    installed = sorted({c.name for c in components if not c.built_from_source})
    if built:
        holds = f"This package's binaries link {', '.join(built)} from it."
    else:
        holds = "This package's binaries link none of them."
    text = [_fill(
        f"The release that holds this package also holds {package['source_archive']} (the project "
        f"at this commit, which rebuilds this package without a git checkout) and "
        f"{package['third_party_source_archive']}: the Debian source packages of the libraries "
        "that the project's dependency script builds and links statically, as it fetched them, "
        f"with the exact build commands it ran. {holds} Both archives are published in the same "
        "place as this package and are listed with it in the release's SHA256SUMS.")]
    if installed:
        text.append("")
        text.append(_fill(
            "No source is owed for the other components, which come from the build machine's "
            "Debian packages as installed:"))
        for name in installed:
            text.append(textwrap.fill(f"{name}: {not_owed[name]}", 78, initial_indent="- ",
                                      subsequent_indent="  ", break_on_hyphens=False))
    return text


PASSING_ON = "Passing this package on"


def _passing_on():
    return [PASSING_ON, "", _fill(
        "Every component linked statically into this package's binaries is under a permissive "
        "licence, or under a licence with an exception that permits linking it into a program "
        "passed on under terms of one's choice. Whoever passes this package on, alone or inside a "
        "product of their own, must keep LICENSE and this file, with the licence texts it holds, "
        "with it."), ""]


def render_notices(package, components, licensings, vendor, binaries, not_owed):
    """package: names and texts of the package (a dict); components: the Debian components of
    all its binaries; licensings: {(name, shared): Licensing}; vendor: the vendor libraries
    imported; binaries: {binary path in the package: {"components", "vendor": [names]}};
    not_owed: {source package: why no source is owed for it}."""
    out = []
    say = out.append
    say(f"Third-party notices for {package['file_name']}")
    say("")
    say(_fill(
        f"{package['described']} {package['version']} (commit {package['commit']}) is the work of "
        "The enrolment-reader authors under the MIT licence (see LICENSE). Its binaries also "
        "contain the components below, built from Debian's packages. Each entry names the exact "
        "Debian version, the licences as an SPDX expression, how the component is linked, the "
        "archives the linker took code from, the copyright lines, and the licence texts; the "
        "full texts of the GNU licences and others that Debian keeps in /usr/share/common-licenses "
        "follow at the end."))
    say("")
    for statement in ([SCHEMA_LICENCE] if package.get("kind") == "tool" else []) + \
            ([SIMULATOR_FOR_TESTING] if package.get("kind") == "simulator" else []) + [VENDOR_NAMES]:
        say(_fill(statement))
        say("")
    for binary, parts in sorted(binaries.items()):
        names = parts["components"]
        say(_fill(f"{binary} contains: {', '.join(names) if names else 'no third-party component'}"))
        if parts["vendor"]:
            say(textwrap.fill(f"imports at run time: {', '.join(parts['vendor'])} (the vendor's SDK "
                              "libraries, which this package does not hold: you install them)", 78,
                              initial_indent="  ", subsequent_indent="  ", break_on_hyphens=False))
    say("")
    say("Corresponding source")
    say("")
    out.extend(_corresponding_source(package, components, not_owed))
    say("")
    out.extend(_passing_on())
    common_texts = []
    for component in components:
        licensing = licensings[component.key]
        say(RULE)
        say(component_heading(component))
        say(f"Upstream version: {component.upstream_version}")
        if component.version != component.scanned_version:
            say(f"Debian version: {component.version}")
        if component.built_using:
            say(_fill(f"Code of: the Debian source package {' '.join(component.built_using)}, which "
                      f"{component.name} {component.source_version} builds for this target"))
        say(f"SPDX licence expression: {licensing.expression}")
        say(f"Debian licence names: {', '.join(licensing.debian_names)}")
        origin = ("built from the Debian source package by the project's dependency script"
                  if component.built_from_source else
                  f"Debian package {', '.join(component.binary_packages)} as installed")
        say(textwrap.fill(f"Origin: {origin}", 78, subsequent_indent="  ", break_on_hyphens=False))
        say(f"Package URL: {component.purl}")
        say(f"Link: {_link_word(component)}")
        say("Linked from:")
        for item in component.inputs:
            say(f"  {item}")
        say("Copyright:")
        for line in licensing.copyrights:
            say(f"  {line}")
        say("")
        if component.part:
            say(f"From the source of {component.name}, the licence of this part:")
        else:
            say(f"From the Debian copyright file of {component.name}, the parts that cover what is linked:")
        say("")
        for text in licensing.paragraphs:
            say(text)
            say("")
        for name in licensing.common_texts:
            if name not in common_texts:
                common_texts.append(name)
    for library in vendor:
        say(RULE)
        say(vendor_heading(library))
        say(_fill(
            f"{' or '.join(library.file_names)}, {library.description}, is bound at load time. It "
            "is the vendor's, under the vendor's terms, and no part of this package: install it "
            "from the vendor's SDK beside the tool or on the library search path."))
        say("")
    for name in sorted(common_texts):
        say(RULE)
        say(f"Full text: {name} (/usr/share/common-licenses/{name})")
        say("")
        say(common_licence_text(name).rstrip("\n"))
        say("")
    return "\n".join(out) + "\n"
