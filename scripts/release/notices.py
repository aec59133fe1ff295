"""THIRD-PARTY-NOTICES.txt of one package: what each of its binaries contains besides the
project's own code, under which licences, with their copyright lines and full texts, where the
corresponding source is, and what a recipient is owed and whoever passes the package on must do."""
import textwrap

from licences import common_licence_text

RULE = "=" * 78
LGPL_LIBRARY = "qt6-base"


def _fill(text, width=78):
    return textwrap.fill(text, width, break_on_hyphens=False, break_long_words=False)


def component_heading(component):
    """The one line that names a component; the package test reads these back."""
    return f"Component: {component.name} {component.version}"


def bundled_heading(bundled):
    version = f" {bundled.attribution.version}" if bundled.attribution.version else ""
    return f"Bundled component: {bundled.name}{version}"


def vendor_heading(library):
    return f"Imported at run time, not in this package: {library.name}"


def _link_word(component):
    return "bound at run time (dynamic link)" if component.shared else "linked statically"


def _corresponding_source(package, components, not_owed):
    built = sorted({c.name for c in components if c.built_from_source})
    installed = sorted({c.name for c in components if not c.built_from_source})
    if built:
        holds = (f"This package's binaries link {', '.join(built)} from it"
                 + (f" ({LGPL_LIBRARY}'s carries the source of the third-party code bundled in QtCore)"
                    if LGPL_LIBRARY in built else "") + ".")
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


def _whole_when_passed_on(package):
    source, third_party = package["source_archive"], package["third_party_source_archive"]
    return [
        "What a recipient is owed, and what whoever passes this package on must do",
        "",
        _fill(
            "QtCore is linked statically into this package's binaries under the GNU Lesser "
            "General Public License, version 3 (LGPL-3.0, text below). Whoever receives this "
            f"package, even alone, is owed the corresponding source: {source} and {third_party}, "
            "from which the binaries can be rebuilt and relinked against a modified QtCore as "
            "described below. If you received this package without them, ask whoever gave it "
            "to you for them."),
        "",
        _fill(
            "If you pass this package on (alone, or inside a product of your own), you must:"),
        textwrap.fill(
            "keep this file, LICENSE and the licence texts with it;", 78,
            initial_indent="- ", subsequent_indent="  "),
        textwrap.fill(
            f"pass on both source archives, {source} and {third_party}, with it, or give with "
            "it a written offer, valid for at least three years (and for as long as you offer "
            "spare parts or customer support for the product), to give anyone who holds the "
            "package both archives for no more than the cost of making the copy;", 78,
            initial_indent="- ", subsequent_indent="  ", break_on_hyphens=False),
        textwrap.fill(
            "put nothing in your own terms (licence agreement, end-user terms, contract) that "
            "forbids modifying QtCore as contained in the binaries, or reverse engineering for "
            "debugging such modifications: LGPL-3.0, section 4, allows terms of your choice only "
            "if, taken together, they restrict neither.", 78,
            initial_indent="- ", subsequent_indent="  ", break_on_hyphens=False),
        "",
    ]


def render_notices(package, components, licensings, bundled, vendor, binaries, not_owed):
    """package: names and texts of the package (a dict); components: the Debian components of
    all its binaries; licensings: {(name, shared): Licensing}; bundled: the third-party
    components inside QtCore that were linked; vendor: the vendor libraries imported; binaries:
    {binary path in the package: {"components", "bundled", "vendor": [names]}}; not_owed:
    {source package: why no source is owed for it}."""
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
        "follow at the end." + (" The third-party code that QtCore bundles follows it, each part "
                                "with its own licence text from Qt's source." if bundled else "")))
    say("")
    for binary, parts in sorted(binaries.items()):
        names = parts["components"]
        say(_fill(f"{binary} contains: {', '.join(names) if names else 'no third-party component'}"))
        if parts["bundled"]:
            say(textwrap.fill(f"inside {LGPL_LIBRARY}: {', '.join(parts['bundled'])}", 78,
                              initial_indent="  ", subsequent_indent="  ", break_on_hyphens=False))
        if parts["vendor"]:
            say(textwrap.fill(f"imports at run time: {', '.join(parts['vendor'])} (the vendor's SDK "
                              "libraries, which this package does not hold: you install them)", 78,
                              initial_indent="  ", subsequent_indent="  ", break_on_hyphens=False))
    say("")
    say("Corresponding source")
    say("")
    out.extend(_corresponding_source(package, components, not_owed))
    say("")
    if any(component.name == LGPL_LIBRARY for component in components):
        out.extend(_whole_when_passed_on(package))
        say("Relinking against a modified QtCore (LGPL-3.0, section 4)")
        say("")
        for line in package["relink"]:
            say(line)
        say("")
    common_texts = []
    for component in components:
        licensing = licensings[(component.name, component.shared)]
        say(RULE)
        say(component_heading(component))
        say(f"Upstream version: {component.upstream_version}")
        say(f"SPDX licence expression: {licensing.expression}")
        say(f"Debian licence names: {', '.join(licensing.debian_names)}")
        origin = ("built from the Debian source package by the project's dependency script"
                  if component.built_from_source else
                  f"Debian package {', '.join(component.binary_packages)} as installed")
        if component.patches:
            noun = "patches" if len(component.patches) > 1 else "patch"
            origin += (f", modified by the project's {noun} {', '.join(component.patches)} (in the "
                       "third-party source archive, each saying what it changes and when)")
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
        say(f"From the Debian copyright file of {component.name}, the parts that cover what is linked:")
        say("")
        for text in licensing.paragraphs:
            say(text)
            say("")
        for name in licensing.common_texts:
            if name not in common_texts:
                common_texts.append(name)
    for part in bundled:
        attribution = part.attribution
        say(RULE)
        say(bundled_heading(part))
        say(f"Name in Qt's attribution: {attribution.name}")
        say(textwrap.fill(f"Inside: {LGPL_LIBRARY} ({', '.join(attribution.covers)})", 78,
                          subsequent_indent="  ", break_on_hyphens=False))
        say(f"SPDX licence expression: {attribution.licence}")
        say(f"Package URL: {part.purl}")
        if part.cpe:
            say(f"CPE: {part.cpe}")
        say("Link: linked statically, inside QtCore")
        say("Linked from:")
        for item in part.inputs:
            say(f"  {item}")
        say("Copyright:")
        for line in attribution.copyright.splitlines():
            say(f"  {line.strip()}")
        say("")
        say(f"Licence text ({attribution.licence_file or 'as Qt records it'}):")
        say("")
        say(part.licence_text)
        say("")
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
