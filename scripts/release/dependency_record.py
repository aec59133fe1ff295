# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The record of a dependency prefix, share/enrolment-reader-deps/components.json, which
scripts/build-deps.sh writes (what it holds: docs/releasing.md, "Dependency prefixes"); the
release tools read it with read_record."""
import json
import os

MANIFEST = "share/enrolment-reader-deps/components.json"
# The format that scripts/build-deps.sh writes.
FORMAT = 1


class RecordError(Exception):
    pass


def read_record(prefix):
    """The record of the dependency prefix at PREFIX, as a dict."""
    path = os.path.join(prefix, MANIFEST)
    with open(path, encoding="utf-8") as record_file:
        record = json.load(record_file)
    if record.get("format") != FORMAT:
        raise RecordError(f"{path}: format {record.get('format')!r}, expected {FORMAT}")
    return record
