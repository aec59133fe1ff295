"""THIRD-PARTY-NOTICES.txt of one package: what each of its binaries contains besides the
project's own code, under which licences, with their copyright lines and full texts, and where
the corresponding source is."""
import textwrap

from licences import common_licence_text

RULE = "=" * 78


def _fill(text, width):
    return textwrap.fill(text, width, break_on_hyphens=False, break_long_words=False)


def component_heading(component):
    """The one line that names a component; the package test reads these back."""
    return f"Component: {component.name} {component.version}"


def _link_word(component):
    return "bound at run time (dynamic link)" if component.shared else "linked statically"


def render_notices(package, components, licensings, binaries):
    """package: names and texts of the package (a dict); components: the components of all its
    binaries, each with .licensing; binaries: {binary path in the package: [component names]}."""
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
        "follow at the end.", 78))
    say("")
    for binary, names in sorted(binaries.items()):
        say(f"{binary} contains: {', '.join(names) if names else 'no third-party component'}")
    say("")
    say("Corresponding source")
    say("")
    say(_fill(
        f"The release that holds this package also holds {package['source_archive']} (the project "
        f"at this commit, which rebuilds this package without a git checkout) and "
        f"{package['third_party_source_archive']} (the Debian source packages of every library "
        "linked statically, as the project's dependency script fetched them, with the exact "
        "build commands it ran). Both are published in the same place as this package and are "
        "listed with it in the release's SHA256SUMS.", 78))
    say("")
    if any(component.name == "qt6-base" for component in components):
        say("Relinking against a modified QtCore (LGPL-3.0, section 4)")
        say("")
        for line in package["relink"]:
            say(line)
        say("")
    common_texts = []
    for component in components:
        licensing = licensings[component.name]
        say(RULE)
        say(component_heading(component))
        say(f"Upstream version: {component.upstream_version}")
        say(f"SPDX licence expression: {licensing.expression}")
        say(f"Debian licence names: {', '.join(licensing.debian_names)}")
        origin = ("built from the Debian source package by the project's dependency script"
                  if component.built_from_source else
                  f"Debian package {', '.join(component.binary_packages)} as installed")
        say(f"Origin: {origin}")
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
    for name in sorted(common_texts):
        say(RULE)
        say(f"Full text: {name} (/usr/share/common-licenses/{name})")
        say("")
        say(common_licence_text(name).rstrip("\n"))
        say("")
    return "\n".join(out) + "\n"
