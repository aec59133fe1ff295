#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Checks every standard output that a suite collected (one file a run, in the folder
ENROLMENT_READER_E2E_DOCUMENTS named): each must be one document and its line ends, in ASCII,
valid by schema/enrolment-reader.schema.json (as Python's jsonschema.validate sees it, and again
as the jsonschema command does, both with that one file alone), and an error object's message
must stand in the catalogue of docs/integration.md with the same exit code. Fails when no
document was checked.
Usage: check_documents.py FOLDER"""
import json
import os
import sys

from contract import catalogued, command_line_faults, load_catalogue, load_schema, schema_faults


def document_text(raw):
    """The JSON text of one standard output, or raises ValueError saying what is wrong."""
    for ending in (b"\r\n\r\n", b"\n\n"):
        if raw.endswith(ending):
            text = raw[:-len(ending)]
            break
    else:
        raise ValueError("does not end in two line ends")
    if b"\n" in text or b"\r" in text:
        raise ValueError("holds a line end inside the document")
    try:
        return text.decode("ascii")
    except UnicodeDecodeError:
        raise ValueError("is not ASCII") from None


def faults_of(raw, schema, entries):
    try:
        document = json.loads(document_text(raw))
    except ValueError as error:
        return [str(error)]
    faults = schema_faults(document, schema)
    if not faults and "error_message" in document:
        if not catalogued(entries, document["error_message"], document["error_code"]):
            faults.append(f"message with exit code {document['error_code']} not in the catalogue: "
                          f"{document['error_message']!r}")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    schema = load_schema()
    entries = load_catalogue()
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    checked, failed, whole = 0, 0, []
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "rb") as output:
            raw = output.read()
        checked += 1
        faults = faults_of(raw, schema, entries)
        for fault in faults:
            failed += 1
            print(f"{name}: {fault}\n  output: {raw[:300]!r}", file=sys.stderr)
        if not faults:
            whole.append(path)
    if checked == 0:
        print(f"no document was collected in {folder}", file=sys.stderr)
        return 1
    # In batches, as command lines have a length limit.
    for start in range(0, len(whole), 200):
        faults = command_line_faults(whole[start:start + 200])
        if faults:
            failed += 1
            print(f"the jsonschema command refuses documents that Python's validator took:\n{faults}", file=sys.stderr)
    print(f"{checked} documents checked against the schema and the catalogue, {failed} faults")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
