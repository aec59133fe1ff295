# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The licences of a component, from its Debian copyright file, named in SPDX through the
reviewed table licence-names.tsv beside this file: its header says what each kind of row means,
docs/releasing.md how the notices and the check of what is linked statically use them."""
import fnmatch
import os
import pathlib
import re
from dataclasses import dataclass, field

from debian.copyright import Copyright, NotMachineReadableError
from license_expression import ExpressionError, LicenseWithExceptionSymbol, Licensing as ExpressionReader

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "licence-names.tsv")
TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "licence-texts")
COMMON_LICENCES = "/usr/share/common-licenses"
# SPDX expressions as written, without the SPDX list: the table's LicenseRef- identifiers are no part of it.
EXPRESSIONS = ExpressionReader()


class UnknownLicence(Exception):
    pass


class StaticLinkRefused(Exception):
    pass


@dataclass(frozen=True)
class StaticPermission:
    ref: str  # the LicenseRef- that names it
    text_file: str
    inputs: tuple  # the base names of the files it covers (start files, archives)


@dataclass(frozen=True)
class Part:
    archive: str  # the base name of the archive that the link takes it from
    member: str  # the member of that archive
    name: str
    source_file: str  # where its code lies in the source package
    licence: str  # its licence, by a name of the table's licence rows
    text_file: str  # its copyright and licence notice, from its source file


@dataclass
class LicenceTable:
    spdx: dict = field(default_factory=dict)  # Debian licence name -> SPDX expression
    texts: dict = field(default_factory=dict)  # Debian licence name -> common-licenses files
    scopes: dict = field(default_factory=dict)  # source package -> linked source globs
    declared: dict = field(default_factory=dict)  # source package -> Debian licence names
    by_member: set = field(default_factory=set)  # source packages whose file groups need a linked member
    static_permissions: dict = field(default_factory=dict)  # source package -> StaticPermission
    parts: dict = field(default_factory=dict)  # source package -> [Part]
    compiled_into: dict = field(default_factory=dict)  # source package -> {archive: [source files]}
    source_not_owed: dict = field(default_factory=dict)  # source package -> why no source is owed
    permissive: set = field(default_factory=set)  # SPDX licence identifiers
    link_exceptions: set = field(default_factory=set)  # SPDX exception identifiers


# ARCHIVE(MEMBER), as a link map names what it took from an archive.
_TAKEN = re.compile(r"([^()]+)\(([^()]+)\)")


def read_table(path=TABLE):
    """The reviewed table: tab-separated rows; # starts a comment."""
    table = LicenceTable()
    with open(path, encoding="utf-8") as table_file:
        for number, line in enumerate(table_file, 1):
            if not line.strip("\n") or line.startswith("#"):
                continue
            match line.rstrip("\n").split("\t"):
                case ["licence", name, expression, texts] if _expression_tree(expression) is not None:
                    table.spdx[name] = expression
                    table.texts[name] = [] if texts == "-" else texts.split(",")
                case ["scope", package, globs]:
                    table.scopes[package] = globs.split()
                case ["declared", package, name]:
                    table.declared[package] = [name]
                case ["file-groups-by-member", package]:
                    table.by_member.add(package)
                case ["source-not-owed", package, why]:
                    table.source_not_owed[package] = why
                case ["static-permission", package, ref, text_file, inputs]:
                    table.static_permissions[package] = StaticPermission(ref, os.path.join(TEXTS, text_file),
                                                                         tuple(inputs.split()))
                case ["part", package, taken, name, source_file, licence, text_file] if _TAKEN.fullmatch(taken):
                    archive, member = _TAKEN.fullmatch(taken).groups()
                    table.parts.setdefault(package, []).append(
                        Part(archive, member, name, source_file, licence, os.path.join(TEXTS, text_file)))
                case ["compiled-into", package, archive, files]:
                    table.compiled_into.setdefault(package, {})[archive] = files.split()
                case ["permissive", licence]:
                    table.permissive.add(licence)
                case ["link-exception", exception]:
                    table.link_exceptions.add(exception)
                case _:
                    raise ValueError(f"{path}:{number}: malformed row")
    return table


# What a copyright statement holds before its holder: the word, the sign, years and their separators.
_BEFORE_HOLDER = re.compile(r"^(?:copyright\b)?\s*(?:\(c\)|©)?[\s\d,\-–]*$", re.IGNORECASE)


def _lacks_holder(statement):
    return bool(_BEFORE_HOLDER.match(statement)) or statement.endswith(",")


def copyright_statements(lines, begins=""):
    """Whole copyright statements from lines: a statement that stops before its holder (only
    years, or a trailing comma) goes on in the next line, as in "Copyright (C) 1990-1999, 2000,
    2001" then "Free Software Foundation, Inc."; begins: a pattern of the lines that start one
    (every line of a DEP-5 Copyright field does; in free text, those that start "Copyright (C)")."""
    statements, current = [], None
    for line in lines:
        text = line.strip()
        if current is not None and text and _lacks_holder(current):
            current += " " + text
            continue
        if current is not None:
            statements.append(current)
        current = text if text and re.match(begins, text, re.IGNORECASE) else None
    if current is not None:
        statements.append(current)
    return statements


def _free_text_copyrights(text):
    return sorted(set(copyright_statements(text.splitlines(), r"Copyright \(C\)")))


def _covers(pattern, scope):
    """Whether a DEP-5 Files pattern may name a file under a scope glob: one lies inside the
    other once their trailing wildcards are dropped."""
    pattern_stem, scope_stem = pattern.rstrip("*"), scope.rstrip("*")
    return (pattern_stem.startswith(scope_stem) or scope_stem.startswith(pattern_stem)
            or any(c in pattern_stem for c in "*?[") and fnmatch.fnmatch(scope_stem, pattern))


@dataclass
class Licensing:
    expression: str  # SPDX expression of what is linked
    debian_names: list  # the Debian names behind it, sorted
    copyrights: list  # copyright lines of the groups that apply
    paragraphs: list  # the copyright file's text for the groups that apply and their licences
    common_texts: list  # files of /usr/share/common-licenses whose full text applies
    ref_texts: dict = field(default_factory=dict)  # LicenseRef- identifier -> its text


def _spdx(table, name, source):
    if name not in table.spdx:
        raise UnknownLicence(f"licence '{name}' of {source} is missing from {TABLE}")
    return table.spdx[name]


def _grouped(expression):
    return f"({expression})" if " OR " in expression or " AND " in expression else expression


def _combine(expressions):
    unique = sorted(set(expressions))
    return unique[0] if len(unique) == 1 else " AND ".join(map(_grouped, unique))


_OPERATOR = re.compile(r"\s+(or|and)\s+", re.IGNORECASE)


def _licence_line(synopsis, table, source_package):
    """The Debian names of one License line and its SPDX expression, in the line's order:
    'LGPL-3 or GPL-2' -> (['LGPL-3', 'GPL-2'], 'LGPL-3.0-only OR GPL-2.0-only')."""
    parts = _OPERATOR.split(synopsis.strip())
    names = [name.strip().rstrip(",") for name in parts[::2]]
    mapped = [_spdx(table, name, source_package) for name in names]
    parts[::2] = map(_grouped, mapped) if len(mapped) > 1 else mapped
    parts[1::2] = map(str.upper, parts[1::2])
    return names, " ".join(parts)


def member_stem(path_or_member):
    """The source file name stem an archive member or object was compiled from: automake names
    members TARGET_a-STEM.o (lib64_libmingwex_a-gdtoa.o), CMake STEM.c.obj."""
    name = os.path.basename(path_or_member)
    if "_a-" in name or "_la-" in name:
        name = name.split("-", 1)[1]
    return name.split(".", 1)[0]


def _group_is_linked(patterns, scopes, excluded, stems):
    """stems: None (every group in scope counts), or the file name stems of what the link took: a
    pattern that names one file (gmon.*, gcrt0.c; not a folder or a wildcard tree) counts only
    when its stem is one of them."""
    for pattern in patterns:
        if any(fnmatch.fnmatch(pattern, glob) for glob in excluded) or not any(_covers(pattern, s) for s in scopes):
            continue
        last = pattern.rsplit("/", 1)[-1]
        if stems is None or "/" not in pattern or not last or last[0] in "*?[" or last.split(".", 1)[0] in stems:
            return True
    return False


def part_licensing(part, table):
    """The licence of a part of a source package, from the notice of its source file."""
    notice = pathlib.Path(part.text_file).read_text(encoding="utf-8").strip("\n")
    return Licensing(_spdx(table, part.licence, part.name), [part.licence], _free_text_copyrights(notice),
                     [f"{part.source_file}, the licence notice at its head:\n\n{notice}"],
                     _common_texts(table, [part.licence]))


def licensing_of(source_package, copyright_text, table, stems=None, static=False):
    """stems: the file name stems of what the link took (inventory.linked_stems), which decide for
    a package of the table's file-groups-by-member rows; static: whether it is linked statically,
    which adds the package's static-permission."""
    licensing = _licensing_of(source_package, copyright_text, table,
                              stems if source_package in table.by_member else None)
    permission = table.static_permissions.get(source_package)
    if static and permission:
        text = pathlib.Path(permission.text_file).read_text(encoding="utf-8").strip("\n")
        licensing.expression = _combine([licensing.expression, permission.ref])
        licensing.ref_texts[permission.ref] = text
        licensing.paragraphs.append(f"{permission.ref}: the permission that the statically linked files of "
                                    f"{source_package} ({', '.join(permission.inputs)}) add to their licence, "
                                    f"in their own words:\n\n{text}")
    return licensing


def _common_texts(table, names):
    return sorted({text for name in names for text in table.texts.get(name, [])})


def _licensing_of(source_package, copyright_text, table, stems):
    try:
        copyright_file = Copyright(copyright_text.splitlines(keepends=True))
    except NotMachineReadableError:
        # The copyright files of GCC's and glibc's packages: free text, which the table's declared rows describe.
        if source_package not in table.declared:
            raise UnknownLicence(f"{source_package}: copyright file is not machine-readable and "
                                 f"{TABLE} declares no licence for it")
        names = table.declared[source_package]
        return Licensing(_combine([_spdx(table, n, source_package) for n in names]), sorted(names),
                         _free_text_copyrights(copyright_text), [copyright_text], _common_texts(table, names))
    if source_package not in table.scopes:
        raise UnknownLicence(f"{source_package}: {TABLE} has no scope row naming what is linked")
    scopes = [s for s in table.scopes[source_package] if not s.startswith("!")]
    excluded = [s[1:] for s in table.scopes[source_package] if s.startswith("!")]
    standalone = {p.license.synopsis.strip(): p for p in copyright_file.all_license_paragraphs()}
    expressions, names, copyrights, texts, bodies = [], set(), set(), [], {}
    for paragraph in copyright_file.all_files_paragraphs():
        if not _group_is_linked(paragraph.files, scopes, excluded, stems):
            continue
        line_names, expression = _licence_line(paragraph.license.synopsis, table, source_package)
        expressions.append(expression)
        names.update(line_names)
        if paragraph.license.text.strip():
            for name in line_names:
                bodies.setdefault(name, paragraph.license.text)
        copyrights.update(copyright_statements(paragraph.copyright.split("\n")))
        texts.append(_paragraph_text(paragraph))
    ref_texts = {}
    for name in sorted(names):
        if name in standalone:
            texts.append(_paragraph_text(standalone[name]))
            bodies[name] = standalone[name].license.text
        for ref in (key for key in EXPRESSIONS.license_keys(table.spdx[name]) if key.startswith("LicenseRef-")):
            body = bodies.get(name)
            ref_texts[ref] = body.strip("\n") if body else f"See the Debian copyright file of {source_package}."
    return Licensing(_combine(expressions), sorted(names), sorted(copyrights), texts,
                     _common_texts(table, names), ref_texts)


def _paragraph_text(paragraph):
    """A paragraph as the copyright file writes it."""
    return "\n".join(f"{key}: {paragraph[key]}" for key in paragraph)


def _expression_tree(expression):
    """An SPDX expression's tree, or None where it does not read as one: an identifier that holds
    a space is two read as one."""
    try:
        tree = EXPRESSIONS.parse(expression)
    except ExpressionError:
        return None
    return None if tree is None or any(re.search(r"\s", key) for key in EXPRESSIONS.license_keys(tree)) else tree


def _refused_terms(node, table):
    """The terms of an SPDX expression's tree that keep it from permitting static linking: none
    when it holds with permissive licences and licences WITH a linking exception alone (an OR
    needs one side, an AND both)."""
    if isinstance(node, LicenseWithExceptionSymbol):
        exception = node.exception_symbol.key
        return [] if exception in table.link_exceptions else [f"{node.license_symbol.key} WITH {exception}"]
    if not node.args:
        return [] if node.key in table.permissive else [node.key]
    each = [_refused_terms(arg, table) for arg in node.args]
    if isinstance(node, EXPRESSIONS.OR) and not all(each):
        return []
    return [term for terms in each for term in terms]


def refuse_unless_statically_linkable(source_package, expression, table, inputs=()):
    """Raises StaticLinkRefused unless a component linked statically under the SPDX expression
    lets the program be passed on under terms of one's choice with its notices. inputs: what was
    linked from it (paths or base names); a package's static permission holds only when it names
    every one of them."""
    permission = table.static_permissions.get(source_package)
    outside = [os.path.basename(i) for i in inputs
               if not permission or os.path.basename(i) not in permission.inputs]
    if permission and inputs and not outside:
        return
    tree = _expression_tree(expression)
    if tree is None:
        raise UnknownLicence(f"cannot read the licence expression {expression!r}")
    refused = [term for term in _refused_terms(tree, table) if not permission or term != permission.ref]
    if refused:
        beyond = (f"; its permission to link ({permission.ref}) covers {', '.join(permission.inputs)} "
                  f"alone, not {', '.join(outside) or 'an unnamed input'}" if permission else "")
        raise StaticLinkRefused(
            f"{source_package} is linked statically under {expression}, which is neither a permissive "
            f"licence nor one with a linking exception (refused: {', '.join(refused)}){beyond}. Link it "
            "dynamically or leave it out; a licence that does permit static linking needs a reviewed "
            f"permissive or link-exception row in {TABLE}")


def common_licence_text(name):
    return pathlib.Path(COMMON_LICENCES, name).read_text(encoding="utf-8")
