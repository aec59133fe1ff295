# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The tool's output contract as files hold it: the JSON Schema of schema/ and the catalogue of
messages of docs/integration.md. Shared by the checks of collected documents, of the sources and
their own unit tests."""
import json
import os
import re
import subprocess

import jsonschema

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCHEMA = os.path.join(ROOT, "schema", "enrolment-reader.schema.json")
JSONSCHEMA_COMMAND = "/usr/bin/jsonschema"
CATALOGUE = os.path.join(ROOT, "docs", "integration.md")
CATALOGUE_HEADING = "## Catalogue of messages"

# What a placeholder of a catalogue entry stands for; any other name is an error of the catalogue.
PLACEHOLDERS = {
    "SDK text": "(?s:.*)",  # the card SDK's own text for its latest failure
    "value": "(?s:.*)",  # a text from the command line or the environment, unchanged
    "id": "(?s:.*)",  # the value of --capture, unchanged
    "option": "--[A-Za-z0-9-]*",  # an option by its long name
    "typed option": "--[A-Za-z0-9-]*(?:=(?s:.*))?",  # as typed, shortened, with an attached value
    "N": "[0-9]+",
}
PLACEHOLDER = re.compile(r"<([^<>]+)>")


class ContractError(Exception):
    """The schema or the catalogue itself is unusable."""


def load_schema(path=SCHEMA):
    """The one schema file, which holds every definition it refers to."""
    with open(path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    jsonschema.Draft202012Validator.check_schema(schema)
    return schema


def schema_faults(document, schema):
    """What the schema says against `document`, as a standard validator is called on it: with
    the schema alone, nothing to resolve its references from."""
    try:
        jsonschema.validate(document, schema)
    except jsonschema.ValidationError as error:
        return [f"refused by the schema at {'/'.join(map(str, error.absolute_path)) or 'top'}: {error.message}"]
    return []


def command_line_faults(paths, schema_path=SCHEMA):
    """What the jsonschema command (python3-jsonschema's, another validator program than this
    module's) says against the JSON files `paths`: its output, or "" when it accepts them all."""
    arguments = [JSONSCHEMA_COMMAND]
    for path in paths:
        arguments += ["--instance", path]
    done = subprocess.run(arguments + [schema_path], capture_output=True, text=True, check=False)
    return "" if done.returncode == 0 else (done.stdout + done.stderr).strip() or f"exit code {done.returncode}"


class Entry:
    """One message of the catalogue: its text with placeholders, and its exit code."""

    def __init__(self, text, exit_code, line):
        self.text, self.exit_code, self.line = text, exit_code, line
        parts = []
        position = 0
        for match in PLACEHOLDER.finditer(text):
            name = match.group(1)
            if name not in PLACEHOLDERS:
                raise ContractError(f"catalogue line {line}: unknown placeholder <{name}> in {text!r}")
            parts += [re.escape(text[position:match.start()]), PLACEHOLDERS[name]]
            position = match.end()
        parts.append(re.escape(text[position:]))
        self.pattern = re.compile("".join(parts))

    def matches(self, message, exit_code=None):
        return (exit_code is None or exit_code == self.exit_code) and self.pattern.fullmatch(message) is not None


def _cells(row):
    return [cell.strip() for cell in row.strip().strip("|").split("|")]


def parse_catalogue(text):
    """The entries of the catalogue section: every table row whose first cell is one code span
    (the message) and whose second is the exit code."""
    lines = text.split("\n")
    try:
        start = next(index for index, line in enumerate(lines) if line.strip() == CATALOGUE_HEADING)
    except StopIteration:
        raise ContractError(f"no section '{CATALOGUE_HEADING}'") from None
    entries = []
    for index in range(start + 1, len(lines)):
        line = lines[index]
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            continue
        cells = _cells(line)
        message = re.fullmatch(r"`([^`]+)`", cells[0])
        if not message:
            continue
        if len(cells) < 2 or cells[1] not in ("1", "2"):
            raise ContractError(f"catalogue line {index + 1}: exit code {cells[1:2]} is not 1 or 2")
        entries.append(Entry(message.group(1), int(cells[1]), index + 1))
    if not entries:
        raise ContractError("the catalogue holds no message")
    return entries


def load_catalogue(path=CATALOGUE):
    with open(path, encoding="utf-8") as catalogue:
        return parse_catalogue(catalogue.read())


def catalogued(entries, message, exit_code=None):
    return any(entry.matches(message, exit_code) for entry in entries)
