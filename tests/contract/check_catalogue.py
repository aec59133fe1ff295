#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Checks that every message the tool's sources (app/, readers/) can raise has its entry in the
catalogue of docs/integration.md: each text built for a std::runtime_error, an SDK failure or an
error object, with its fixed parts as written and its variable parts as placeholders.
Usage: check_catalogue.py"""
import os
import re
import sys

from contract import ROOT, load_catalogue

SOURCE_DIRS = ("app", "readers")
# The calls that turn a text into a message, and what each puts after it.
MESSAGE_CALLS = {
    "std::runtime_error": "",
    "sdkFailure": "<SDK text>",  # the prefix, then the SDK's text
    "printError": None,  # the message is its second argument
    "reportErrorAndExit": None,
}
CALL = re.compile(r"\b(" + "|".join(re.escape(name) for name in MESSAGE_CALLS) + r")\(")
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
WRAPPED_LITERAL = re.compile(r'^(?:std::string\()?((?:"(?:[^"\\]|\\.)*"\s*)+)\)?$')
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}


def split_top_level(text, separator, start=0):
    """The parts of `text` from `start` separated by `separator` outside literals and brackets,
    and where the text ends: at its end, or at a bracket that closes one open before `start`."""
    parts, depth, current, index = [], 0, "", start
    while index < len(text):
        char = text[index]
        if char == '"':
            literal = LITERAL.match(text, index)
            current += literal.group(0)
            index = literal.end()
            continue
        if char in ")]}" and depth == 0:
            break
        depth += (char in "([{") - (char in ")]}")
        if char == separator and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
        index += 1
    parts.append(current.strip())
    return parts, index


def arguments(text, start):
    """The arguments of the call whose '(' is at `start`."""
    return split_top_level(text, ",", start + 1)[0]


def split_sum(expression):
    """The operands of a top-level '+' chain."""
    return split_top_level(expression, "+")[0]


def unescape(literal):
    return re.sub(r"\\(.)", lambda match: ESCAPES.get(match.group(1), match.group(0)), literal)


def message_shape(expression, suffix):
    """The message an expression builds, as fixed texts and None for each variable part; None
    when it holds no fixed text at all (an exception's own text passed on)."""
    shape = []
    for operand in split_sum(expression):
        wrapped = WRAPPED_LITERAL.match(operand)
        if wrapped:
            shape.append("".join(unescape(text) for text in LITERAL.findall(wrapped.group(1))))
        else:
            shape.append(None)
    if suffix:
        shape.append(None)
    return shape if any(part is not None for part in shape) else None


def messages_in(text):
    """Every message shape that the calls of one source text build."""
    shapes = []
    for call in CALL.finditer(text):
        parts = arguments(text, call.end() - 1)
        suffix = MESSAGE_CALLS[call.group(1)]
        expression = parts[1] if suffix is None and len(parts) > 1 else parts[0] if parts else ""
        shape = message_shape(expression, suffix)
        if shape is not None:
            shapes.append(shape)
    return shapes


def shape_pattern(shape):
    return re.compile("".join("(?s:.*)" if part is None else re.escape(part) for part in shape))


def shape_text(shape):
    return "".join("<...>" if part is None else part for part in shape)


def uncatalogued(shapes, entries):
    """The shapes that match no catalogue entry: an entry holds the fixed parts in the same order
    and a placeholder where the source has a variable part (or, for a message of a few known
    values, each value written out)."""
    return [shape for shape in shapes if not any(shape_pattern(shape).fullmatch(e.text) for e in entries)]


def source_messages(root=ROOT):
    found = []
    for folder in SOURCE_DIRS:
        for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(names):
                if name.endswith(".cpp"):
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8") as source:
                        found += [(os.path.relpath(path, root), shape) for shape in messages_in(source.read())]
    return found


def main():
    entries = load_catalogue()
    found = source_messages()
    if not found:
        print("no message found in the sources: the scan no longer sees how they are built", file=sys.stderr)
        return 1
    missing = [(path, shape) for path, shape in found if uncatalogued([shape], entries)]
    for path, shape in missing:
        print(f"{path}: {shape_text(shape)!r} has no entry in the catalogue of docs/integration.md", file=sys.stderr)
    print(f"{len(found)} messages of the sources, {len(missing)} without a catalogue entry")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
