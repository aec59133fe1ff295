# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The licences of a component, from its Debian copyright file, named in SPDX through the
reviewed table licence-names.tsv beside this file.

A machine-readable copyright file (DEP-5) gives licences per group of source files; only the
groups that cover what is linked count, as the table's `scope` rows say per source package. A
copyright file that is not machine-readable is described by the table's `declared` rows.

What is linked statically must be under a licence that lets the program be passed on under terms
of one's choice with its notices: the table's `permissive` licences, a licence WITH one of its
`link-exception` exceptions, or a package's `static-permission` for the inputs that it names.

A `part` of a source package is code with a licence of its own that the package's copyright file
does not give (libiberty's demangler inside libstdc++): what the link takes from it is a component
of its own, with the licence notice of its source file."""
import fnmatch
import os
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
    member: str  # ARCHIVE(MEMBER) by base names, as a link map names what it took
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


def table_rows(path):
    """(line number, columns) of each row of a reviewed tab-separated table; # starts a comment."""
    with open(path, encoding="utf-8") as table_file:
        for number, line in enumerate(table_file, 1):
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield number, line.split("\t")


def read_table(path=TABLE):
    table = LicenceTable()
    for number, columns in table_rows(path):
        kind = columns[0]
        if kind == "licence" and len(columns) == 4 and _parses(columns[2]):
            name, expression, texts = columns[1:]
            table.spdx[name] = expression
            table.texts[name] = [] if texts == "-" else texts.split(",")
        elif kind == "scope" and len(columns) == 3:
            table.scopes[columns[1]] = columns[2].split()
        elif kind == "declared" and len(columns) == 3:
            table.declared[columns[1]] = [columns[2]]
        elif kind == "file-groups-by-member" and len(columns) == 2:
            table.by_member.add(columns[1])
        elif kind == "source-not-owed" and len(columns) == 3:
            table.source_not_owed[columns[1]] = columns[2]
        elif kind == "static-permission" and len(columns) == 5:
            table.static_permissions[columns[1]] = StaticPermission(
                columns[2], os.path.join(TEXTS, columns[3]), tuple(columns[4].split()))
        elif kind == "part" and len(columns) == 7:
            table.parts.setdefault(columns[1], []).append(
                Part(columns[2], columns[3], columns[4], columns[5], os.path.join(TEXTS, columns[6])))
        elif kind == "compiled-into" and len(columns) == 4:
            table.compiled_into.setdefault(columns[1], {})[columns[2]] = columns[3].split()
        elif kind == "permissive" and len(columns) == 2:
            table.permissive.add(columns[1])
        elif kind == "link-exception" and len(columns) == 2:
            table.link_exceptions.add(columns[1])
        else:
            raise ValueError(f"{path}:{number}: malformed row")
    return table


# What a copyright statement holds before its holder: the word, the sign, years and their separators.
_BEFORE_HOLDER = re.compile(r"^(?:copyright\b)?\s*(?:\(c\)|©)?[\s\d,\-–]*$", re.IGNORECASE)


def _lacks_holder(statement):
    return bool(_BEFORE_HOLDER.match(statement)) or statement.endswith(",")


def copyright_statements(lines, begins=lambda text: True):
    """Whole copyright statements from lines: a statement that stops before its holder (only
    years, or a trailing comma) goes on in the next line, as in "Copyright (C) 1990-1999, 2000,
    2001" then "Free Software Foundation, Inc."; begins: whether a line starts a statement (every
    line of a DEP-5 Copyright field does; in free text, those that start "Copyright (C)")."""
    statements, current = [], None
    for line in lines:
        text = line.strip()
        if current is not None and text and _lacks_holder(current):
            current += " " + text
            continue
        if current is not None:
            statements.append(current)
        current = text if text and begins(text) else None
    if current is not None:
        statements.append(current)
    return statements


def _free_text_copyrights(text):
    return sorted(set(copyright_statements(text.splitlines(),
                                           lambda line: re.match(r"Copyright \(C\)", line, re.IGNORECASE))))


def _covers(pattern, scope):
    """Whether a DEP-5 Files pattern may name a file under a scope glob: one lies inside the
    other once their trailing wildcards are dropped."""
    if pattern == "*":
        return True
    pattern_stem = pattern.rstrip("*")
    scope_stem = scope.rstrip("*")
    if pattern_stem.startswith(scope_stem) or scope_stem.startswith(pattern_stem):
        return True
    return any(c in pattern_stem for c in "*?[") and fnmatch.fnmatch(scope_stem, pattern)


_OPERATOR = re.compile(r"\s+(or|and)\s+", re.IGNORECASE)


def licence_names(expression):
    """Debian names of one License line, and the same line with each name replaced by a
    placeholder index: 'LGPL-3 or GPL-2' -> (['LGPL-3', 'GPL-2'], ['{0}', 'OR', '{1}'])."""
    parts = _OPERATOR.split(expression.strip())
    names, shape = [], []
    for index, part in enumerate(parts):
        if index % 2:
            shape.append(part.upper())
        else:
            shape.append("{%d}" % len(names))
            names.append(part.strip().rstrip(","))
    return names, shape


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


def _combine(expressions):
    unique = sorted(set(expressions))
    if len(unique) == 1:
        return unique[0]
    return " AND ".join(f"({e})" if " OR " in e or " AND " in e else e for e in unique)


def member_stem(path_or_member):
    """The source file name stem an archive member or object was compiled from: automake names
    members TARGET_a-STEM.o (lib64_libmingwex_a-gdtoa.o), CMake STEM.c.obj."""
    name = os.path.basename(path_or_member)
    if "_a-" in name or "_la-" in name:
        name = name.split("-", 1)[1]
    return name.split(".", 1)[0]


def _names_single_file(pattern):
    """A Files pattern that names one file (gmon.*, gcrt0.c), not a folder or a wildcard tree."""
    last = pattern.rsplit("/", 1)[-1]
    return bool(last) and last[0] not in "*?[" and "/" in pattern


def _group_is_linked(patterns, scopes, excluded, linked):
    """linked: None (every group in scope counts), or whether a single-file pattern names a
    file that the link took."""
    for pattern in patterns:
        if any(fnmatch.fnmatch(pattern, glob) for glob in excluded):
            continue
        if not any(_covers(pattern, scope) for scope in scopes):
            continue
        if linked is None or not _names_single_file(pattern) or linked(pattern):
            return True
    return False


def linked_by_stems(stems):
    """The single-file patterns whose file name stem is that of a linked member or object."""
    return lambda pattern: pattern.rsplit("/", 1)[-1].split(".", 1)[0] in stems


def _with_static_permission(licensing, source_package, table, static):
    if not static or source_package not in table.static_permissions:
        return licensing
    ref, path = table.static_permissions[source_package].ref, table.static_permissions[source_package].text_file
    with open(path, encoding="utf-8") as text_file:
        text = text_file.read().strip("\n")
    licensing.expression = _combine([licensing.expression, ref])
    licensing.ref_texts[ref] = text
    covered = ", ".join(table.static_permissions[source_package].inputs)
    licensing.paragraphs.append(f"{ref}: the permission that the statically linked files of "
                                f"{source_package} ({covered}) add to their licence, in their own "
                                f"words:\n\n{text}")
    return licensing


def part_licensing(part, table):
    """The licence of a part of a source package, from the notice of its source file."""
    with open(part.text_file, encoding="utf-8") as text_file:
        notice = text_file.read().strip("\n")
    return Licensing(_spdx(table, part.licence, part.name), [part.licence], _free_text_copyrights(notice),
                     [f"{part.source_file}, the licence notice at its head:\n\n{notice}"],
                     sorted(table.texts.get(part.licence, [])))


def licensing_of(source_package, copyright_text, table, linked=None, static=False):
    """linked: whether a single-file Files pattern names a file that the link took (for
    example linked_by_stems), which decides for a package of the table's file-groups-by-member
    rows; static: whether it is linked statically, which adds the package's static-permission."""
    return _with_static_permission(_licensing_of(source_package, copyright_text, table,
                                                 linked if source_package in table.by_member else None),
                                   source_package, table, static)


def _read_copyright_file(text):
    """The DEP-5 paragraphs of a copyright file, or None when it is not machine-readable (the
    copyright file of GCC's and glibc's packages: free text, which the table's declared rows describe)."""
    try:
        return Copyright(text.splitlines(keepends=True))
    except NotMachineReadableError:
        return None


def _licensing_of(source_package, copyright_text, table, linked):
    copyright_file = _read_copyright_file(copyright_text)
    if copyright_file is None:
        if source_package not in table.declared:
            raise UnknownLicence(f"{source_package}: copyright file is not machine-readable and "
                                 f"{TABLE} declares no licence for it")
        names = table.declared[source_package]
        copyrights = _free_text_copyrights(copyright_text)
        texts = sorted({text for name in names for text in table.texts.get(name, [])})
        return Licensing(_combine([_spdx(table, n, source_package) for n in names]), sorted(names),
                         copyrights, [copyright_text], texts)
    if source_package not in table.scopes:
        raise UnknownLicence(f"{source_package}: {TABLE} has no scope row naming what is linked")
    scopes = [s for s in table.scopes[source_package] if not s.startswith("!")]
    excluded = [s[1:] for s in table.scopes[source_package] if s.startswith("!")]
    standalone = {p.license.synopsis.strip(): p for p in copyright_file.all_license_paragraphs()}
    applying = [p for p in copyright_file.all_files_paragraphs()
                if _group_is_linked(p.files, scopes, excluded, linked)]
    expressions, names, copyrights, texts, inline_texts = [], set(), set(), [], {}
    for paragraph in applying:
        line_names, shape = licence_names(paragraph.license.synopsis)
        mapped = [_spdx(table, name, source_package) for name in line_names]
        wrapped = [f"({m})" if len(mapped) > 1 and (" OR " in m or " AND " in m) else m for m in mapped]
        expressions.append(" ".join(part.format(*wrapped) for part in shape))
        names.update(line_names)
        for name in line_names:
            if paragraph.license.text.strip() and name not in inline_texts:
                inline_texts[name] = paragraph.license.text
        copyrights.update(copyright_statements(paragraph.copyright.split("\n")))
        texts.append(_paragraph_text(paragraph))
    for name in sorted(names):
        if name in standalone:
            texts.append(_paragraph_text(standalone[name]))
    common_texts = sorted({text for name in names for text in table.texts.get(name, [])})
    ref_texts = {}
    for name in sorted(names):
        body = standalone[name].license.text if name in standalone else inline_texts.get(name)
        for ref in (key for key in EXPRESSIONS.license_keys(table.spdx[name]) if key.startswith("LicenseRef-")):
            ref_texts[ref] = body.strip("\n") if body else f"See the Debian copyright file of {source_package}."
    return Licensing(_combine(expressions), sorted(names), sorted(copyrights), texts, common_texts, ref_texts)


def _paragraph_text(paragraph):
    """A paragraph as the copyright file writes it."""
    return "\n".join(f"{key}: {paragraph[key]}" for key in paragraph)


def _parses(expression):
    try:
        return _read_expression(expression) is not None
    except UnknownLicence:
        return False


def _read_expression(expression):
    """An SPDX expression's tree; an identifier that holds a space is two read as one."""
    try:
        tree = EXPRESSIONS.parse(expression)
    except ExpressionError:
        tree = None
    if tree is None or any(re.search(r"\s", key) for key in EXPRESSIONS.license_keys(tree)):
        raise UnknownLicence(f"cannot read the licence expression {expression!r}")
    return tree


def _terms_refused_for_static_linking(expression, table):
    """The terms of an SPDX expression that keep it from permitting static linking: none when it
    holds with permissive licences and licences WITH a linking exception alone (an OR needs one
    side, an AND both)."""
    def refused(node):
        if isinstance(node, LicenseWithExceptionSymbol):
            exception = node.exception_symbol.key
            return [] if exception in table.link_exceptions else [f"{node.license_symbol.key} WITH {exception}"]
        if not node.args:
            return [] if node.key in table.permissive else [node.key]
        each = [refused(arg) for arg in node.args]
        if isinstance(node, EXPRESSIONS.OR) and not all(each):
            return []
        return [term for terms in each for term in terms]

    return refused(_read_expression(expression))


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
    refused = [term for term in _terms_refused_for_static_linking(expression, table)
               if not permission or term != permission.ref]
    if refused:
        beyond = (f"; its permission to link ({permission.ref}) covers {', '.join(permission.inputs)} "
                  f"alone, not {', '.join(outside) or 'an unnamed input'}" if permission else "")
        raise StaticLinkRefused(
            f"{source_package} is linked statically under {expression}, which is neither a permissive "
            f"licence nor one with a linking exception (refused: {', '.join(refused)}){beyond}. Link it "
            "dynamically or leave it out; a licence that does permit static linking needs a reviewed "
            f"permissive or link-exception row in {TABLE}")


def common_licence_text(name):
    with open(os.path.join(COMMON_LICENCES, name), encoding="utf-8") as text_file:
        return text_file.read()
