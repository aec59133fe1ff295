# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Everything one package's binaries contain besides the project's own code, read from their
link maps and their import tables: the Debian components with their licences, and the vendor
libraries that they import. A part of a source package with a licence of its own is a component
of its own. A component linked statically under a licence that does not permit it stops the
package."""
from dataclasses import dataclass, field

import os

from components import merge_component, trace_components
from licences import UnknownLicence, licensing_of, member_stem, part_licensing, refuse_unless_statically_linkable
from link_inputs import read_link_map
from vendor_imports import imported_libraries, vendor_imports


@dataclass
class Inventory:
    components: list  # Debian components, sorted by their key
    licensings: dict  # Component.key, (label, shared) -> Licensing
    vendor: list  # VendorLibrary
    binaries: dict  # binary path in the package -> {"components", "vendor"}
    not_owed: dict = field(default_factory=dict)  # installed source package -> why no source is owed

    def ref_texts(self):
        return {ref: text for licensing in self.licensings.values() for ref, text in licensing.ref_texts.items()}


def linked_stems(component, table):
    """The file name stems of the source files that the link took: those the members taken were
    compiled from, and the headers the table says are compiled into an archive that gave one."""
    stems = {member_stem(member) for taken in component.members.values() for member in taken}
    for archive, files in table.compiled_into.get(component.name, {}).items():
        if any(os.path.basename(name) == archive and taken for name, taken in component.members.items()):
            stems.update(member_stem(name) for name in files)
    return stems


def _licensing(component, table):
    if component.part:
        return part_licensing(component.part, table)
    with open(component.copyright_file, encoding="utf-8") as copyright_file:
        return licensing_of(component.name, copyright_file.read(), table,
                            stems=linked_stems(component, table), static=not component.shared)


def take_inventory(binaries, build_dir, own_folders, deps, table):
    """binaries: [(path in the package, path of the staged binary, its link map)]."""
    merged, vendor, per_binary = {}, {}, {}
    for path, staged, map_path in binaries:
        found = trace_components(read_link_map(map_path, build_dir), own_folders, deps, table.parts)
        for component in found:
            merge_component(merged, component)
        imported = vendor_imports(imported_libraries(staged))
        vendor.update((library.name, library) for library in imported)
        per_binary[path] = {"components": [c.key for c in found], "vendor": [library.name for library in imported]}
    components = sorted(merged.values(), key=lambda c: c.key)
    licensings = {c.key: _licensing(c, table) for c in components}
    not_owed = {}
    for component in components:
        if not component.shared:
            refuse_unless_statically_linkable(component.label, licensings[component.key].expression, table,
                                              component.inputs)
        if not component.built_from_source:
            not_owed[component.name] = _why_no_source_is_owed(component, table)
    return Inventory(components, licensings, sorted(vendor.values(), key=lambda v: v.name), per_binary, not_owed)


def _why_no_source_is_owed(component, table):
    """The table's reason why an installed component needs no source in the release."""
    if component.name not in table.source_not_owed:
        raise UnknownLicence(f"{component.name} is linked from the build machine's packages and the "
                             "licence table does not say why no source is owed for it")
    return table.source_not_owed[component.name]

