# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Everything one package's binaries contain besides the project's own code, read from their
link maps and their import tables: the Debian components with their licences, and the vendor
libraries that they import. A component linked statically under a licence that does not permit
it stops the package."""
from dataclasses import dataclass, field

from components import trace_components
from licences import UnknownLicence, licensing_of, linked_by_stems, member_stem, refuse_unless_statically_linkable
from link_inputs import read_link_map
from vendor_imports import imported_libraries, vendor_imports


@dataclass
class Inventory:
    components: list  # Debian components, sorted by (name, shared)
    licensings: dict  # (name, shared) -> Licensing
    vendor: list  # VendorLibrary
    binaries: dict  # binary path in the package -> {"components", "vendor"}
    not_owed: dict = field(default_factory=dict)  # installed source package -> why no source is owed

    def ref_texts(self):
        return {ref: text for licensing in self.licensings.values() for ref, text in licensing.ref_texts.items()}


def _licensing(component, table):
    members = [member for taken in component.members.values() for member in taken]
    with open(component.copyright_file, encoding="utf-8") as copyright_file:
        return licensing_of(component.name, copyright_file.read(), table,
                            linked=linked_by_stems({member_stem(member) for member in members}),
                            static=not component.shared)


def take_inventory(binaries, build_dir, own_folders, deps, table):
    """binaries: [(path in the package, path of the staged binary, its link map)]."""
    merged, vendor, per_binary = {}, {}, {}
    for path, staged, map_path in binaries:
        inputs = read_link_map(map_path, build_dir)
        found = trace_components(inputs, own_folders, deps)
        parts = {"components": [], "vendor": []}
        for component in found:
            key = (component.name, component.shared)
            parts["components"].append(key)
            if key in merged:
                _merge(merged[key], component)
            else:
                merged[key] = component
        for library in vendor_imports(imported_libraries(staged)):
            parts["vendor"].append(library.name)
            vendor[library.name] = library
        per_binary[path] = parts
    components = sorted(merged.values(), key=lambda c: (c.name, c.shared))
    licensings = {(c.name, c.shared): _licensing(c, table) for c in components}
    not_owed = {}
    for component in components:
        if not component.shared:
            refuse_unless_statically_linkable(component.name, licensings[(component.name, False)].expression, table)
        if not component.built_from_source:
            not_owed[component.name] = _why_no_source_is_owed(component, table)
    return Inventory(components, licensings, sorted(vendor.values(), key=lambda v: v.name), per_binary, not_owed)


def _why_no_source_is_owed(component, table):
    """The table's reason why an installed component needs no source in the release."""
    if component.name not in table.source_not_owed:
        raise UnknownLicence(f"{component.name} is linked from the build machine's packages and the "
                             "licence table does not say why no source is owed for it")
    return table.source_not_owed[component.name]


def _merge(into, component):
    """The same component linked into two binaries of a package: what each took, together."""
    for item in component.inputs:
        if item not in into.inputs:
            into.inputs.append(item)
    into.inputs.sort()
    for name, members in component.members.items():
        known = into.members.setdefault(name, [])
        known.extend(member for member in members if member not in known)
    for package in component.binary_packages:
        if package not in into.binary_packages:
            into.binary_packages.append(package)
    into.binary_packages.sort()
