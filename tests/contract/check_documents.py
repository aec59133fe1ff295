#!/usr/bin/python3
"""Checks every standard output that an end-to-end suite collected (one file a run, in the folder
ENROLMENT_READER_E2E_DOCUMENTS named): each must be one document and its line ends, in ASCII,
valid by schema/enrolment-reader.schema.json, and an error object's message must stand in the
catalogue of docs/integration.md with the same exit code. Fails when no document was checked.
Usage: check_documents.py FOLDER"""
import json
import os
import sys

from contract import load_catalogue, load_schemas, catalogued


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


def faults_of(raw, validator, entries):
    try:
        document = json.loads(document_text(raw))
    except ValueError as error:
        return [str(error)]
    faults = [f"refused by the schema at {'/'.join(map(str, e.absolute_path)) or 'top'}: {e.message}"
              for e in validator.iter_errors(document)]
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
    _, validator = load_schemas()
    entries = load_catalogue()
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    checked, failed = 0, 0
    for name in names:
        with open(os.path.join(folder, name), "rb") as output:
            raw = output.read()
        checked += 1
        for fault in faults_of(raw, validator, entries):
            failed += 1
            print(f"{name}: {fault}\n  output: {raw[:300]!r}", file=sys.stderr)
    if checked == 0:
        print(f"no document was collected in {folder}", file=sys.stderr)
        return 1
    print(f"{checked} documents checked against the schema and the catalogue, {failed} faults")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
