"""The tool's output contract as files hold it: the JSON Schema of schema/ and the catalogue of
messages of docs/integration.md. Shared by the checks of collected documents, of the sources and
their own unit tests."""
import json
import os
import re

import jsonschema

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCHEMA_DIR = os.path.join(ROOT, "schema")
UNION_SCHEMA = "enrolment-reader.schema.json"
CATALOGUE = os.path.join(ROOT, "docs", "integration.md")
CATALOGUE_HEADING = "## Catalogue of messages"

# What a placeholder of a catalogue entry stands for; any other name is an error of the catalogue.
PLACEHOLDERS = {
    "SDK text": "(?s:.*)",  # the card SDK's own text for its latest failure
    "value": "(?s:.*)",  # a text from the command line or the environment, unchanged
    "id": "(?s:.*)",  # the value of --capture, unchanged
    "option": "--[A-Za-z0-9-]*",  # an option as the parser names it
    "N": "[0-9]+",
}
PLACEHOLDER = re.compile(r"<([^<>]+)>")


class ContractError(Exception):
    """The schema or the catalogue itself is unusable."""


def load_schemas(schema_dir=SCHEMA_DIR):
    """Every schema of the folder by file name, and a validator of the union."""
    schemas = {}
    for name in sorted(os.listdir(schema_dir)):
        if name.endswith(".schema.json"):
            with open(os.path.join(schema_dir, name), encoding="utf-8") as schema_file:
                schemas[name] = json.load(schema_file)
    if UNION_SCHEMA not in schemas:
        raise ContractError(f"{schema_dir} holds no {UNION_SCHEMA}")
    base = "file://" + os.path.abspath(schema_dir) + "/"
    store = {base + name: schema for name, schema in schemas.items()}
    for schema in schemas.values():
        jsonschema.Draft202012Validator.check_schema(schema)
    resolver = jsonschema.RefResolver(base + UNION_SCHEMA, schemas[UNION_SCHEMA], store=store)
    return schemas, jsonschema.Draft202012Validator(schemas[UNION_SCHEMA], resolver=resolver)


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
